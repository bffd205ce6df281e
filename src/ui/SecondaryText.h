#pragma once

#include <QPalette>
#include <QWidget>

// Text that steps back: the palette's colour for secondary text, in every colour group.
inline void useSecondaryTextColor(QWidget& widget) {
    QPalette palette = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText,
                         palette.color(group, QPalette::PlaceholderText));
    }
    widget.setPalette(palette);
}
