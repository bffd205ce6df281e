/*
 * Hands the environment's optional line limit to the view and changes nothing when the optional is
 * empty.
 */
#include "ui/TextViewSettings.h"

#include "ui/ScrollableTextEdit.h"

namespace TextViewSettings {

void applyLineLimit(ScrollableTextEdit* view, const ViewEnvironment& environment) {
    if (environment.lineLimit) {
        view->setMaximumNumberOfLines(*environment.lineLimit);
    }
}

}  // namespace TextViewSettings
