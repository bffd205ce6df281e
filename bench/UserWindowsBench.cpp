// The window list is read and filtered on the main thread at every change without a source
// marker; this measures that work for a busy desktop.
#include "capture/WindowInfo.h"

#include "fakes/FakePlatform.h"
#include "fakes/FakeRunningApplication.h"

#include <benchmark/benchmark.h>

namespace {

// `count` windows of `count / 2` applications, a third of them on layers that are dropped.
void installDesktop(FakePlatform& platform, int count) {
    QList<FakeWindowServer::Window> windows;
    for (int i = 0; i < count; ++i) {
        const qint64 pid = 1000 + i / 2;
        const QString id = QStringLiteral("org.example.App%1").arg(pid);
        platform.workspace->addRunningApplication(FakeRunningApplication::make(
            {.localizedName = id,
             .bundleURL = QUrl::fromLocalFile("/usr/share/applications/" + id + ".desktop"),
             .bundleIdentifier = id,
             .processIdentifier = pid}));
        windows.append({.number = quint32(i + 1),
                        .name = QStringLiteral("Window %1").arg(i),
                        .ownerPID = pid,
                        .ownerName = id,
                        .layer = i % 3 == 0 ? 101 : 0});
    }
    platform.windowServer->setWindows(windows);
}

void BM_UserWindows(benchmark::State& state) {
    FakePlatform platform;
    installDesktop(platform, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(WindowInfo::userWindows(17));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UserWindows)->Arg(10)->Arg(60)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
