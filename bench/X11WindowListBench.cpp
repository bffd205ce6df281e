// The window list and the attribution reads the observer makes on a clipboard change, with 20
// windows of a helper process open. Needs an X display with a window manager:
//   DISPLAY=:N build/bench/X11WindowListBench
#include "platform/linux/LinuxPlatform.h"
#include "support/WindowHelperProcess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int windowCount = 20;

std::shared_ptr<WindowServer> server;
std::shared_ptr<Workspace> workspace;

void windowList(benchmark::State& state) {
    qsizetype windows = 0;
    for (auto _ : state) {
        const auto list = server->windowList(
            WindowServer::optionOnScreenOnly | WindowServer::optionExcludeDesktopElements, 0);
        windows = list ? list->size() : 0;
        benchmark::DoNotOptimize(list);
    }
    state.counters["windows"] = double(windows);
}
BENCHMARK(windowList)->Unit(benchmark::kMicrosecond);

// The window list, then the running application of every window's owner, as the source
// attribution reads them.
void attribution(benchmark::State& state) {
    for (auto _ : state) {
        const auto list = server->windowList(17, 0);
        for (const QVariant& record : list.value_or(QVariantList())) {
            const qint64 pid = record.toMap().value(WindowListKey::ownerPID).toLongLong();
            benchmark::DoNotOptimize(workspace->runningApplication(pid));
        }
        benchmark::DoNotOptimize(workspace->frontmostApplication());
    }
}
BENCHMARK(attribution)->Unit(benchmark::kMicrosecond);

void frontmostApplication(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(workspace->frontmostApplication());
    }
}
BENCHMARK(frontmostApplication)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const WindowHelperProcess helper({"--count", QString::number(windowCount), "--focus"},
                                     windowCount);
    if (!helper.ready()) {
        std::fprintf(stderr, "the window helper did not start (is DISPLAY set?)\n");
        return 1;
    }
    server = LinuxPlatform::makeWindowServer();
    workspace = LinuxPlatform::makeWorkspace();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.reset();
    workspace.reset();
    return 0;
}
