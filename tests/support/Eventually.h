#pragma once

#include <QTest>

// Waits for `condition`, turning the event loop meanwhile; false when it never held. Qt's QTRY_
// macros report to QtTest alone and cannot fail a GoogleTest test, so tests use this instead.
template <class Condition>
bool eventually(Condition condition, int timeoutMs = 3000) {
    return QTest::qWaitFor(condition, timeoutMs);
}
