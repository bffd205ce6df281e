// CPU cost of one refresh of the detail pane, the work its one-second timer causes: the tick, the
// evaluation it schedules and the repaint of what changed, until the event loop is idle again. The
// pane shows a clip with a source application and a date, whose age text changes at every tick
// as it does once a second; the counter `core_percent` is the share
// of one core the refresh takes at one tick a second (process CPU time per tick ÷ 1 s).
//
// Also the longest main-thread turn while a pane is made for a clip of a hostile shape, shows it
// and is removed (`longest_turn_ms` in wall time, `longest_turn_less_stalls_ms` without the time
// the whole machine stood still meanwhile, `longest_turn_cpu_ms` in the main thread's CPU time),
// and the resident memory the shown pane adds (`added_MB`).
//
//   cmake --build build --target DetailPaneBench && build/bench/DetailPaneBench
#include "SampleRtf.h"
#include "StallMeter.h"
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
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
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
    while (pane.shownContent() == ClipboardItemView::Content::loading) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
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

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
        }
    }
    return 0;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest turn, in wall time, in wall time less the machine's stalls within it, and in the
// main thread's CPU time (which leaves out the time other processes on a busy machine took the CPU
// away, but not a stall of the whole virtual machine).
struct Turns {
    const StallMeter* stalls = nullptr;
    double wall = 0;
    double own = 0;
    double cpu = 0;
    void add(qint64 startNs, double cpuStart) {
        const qint64 now = StallMeter::nowNs();
        wall = std::max(wall, double(now - startNs) / 1e6);
        own = std::max(own, double(now - startNs - stalls->overlapNs(startNs, now)) / 1e6);
        cpu = std::max(cpu, threadCpuMs() - cpuStart);
    }
};

// Turns the event loop for `ms`, one turn at a time, sleeping 1 ms between turns as an idle loop
// waits: a thread that never sleeps is on its CPU all the time, and any time the machine takes
// that CPU away would land in one of its turns.
void turnFor(int ms, Turns& turns) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        const qint64 start = StallMeter::nowNs();
        const double cpu = threadCpuMs();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        turns.add(start, cpu);
        const timespec nap{0, 1'000'000};
        nanosleep(&nap, nullptr);
    }
}

void showShape(benchmark::State& state, const MemoryPasteboard::ItemContents& contents) {
    auto workspace = std::make_shared<FakeWorkspace>();
    Workspace::setShared(workspace);
    const QUrl app = workspace->installApplication(QStringLiteral("org.example.Editor"),
                                                   QStringLiteral("Editor"));
    const ClipboardItem item = makeClip(contents, app);
    QWidget window;
    window.resize(900, 600);
    window.show();
    runUntilIdle();
    const StallMeter stalls;
    Turns turns{&stalls};
    double added = 0;
    const auto showOnce = [&] {
        malloc_trim(0);
        const double before = residentMegabytes();
        const qint64 made = StallMeter::nowNs();
        double cpu = threadCpuMs();
        QWidget* const pane = ClipboardItemView::make(item, Keys::watching(), {});
        pane->setParent(&window);
        pane->resize(window.size());
        pane->show();
        turns.add(made, cpu);
        // Long enough for a worker to read the clip and the view to lay out what it shows.
        turnFor(1500, turns);
        added = std::max(added, residentMegabytes() - before);
        const qint64 removed = StallMeter::nowNs();
        cpu = threadCpuMs();
        delete pane;
        turns.add(removed, cpu);
        turnFor(200, turns);
    };
    // The first pane of a kind fills caches that last (the icon theme's, the fonts'): its turns
    // are the `first_` figures.
    showOnce();
    state.counters["first_longest_turn_ms"] = turns.wall;
    state.counters["first_longest_turn_less_stalls_ms"] = turns.own;
    state.counters["first_longest_turn_cpu_ms"] = turns.cpu;
    turns = Turns{&stalls};
    for (auto _ : state) {
        showOnce();
    }
    state.counters["longest_turn_ms"] = turns.wall;
    state.counters["longest_turn_less_stalls_ms"] = turns.own;
    state.counters["longest_turn_cpu_ms"] = turns.cpu;
    Workspace::setShared(nullptr);
    state.counters["added_MB"] = added;
}

const QString plainType = QStringLiteral("public.utf8-plain-text");
const QString rtfType = QStringLiteral("public.rtf");
const QString fileType = QStringLiteral("public.file-url");

// For comparison: what any pane costs.
void BM_ShowShortText(benchmark::State& state) {
    showShape(state, {{plainType, QStringLiteral("A short text copied from an editor.")}});
}

void BM_ShowOneLineOf30MB(benchmark::State& state) {
    showShape(state, {{plainType, QString(30'000'000, u'x')}});
}

// Characters that most fonts lack, each laid out through the font fallback.
void BM_ShowOneLineOf30MBOfCjk(benchmark::State& state) {
    QString line;
    line.reserve(10'000'000);
    for (int i = 0; i < 10'000'000; ++i) {
        line += QChar(char16_t(0x4E00 + i % 0x5000));
    }
    showShape(state, {{plainType, line}});
}

void BM_Show450000LinesOf30MB(benchmark::State& state) {
    QString lines;
    lines.reserve(30'000'000);
    for (int i = 0; i < 450'000; ++i) {
        lines += QString::number(i).rightJustified(8, u'0') + u' ' +
                 QString(56, QChar(u'a' + i % 26)) + u'\n';
    }
    showShape(state, {{plainType, lines}});
}

void BM_ShowRtfOf20MB(benchmark::State& state) {
    showShape(state, {{rtfType, QString::fromLatin1(makeSampleRtf(20'000'000))}});
}

void BM_ShowRtfOf5000000Paragraphs(benchmark::State& state) {
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 5'000'000; ++i) {
        rtf += "\\par ";
    }
    showShape(state, {{rtfType, QString::fromLatin1(rtf + '}')}});
}

void BM_ShowRtfOf1000000Runs(benchmark::State& state) {
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 1'000'000; ++i) {
        rtf += i % 2 == 0 ? "{\\b r}" : "{\\i r}";
    }
    showShape(state, {{rtfType, QString::fromLatin1(rtf + '}')}});
}

void BM_ShowPngOf16000x16000(benchmark::State& state) {
    const QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("huge.png"));
    {
        QImage image(16000, 16000, QImage::Format_Mono);
        image.fill(0);
        image.save(png);
    }
    showShape(state, {{fileType, QUrl::fromLocalFile(png).toString()}});
}

void BM_ShowFifoNobodyWrites(benchmark::State& state) {
    const QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    mkfifo(QFile::encodeName(fifo).constData(), 0600);
    showShape(state, {{fileType, QUrl::fromLocalFile(fifo).toString()}});
}

}  // namespace

BENCHMARK(BM_ShowShortText)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowOneLineOf30MB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowOneLineOf30MBOfCjk)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowRtfOf1000000Runs)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Show450000LinesOf30MB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowRtfOf20MB)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowRtfOf5000000Paragraphs)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPngOf16000x16000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowFifoNobodyWrites)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickRichText1MB)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickPlainText)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickPlainText1MB)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
