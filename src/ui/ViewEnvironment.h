#pragma once

#include <optional>

// Settings an enclosing view hands down to the views inside it.
struct ViewEnvironment {
    // At most this many lines of text are laid out; none leaves the views' own setting.
    std::optional<int> lineLimit;
};
