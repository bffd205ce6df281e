// Main-thread cost, with 100,000 clips, of the two things that happen most: a keystroke in the
// search field and a new clip. Each iteration runs from the event that starts it (the edit, the
// observer's publication) until the event loop is idle again: the window evaluated, the list laid
// out (in batches, one per turn) and painted. The iteration time is the sum of those turns; the
// counter `longest_turn_ms` is the longest single turn, the most the window is ever unresponsive.
//
//   cmake --build build --target SidebarBench && build/bench/SidebarBench
#include "model/Keys.h"
#include "platform/MemoryPasteboard.h"
#include "ui/ContentView.h"
#include "ui/SidebarView.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

constexpr int historySize = 100'000;

struct TurnTimes {
    qint64 totalNs = 0;
    qint64 longestNs = 0;

    void add(qint64 ns) {
        totalNs += ns;
        longestNs = std::max(longestNs, ns);
    }
};

// Turns the event loop until it has nothing left to do; `times` gets each turn's duration.
void runUntilIdle(TurnTimes& times, QElapsedTimer& turn) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (true) {
        QCoreApplication::sendPostedEvents();
        const bool worked = dispatcher->processEvents(QEventLoop::AllEvents);
        times.add(turn.nsecsElapsed());
        turn.restart();
        if (!worked) {
            return;
        }
    }
}

void runUntilIdle() {
    TurnTimes ignored;
    QElapsedTimer turn;
    turn.start();
    runUntilIdle(ignored, turn);
}

void report(benchmark::State& state, const TurnTimes& times, double longest) {
    state.SetIterationTime(double(times.totalNs) / 1e9);
    state.counters["longest_turn_ms"] = benchmark::Counter(longest / 1e6);
}

// A window holding `historySize` clips, recorded through the window's own change handler.
struct LongHistory {
    std::shared_ptr<MemoryPasteboard> pasteboard = std::make_shared<MemoryPasteboard>();
    std::unique_ptr<ContentView> view;

    LongHistory() {
        SystemPasteboard::setGeneral(pasteboard);
        Keys::watching().set(true);
        view = std::make_unique<ContentView>();
        view->resize(900, 600);
        view->show();
        runUntilIdle();
        static const QStringList words{"alpha",   "Report",  "draft", "https://example.org/x",
                                       "meeting", "TODO",    "fix",   "lunch",
                                       "build",   "Keepsnap"};
        for (int clip = 0; clip < historySize; ++clip) {
            pasteboard->writeText(
                QStringLiteral("%1 %2 %3 number %4")
                    .arg(words[clip % 10], words[(clip / 10) % 10], words[(clip / 100) % 10])
                    .arg(clip));
            view->onPasteboardItemsChanged();
        }
        runUntilIdle();
    }
    ~LongHistory() {
        view.reset();
        SystemPasteboard::setGeneral(nullptr);
    }
};

// Made on first use, gone before the application is.
std::unique_ptr<LongHistory> sharedHistory;

LongHistory& history() {
    if (!sharedHistory) {
        sharedHistory = std::make_unique<LongHistory>();
    }
    return *sharedHistory;
}

void searchKeystroke(benchmark::State& state, const QStringList& texts) {
    LongHistory& window = history();
    QLineEdit& field = window.view->sidebar().searchField();
    qsizetype next = 0;
    double longest = 0;
    for (auto _ : state) {
        const QString& text = texts[next++ % texts.size()];
        TurnTimes times;
        QElapsedTimer turn;
        turn.start();
        field.setText(text);
        runUntilIdle(times, turn);
        longest = std::max(longest, double(times.longestNs));
        report(state, times, longest);
    }
    field.clear();
    runUntilIdle();
}

// Worst case: every keystroke walks the whole history (typing a word into an empty field, or
// deleting it again).
void BM_SearchKeystrokeWholeHistory(benchmark::State& state) {
    searchKeystroke(state, {"Report", ""});
}

// Typing a word letter by letter: each letter narrows the rows already shown.
void BM_SearchKeystrokeNarrowing(benchmark::State& state) {
    searchKeystroke(state, {"", "d", "dr", "dra", "draf", "draft", "draft ", "draft m"});
}

// The observer publishes a change; the window evaluates, records the clip, selects it, and the
// list shows it on top.
void BM_NewClip(benchmark::State& state) {
    LongHistory& window = history();
    ContentView& view = *window.view;
    QElapsedTimer turn;
    QObject::connect(&view.pasteboardObservable(), &SystemPasteboard::Observable::infoChanged,
                     &view, [&turn] { turn.start(); });
    int copies = 0;
    double longest = 0;
    for (auto _ : state) {
        const size_t before = view.clipboard().size();
        turn.invalidate();
        window.pasteboard->writeText(QStringLiteral("new clip %1").arg(++copies));
        // Waits for the observer's poll; the clock starts when it publishes.
        while (!turn.isValid()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        TurnTimes times;
        times.add(turn.nsecsElapsed());  // the rest of the turn that published
        turn.restart();
        runUntilIdle(times, turn);
        if (view.clipboard().size() != before + 1) {
            state.SkipWithError("the copy was not recorded");
            return;
        }
        longest = std::max(longest, double(times.longestNs));
        report(state, times, longest);
    }
}

}  // namespace

BENCHMARK(BM_SearchKeystrokeWholeHistory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeNarrowing)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewClip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv, [] { sharedHistory.reset(); });
}
