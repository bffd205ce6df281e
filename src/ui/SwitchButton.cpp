/*
 * Paints a checkable button as a label on the left and a rounded track with a round knob on the
 * right, with every size taken from the font. `sizeHint` adds the label width, the gap and the
 * track, plus 2 pixels on each side. `paintEvent` right-aligns the track within that margin and
 * draws the label in the space left of it. It colours the track by checked and pressed state, puts
 * the knob at the end that matches the check, and draws a focus frame around the track.
 */
#include "ui/SwitchButton.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

SwitchButton::SwitchButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchButton::trackSize() const {
    // Example: a font 14 pixels high gives a track 20 high and 20 * 9 / 5 = 36 wide.
    const int height = fontMetrics().height() + 6;
    return {height * 9 / 5, height};
}

int SwitchButton::spacing() const {
    return fontMetrics().height() / 2;
}

QSize SwitchButton::sizeHint() const {
    const QSize track = trackSize();
    const int label = fontMetrics().horizontalAdvance(text());
    // The 4 extra pixels are the 2-pixel margin on each side, which also holds the focus frame
    // drawn 2 pixels outside the track.
    return {label + spacing() + track.width() + 4, track.height() + 4};
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;

    const QSize track = trackSize();
    const QRect trackRect(width() - track.width() - 2, (height() - track.height()) / 2,
                          track.width(), track.height());
    const QRect labelRect(0, 0, trackRect.left() - spacing(), height());
    painter.setPen(palette().color(group, QPalette::WindowText));
    painter.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft, text());

    const qreal radius = track.height() / 2.0;
    QColor trackColor = isChecked() ? palette().color(group, QPalette::Highlight)
                                    : palette().color(group, QPalette::Mid);
    if (isDown()) {
        trackColor = trackColor.darker(115);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(trackRect, radius, radius);

    const int inset = 2;
    const int knob = track.height() - 2 * inset;
    const int knobLeft =
        isChecked() ? trackRect.right() - inset - knob + 1 : trackRect.left() + inset;
    painter.setBrush(palette().color(group, QPalette::Light).lighter(120));
    painter.setPen(QPen(palette().color(group, QPalette::Shadow).lighter(250), 0.5));
    painter.drawEllipse(QRect(knobLeft, trackRect.top() + inset, knob, knob));

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = trackRect.adjusted(-2, -2, 2, 2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
