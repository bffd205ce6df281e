// CPU cost of one refresh of the detail pane, the work its one-second timer causes: the tick, the
// evaluation it schedules and the repaint of what changed, until the event loop is idle again. The
// pane shows a clip with a source application and a date, whose age text changes at every tick
// as it does once a second; the counter `core_percent` is the share
// of one core the refresh takes at one tick a second (process CPU time per tick ÷ 1 s).
//
//   cmake --build build --target DetailPaneBench && build/bench/DetailPaneBench
#include "SampleRtf.h"
#include "capture/Pasteboard.h"
#include "fakes/FakeWorkspace.h"
#include "model/ClipboardItem.h"
#include "model/Keys.h"
#include "platform/MemoryPasteboard.h"
#include "ui/ClipboardItemView.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

namespace {

const QDateTime copied = QDateTime::currentDateTime();

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void runUntilIdle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    do {
        QCoreApplication::sendPostedEvents();
    } while (dispatcher->processEvents(QEventLoop::AllEvents));
}

ClipboardItem makeClip(const MemoryPasteboard::ItemContents& contents, const QUrl& sourceApp) {
    MemoryPasteboard source;
    source.write({contents});
    const SystemPasteboard::ContentsInfo info{QUuid::createUuid(), copied,
                                              QStringLiteral("org.example.Editor"), sourceApp};
    return ClipboardItem(Pasteboard::Item(source.items().front()), info);
}

void refreshTicks(benchmark::State& state, const MemoryPasteboard::ItemContents& contents) {
    auto workspace = std::make_shared<FakeWorkspace>();
    Workspace::setShared(workspace);
    const QUrl app = workspace->installApplication(QStringLiteral("org.example.Editor"),
                                                   QStringLiteral("Editor"));
    // The timer stays still: each iteration is one tick, delivered as the timer delivers it.
    auto timer = ClipboardItemView::makeTimer();
    timer->setInterval(24 * 3600 * 1000);
    ClipboardItemView pane(std::move(timer), Keys::watching(), makeClip(contents, app), {});
    // A second passes between ticks, so every tick changes the age shown and repaints it.
    int seconds = 0;
    QDateTime now = copied;
    pane.setClock([&now] { return now; });
    pane.resize(700, 500);
    pane.show();
    runUntilIdle();

    double cpu = 0;
    for (auto _ : state) {
        seconds = (seconds + 1) % 60;  // within the seconds band: a new text at every tick
        now = copied.addSecs(seconds);
        const double start = processCpuSeconds();
        pane.tickRedraw();
        runUntilIdle();
        cpu += processCpuSeconds() - start;
    }
    state.counters["core_percent"] = benchmark::Counter(100.0 * cpu / double(state.iterations()));
    Workspace::setShared(nullptr);
}

void BM_TickRichText1MB(benchmark::State& state) {
    const QString rtf = QString::fromUtf8(makeSampleRtf(1 << 20));
    refreshTicks(state, {{QStringLiteral("public.utf8-plain-text"), QStringLiteral("plain form")},
                         {QStringLiteral("public.rtf"), rtf}});
}

void BM_TickPlainText(benchmark::State& state) {
    refreshTicks(state, {{QStringLiteral("public.utf8-plain-text"),
                          QStringLiteral("A paragraph of plain text copied from an editor.")}});
}

void BM_TickPlainText1MB(benchmark::State& state) {
    QString text;
    while (text.size() < (1 << 20)) {
        text += QStringLiteral("A line of plain text copied from an editor, number %1.\n")
                    .arg(text.size());
    }
    refreshTicks(state, {{QStringLiteral("public.utf8-plain-text"), text}});
}

}  // namespace

BENCHMARK(BM_TickRichText1MB)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickPlainText)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickPlainText1MB)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
