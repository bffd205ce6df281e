/*
 * Paints each sidebar row itself. The style draws the background, selection and symbol with the
 * text removed; the delegate then draws the title, elided, in the space left of a pill-shaped
 * badge that shows the model's BadgeRole number. displayText first turns a title into one short
 * line, and sizeHint keeps rows tall enough for the badge.
 */
#include "ui/ClipRowDelegate.h"

#include "ui/ClipListModel.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int shownTitleLength = 300;
constexpr int badgeMargin = 8;
constexpr int badgePadding = 6;

QFont badgeFont(const QFont& rowFont) {
    QFont font = rowFont;
    font.setPointSizeF(rowFont.pointSizeF() * 0.85);
    return font;
}

QRect badgeRect(const QStyleOptionViewItem& option, const QString& badge) {
    const QFontMetrics metrics(badgeFont(option.font));
    // The width is at least the height, so a short number sits in a circle. With height 16, a
    // 2-pixel digit gives 2 + 12 = 14, which is raised to 16; a 7-pixel number gives 19.
    const int height = metrics.height() + 2;
    const int width = std::max(height, metrics.horizontalAdvance(badge) + 2 * badgePadding);
    QRect rect(0, 0, width, height);
    // The badge is centred vertically on the row, then shifted so its right edge sits badgeMargin
    // inside the row's right edge.
    rect.moveCenter(option.rect.center());
    rect.moveRight(option.rect.right() - badgeMargin);
    return rect;
}

}  // namespace

void ClipRowDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
    // An empty symbol (a clip of no kind) still takes its place, so titles line up.
    const QSize decorationSize = option->decorationSize;
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->icon.isNull()) {
        option->decorationSize = decorationSize;
    }
    option->textElideMode = Qt::ElideRight;
}

QString ClipRowDelegate::displayText(const QVariant& value, const QLocale&) const {
    // The title is cut before the loop, so the loop walks at most 300 characters even for a title
    // of megabytes.
    QString text = value.toString().left(shownTitleLength);
    for (QChar& character : text) {
        if (character == u'\n' || character == u'\r' || character == u'\t' ||
            character == QChar::LineSeparator || character == QChar::ParagraphSeparator) {
            character = u' ';
        }
    }
    return text;
}

void ClipRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QStyle* style = row.widget ? row.widget->style() : QApplication::style();
    const QString badge = QString::number(index.data(ClipListModel::BadgeRole).toInt());
    const QRect badgeArea = badgeRect(row, badge);

    // The background, selection and symbol as the style draws them; the title beside them,
    // ending before the badge.
    const QString title = row.text;
    QRect textArea = style->subElementRect(QStyle::SE_ItemViewItemText, &row, row.widget);
    // The title stops badgeMargin short of the badge so the two never touch.
    textArea.setRight(std::min(textArea.right(), badgeArea.left() - badgeMargin));
    // The text is cleared so the style's own drawing leaves the title out; the title is drawn by
    // hand below.
    row.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, row.widget);

    const bool selected = row.state & QStyle::State_Selected;
    // The colour group comes from the state: disabled first, then an active or inactive window.
    const QPalette::ColorGroup group = !(row.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (row.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const QColor textColor =
        row.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

    // save and restore keep this row's font, pen, brush and antialiasing from carrying over to the
    // next row painted.
    painter->save();
    painter->setFont(row.font);
    painter->setPen(textColor);
    painter->drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      row.fontMetrics.elidedText(title, Qt::ElideRight, textArea.width()));

    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = textColor;
    // The badge fill is the text colour at 15% opacity, so it follows the selection and disabled
    // colours.
    fill.setAlphaF(0.15);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    // A radius of half the height rounds the ends fully.
    painter->drawRoundedRect(badgeArea, badgeArea.height() / 2.0, badgeArea.height() / 2.0);
    painter->setPen(textColor);
    painter->setFont(badgeFont(row.font));
    painter->drawText(badgeArea, Qt::AlignCenter, badge);
    painter->restore();
}

QSize ClipRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics metrics(badgeFont(option.font));
    // The row is at least the badge height plus 6: the badge is font height + 2, which leaves 3
    // pixels above and below it.
    size.setHeight(std::max(size.height(), metrics.height() + 8));
    return size;
}
