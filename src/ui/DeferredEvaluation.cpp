/*
 * Coalesces requests: the first schedules one queued call on the context, and later ones do
 * nothing until it runs.
 */
#include "ui/DeferredEvaluation.h"

#include <QTimer>

void DeferredEvaluation::request() {
    if (pending_) {
        return;
    }
    pending_ = true;
    QTimer::singleShot(0, context_, [this] {
        // A settle made in the meantime cancels this queued call.
        if (pending_) {
            pending_ = false;
            evaluate_();
        }
    });
}
