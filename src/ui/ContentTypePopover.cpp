/*
 * Builds and places the popup list of a clip's content types. The constructor fills a list that
 * neither selects rows nor takes focus, and present() sizes that list to its rows and puts it next
 * to the anchor, inside the screen. The event handlers stop a press on the anchor from opening the
 * popover again and report every close through dismissed().
 */
#include "ui/ContentTypePopover.h"

#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

ContentTypePopover::ContentTypePopover(const QStringList& types, QWidget* anchor)
    : QFrame(anchor, Qt::Popup),
      anchor_(anchor),
      sectionTitle_(new QLabel(tr("Content Type"), this)),
      list_(new QListWidget(this)) {
    // Once closed, the popover deletes itself, so a holder must not use a plain pointer to it
    // after dismissed().
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);

    QFont bold = sectionTitle_->font();
    bold.setBold(true);
    sectionTitle_->setFont(bold);

    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->viewport()->setAutoFillBackground(false);
    for (const QString& type : types) {
        list_->addItem(contentTypeRow(type));
    }

    auto* layout = new QVBoxLayout(this);
    // The frame takes its layout's size, so the adjustSize call in present() follows the list's
    // fixed size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(sectionTitle_);
    layout->addWidget(list_);
    sectionTitle_->setBuddy(list_);
}

QString ContentTypePopover::contentTypeRow(const QString& type) {
    return QStringLiteral("\u2022 ") + type;
}

QStringList ContentTypePopover::rows() const {
    QStringList texts;
    for (int row = 0; row < list_->count(); ++row) {
        texts.append(list_->item(row)->text());
    }
    return texts;
}

void ContentTypePopover::present() {
    if (anchor_ == nullptr) {
        return;
    }
    // As tall as its rows, up to two thirds of the screen; longer lists scroll.
    const QRect screen = anchor_->screen()->availableGeometry();
    // Every row is taken to be as tall as the first: four rows of 20 px give 80. An empty list
    // gives 0 rather than querying a row that does not exist.
    const int rowsHeight = list_->count() == 0 ? 0 : list_->sizeHintForRow(0) * list_->count();
    const int scrollBar = list_->verticalScrollBar()->sizeHint().width();
    // Room for the vertical scroll bar is kept whether or not it shows, so a list that scrolls
    // does not cover its text.
    list_->setFixedSize(list_->sizeHintForColumn(0) + 2 * list_->frameWidth() + scrollBar,
                        std::min(rowsHeight + 2 * list_->frameWidth(), screen.height() * 2 / 3));
    adjustSize();

    const QRect anchor(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    QPoint place(anchor.left(), anchor.bottom() + 1);
    if (place.y() + height() > screen.bottom()) {
        place.setY(anchor.top() - height());
    }
    // The upper bound keeps the right edge on screen. On a 1920 px screen a 300 px popover goes no
    // further right than x 1620. The max stops the upper bound from falling below the lower when
    // the popover is wider than the screen; it then sits at the left edge.
    place.setX(
        std::clamp(place.x(), screen.left(), std::max(screen.left(), screen.right() - width())));
    // After the flip above the anchor, the popover may rise past the top of the screen; it is
    // pulled back down to it.
    place.setY(std::max(place.y(), screen.top()));
    move(place);
    show();
}

void ContentTypePopover::mousePressEvent(QMouseEvent* event) {
    // A press on the anchor closes the popover; it must not reach the anchor and open it again.
    if (anchor_ != nullptr && !rect().contains(event->position().toPoint())) {
        const QPoint onAnchor = anchor_->mapFromGlobal(event->globalPosition().toPoint());
        if (anchor_->rect().contains(onAnchor)) {
            setAttribute(Qt::WA_NoMouseReplay);
        }
    }
    QFrame::mousePressEvent(event);
}

void ContentTypePopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit dismissed();
}
