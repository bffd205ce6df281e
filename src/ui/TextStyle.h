#pragma once

#include <QFont>

// The desktop's stand-ins for the text styles and spacing the views are laid out with.
namespace TextStyle {

// The padding around a view when none is given.
inline constexpr int defaultPadding = 12;

// A second-level title: 17 points where the body text is 13.
inline QFont title2(QFont body) {
    body.setPointSizeF(body.pointSizeF() * 17.0 / 13.0);
    return body;
}

}  // namespace TextStyle
