/*
 * Builds the strip under a clip's detail pane from copies of the clip's types, source application
 * and date. A horizontal divider sits over one row holding the checkable info button, a stretch,
 * then the source-app label and the age label when the clip has them. refresh changes the texts
 * and the popover: it opens or closes the content-type popover, restyles the info button and fills
 * the labels afresh.
 */
#include "ui/InfoBar.h"

#include "platform/SymbolImage.h"
#include "platform/Workspace.h"
#include "ui/Divider.h"
#include "ui/RelativeAge.h"
#include "ui/SymbolLabel.h"
#include "ui/TextStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal infoSymbolPoints = 18;
constexpr int sourceAppIconHeight = 16;
constexpr int sourceAppTrailingPadding = 20;
// The height of the vertical line after the source application.
constexpr int dividerHeight = 40;
// Between a label's icon and its title.
constexpr int labelSpacing = 5;

// The last component of the location's path, as a file manager names it: a trailing slash does not
// count ("/opt/Tool.app/" gives "Tool.app"), and the root is "/".
QString lastPathComponent(const QUrl& location) {
    QString path = location.path();
    // Stops at one character, so a path of only slashes stays the root: "///" becomes "/".
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    if (path == QLatin1String("/")) {
        return path;
    }
    // A path with no slash gives -1 here, so the whole path is kept.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The icon drawn in one colour, as a symbol in the accent colour is.
QIcon tinted(const QIcon& icon, int side, const QColor& colour, qreal pixelRatio) {
    QPixmap pixmap = icon.pixmap(QSize(side, side), pixelRatio);
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's alpha and takes the colour from the fill, so only the shape's
    // pixels are coloured.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

InfoBar::InfoBar(const ClipboardItem& item, QWidget* parent)
    : QWidget(parent),
      types_(item.types),
      sourceAppURL_(item.sourceAppURL),
      date_(item.date),
      infoButton_(new QToolButton(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeDivider(Qt::Horizontal, this));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(TextStyle::defaultPadding / 2, 0, 0, 0);
    row->setSpacing(0);
    layout->addLayout(row);

    const int side = symbolPixelSize(*infoButton_, infoSymbolPoints);
    infoButton_->setIconSize(QSize(side, side));
    infoButton_->setAutoRaise(true);
    infoButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    infoButton_->setCheckable(true);
    infoButton_->setAccessibleName(tr("Content Type"));
    row->addWidget(infoButton_);
    connect(infoButton_, &QToolButton::clicked, this, &InfoBar::infoButtonClicked);
    // Sets the first, unchecked icon; styledFor_ starts empty, so this call never returns early.
    styleInfoButton(false);

    row->addStretch(1);
    if (sourceAppURL_) {
        buildSourceApp(*row, *sourceAppURL_);
    }
    if (date_) {
        buildAge(*row);
    }
}

InfoBar::~InfoBar() {
    // Closed quietly: the pane that listens is going away too.
    if (popover_ != nullptr) {
        // The QPointer is null once the popover has deleted itself, so only a live popover reaches
        // this line.
        popover_->disconnect(this);
        delete popover_;
    }
}

void InfoBar::buildSourceApp(QHBoxLayout& row, const QUrl& location) {
    sourceAppIcon_ = new URLIcon(location, this);
    // The icon's width follows from a height of 16 pixels.
    sourceAppIcon_->setFixedSize(sourceAppIcon_->sizeForHeight(sourceAppIconHeight));
    sourceAppName_ = new QLabel(this);
    sourceAppName_->setTextFormat(Qt::PlainText);
    QFont bold = sourceAppName_->font();
    bold.setBold(true);
    sourceAppName_->setFont(bold);

    auto* label = new QHBoxLayout;
    label->setSpacing(labelSpacing);
    // Leaves 20 pixels before the divider that follows.
    label->setContentsMargins(0, 0, sourceAppTrailingPadding, 0);
    label->addWidget(sourceAppIcon_);
    label->addWidget(sourceAppName_);
    row.addLayout(label);

    QFrame* line = makeDivider(Qt::Vertical, this);
    line->setFixedHeight(dividerHeight);
    row.addWidget(line);
}

void InfoBar::buildAge(QHBoxLayout& row) {
    auto* clock = new QLabel(this);
    showSymbol(*clock, QStringLiteral("clock"), font().pointSizeF());
    ageText_ = new QLabel(this);
    ageText_->setTextFormat(Qt::PlainText);

    auto* label = new QHBoxLayout;
    label->setSpacing(labelSpacing);
    const int padding = TextStyle::defaultPadding;
    label->setContentsMargins(padding, padding, padding, padding + 2);
    label->addWidget(clock);
    label->addWidget(ageText_);
    row.addLayout(label);
}

void InfoBar::refresh(bool showInfo, const Clock& now) {
    showPopover(showInfo);
    styleInfoButton(showInfo);
    if (sourceAppName_ != nullptr) {
        // Looked up on every refresh, so a renamed or newly localized application shows its
        // current name.
        sourceAppName_->setText(sourceAppName(*sourceAppURL_));
    }
    if (ageText_ != nullptr) {
        // ageText_ exists only when date_ held a value at construction, so the dereference has a
        // value.
        ageText_->setText(relativeAgeText(*date_, now));
    }
}

QString InfoBar::sourceAppName(const QUrl& location) {
    // "/opt/Tool.app/" with no localized name gives "Tool.app", then "Tool" below.
    QString name =
        Workspace::shared()->localizedName(location).value_or(lastPathComponent(location));
    // Case-sensitive, so ".APP" is kept.
    if (name.endsWith(QLatin1String(".app"), Qt::CaseSensitive)) {
        name.chop(4);
    }
    return name;
}

void InfoBar::showPopover(bool show) {
    // A closed popover deletes itself later; until then it is no longer the open one.
    const bool open = popover_ != nullptr && popover_->isVisible();
    // Opens only when none is visible, so repeated refreshes with showInfo set make just one
    // popover.
    if (show && !open) {
        popover_ = new ContentTypePopover(types_, infoButton_);
        connect(popover_, &ContentTypePopover::dismissed, this, &InfoBar::popoverDismissed);
        popover_->present();
    } else if (!show && open) {
        popover_->close();
    }
}

void InfoBar::styleInfoButton(bool showInfo) {
    infoButton_->setChecked(showInfo);
    // The icon is rebuilt only when the state changes, since tinting renders a pixmap.
    if (styledFor_ == showInfo) {
        return;
    }
    styledFor_ = showInfo;
    const QIcon symbol = SymbolImage::icon(QStringLiteral("info.bubble"));
    const QColor accent = palette().color(QPalette::Highlight);
    // When checked, the symbol is drawn in the palette's highlight colour at the button's icon
    // size and the screen's pixel ratio.
    infoButton_->setIcon(
        showInfo ? tinted(symbol, infoButton_->iconSize().width(), accent, devicePixelRatioF())
                 : symbol);
}
