/*
 * Builds a file clip's pane as a column. For a local file, a preview made through QuickLookPreview
 * takes most of the height. Below it come the path's bold heading and the wrapped path between
 * equal stretches, then a centred button that reveals the file. The coordinator made here is
 * needed again in the destructor to dismantle the preview view, and update() sends the location to
 * that view again.
 */
#include "ui/FilePane.h"

#include "platform/Workspace.h"
#include "ui/SecondaryText.h"
#include "ui/TextStyle.h"

#include <QVBoxLayout>

namespace {

constexpr int pathPadding = 40;

}  // namespace

FilePane::FilePane(QUrl location, QWidget* parent)
    : QWidget(parent),
      location_(std::move(location)),
      pathTitle_(new QLabel(tr("File path:"), this)),
      path_(new QLabel(this)),
      showInFinderButton_(new QPushButton(tr("Show in File Manager"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (location_.isLocalFile()) {
        quickLook_ = std::make_unique<QuickLookPreview>(false, location_);
        coordinator_ = quickLook_->makeCoordinator();
        preview_ = quickLook_->makeView(this);
        // The preview takes the room; the spacers around the path share what it leaves.
        preview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Stretch 4 against the two stretches of 1 below gives the preview four sixths of the
        // spare height.
        layout->addWidget(preview_, 4);
        // Hands the location to the new view, so its preview read starts now.
        update();
    }
    layout->addStretch(1);

    QFont bold = pathTitle_->font();
    bold.setBold(true);
    pathTitle_->setFont(bold);
    useSecondaryTextColor(*pathTitle_);
    layout->addWidget(pathTitle_, 0, Qt::AlignHCenter);

    // Shown as it stands: never read as markup or looked up for a translation.
    path_->setTextFormat(Qt::PlainText);
    path_->setText(location_.path());
    path_->setWordWrap(true);
    path_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Keeps 40 pixels free on each side of the wrapped path.
    path_->setContentsMargins(pathPadding, 0, pathPadding, 0);
    // A long path wraps instead of widening the window.
    path_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    useSecondaryTextColor(*path_);
    layout->addWidget(path_);
    layout->addStretch(1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(TextStyle::defaultPadding, TextStyle::defaultPadding,
                                  TextStyle::defaultPadding, TextStyle::defaultPadding);
    buttonRow->addWidget(showInFinderButton_, 0, Qt::AlignHCenter);
    layout->addLayout(buttonRow);
    connect(showInFinderButton_, &QPushButton::clicked, this, &FilePane::showInFinder);
}

FilePane::~FilePane() {
    if (preview_ != nullptr) {
        // Closes the preview and, when the QuickLookPreview was made to clean up, removes the
        // local item.
        QuickLookPreview::dismantleView(preview_, *coordinator_);
    }
}

void FilePane::update() {
    if (preview_ != nullptr) {
        quickLook_->updateView(preview_);
    }
}

void FilePane::showInFinder() const {
    Workspace::shared()->activateFileViewerSelecting({location_});
}
