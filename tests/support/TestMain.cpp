#include "platform/DetachedWorkers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

// Every test process gets its own settings and data folders, so no test reads the user's
// preferences or another test's, and a test that writes `watching` leaves nothing behind.
int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    const QByteArray config = (home.path() + "/config").toUtf8();
    const QByteArray cache = (home.path() + "/cache").toUtf8();
    setenv("XDG_CONFIG_HOME", config.constData(), 1);
    setenv("XDG_CACHE_HOME", cache.constData(), 1);

    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();  // listing needs no display
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("keepsnap-tests");
    const int result = RUN_ALL_TESTS();
    DetachedWorkers::exitNowIfBusy(result);  // as main() does
    return result;
}
