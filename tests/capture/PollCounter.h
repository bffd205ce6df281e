#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>

// Counts the ticks of every pasteboard observer's poll timer in the process, seen by an
// application-wide event filter just before each tick is delivered.
class PollCounter : public QObject {
public:
    PollCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PollCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    int polls() const { return polls_; }

    // Runs the event loop until `count` more ticks have been handled.
    bool waitForPolls(int count) {
        const int target = polls_ + count;
        // The bound only matters when the timer has stopped; ticks come every 200 ms.
        return QTest::qWaitFor([&] { return polls_ >= target; },
                               static_cast<int>(count * 200 + 800));
    }

    // Runs the event loop for `intervals` poll intervals and a little more: long enough for a
    // running timer to tick that often, for showing that none does.
    static void waitIntervals(int intervals) { QTest::qWait(intervals * 200 + 50); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer &&
            watched->objectName() == QLatin1String("PasteboardObservable.poll")) {
            ++polls_;
        }
        return false;
    }

private:
    int polls_ = 0;
};
