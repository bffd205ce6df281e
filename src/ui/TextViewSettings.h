#pragma once

#include "ui/ViewEnvironment.h"

class ScrollableTextEdit;

// What both text adapters apply the same way.
namespace TextViewSettings {

// A line limit in the environment becomes the view's; without one the view keeps its own.
void applyLineLimit(ScrollableTextEdit* view, const ViewEnvironment& environment);

}  // namespace TextViewSettings
