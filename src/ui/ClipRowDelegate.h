#pragma once

#include <QStyledItemDelegate>

// Draws a sidebar row: the clip's symbol, its title on one line, and at the trailing edge a
// badge with the row's position (1 for the top row).
class ClipRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // One line of at most a few hundred characters: a title may be a whole document.
    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
