#pragma once

#include <QObject>

#include <functional>

// A view's evaluation cycle: however many state changes ask for it during one turn of the event
// loop, the view is evaluated once, on the next turn.
class DeferredEvaluation {
public:
    // `context` owns this object; the evaluation never runs after it is gone.
    DeferredEvaluation(QObject* context, std::function<void()> evaluate)
        : context_(context), evaluate_(std::move(evaluate)) {}

    void request();
    // An evaluation made directly settles what was asked for before it.
    void settle() { pending_ = false; }

private:
    QObject* const context_;
    const std::function<void()> evaluate_;
    bool pending_ = false;
};
