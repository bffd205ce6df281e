#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include <functional>

// Runs the registered benchmarks inside a Qt application with a new user's preferences, on the
// offscreen platform unless QT_QPA_PLATFORM asks for another. `beforeExit` drops what the
// benchmarks kept alive while the application still exists.
inline int runBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit = {}) {
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) {
        beforeExit();
    }
    return 0;
}
