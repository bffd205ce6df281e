// The whole application in one process, as it runs on the desktop (the Linux services installed,
// the main window shown), driven through the real X11 clipboard by other clients. Run by the
// scripts beside it (bench/copy-latency, bench/long-history, bench/hostile-input), which start
// an X server; by hand:
//
//   AppBench copy COUNT SEQUENCE_HELPER
//   AppBench long SECONDS SEQUENCE_HELPER
//   AppBench hostile STORM_SECONDS SEQUENCE_HELPER OWNER_HELPER
//   AppBench shapes SECONDS_PER_STEP SEQUENCE_HELPER [NAME_PART]   (the shapes named so only)
//   AppBench history CLIPS SEQUENCE_HELPER
//
// Prints its figures one a line ("name value unit") and exits 1 when a goal is missed.
#include "app/KeepsnapApp.h"
#include "platform/SystemPasteboard.h"
#include "platform/linux/LinuxPlatform.h"
#include "ui/ContentView.h"
#include "ui/SidebarView.h"

#include "ProcessStatus.h"
#include "StallMeter.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double residentMegabytes() {
    return statusMegabytes("VmRSS");
}

// Where the resident memory is: the heap in use (all arenas and mapped blocks), what else is
// anonymous (freed heap the allocator kept, stacks, Qt's shared images), and mapped files.
void residentBreakdown(const char* when) {
    const struct mallinfo2 heap = mallinfo2();
    std::printf(
        "  %s: heap in use %.1f MB, heap free %.1f MB, anonymous %.1f MB, files %.1f MB, "
        "shared %.1f MB\n",
        when, double(heap.uordblks + heap.hblkhd) / (1 << 20), double(heap.fordblks) / (1 << 20),
        statusMegabytes("RssAnon"), statusMegabytes("RssFile"), statusMegabytes("RssShmem"));
    std::fflush(stdout);
}

// CPU time of the whole process (every thread) so far.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest the main thread went without turning its event loop, from a 10 ms timer's gaps.
// Given a StallMeter it also tells the longest gap less the machine's stalls within it, and the
// longest stall meanwhile.
class GapMeter : public QObject {
public:
    explicit GapMeter(const StallMeter* stalls = nullptr) : stalls_(stalls) {
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = steadyNs();
            if (last_ != 0) {
                const double gapMs = double(now - last_) / 1e6 - 10;
                longestMs_ = std::max(longestMs_, gapMs);
                // Worked out when asked: the stall meter may record a stall after this tick.
                if (stalls_ && gapMs > 10) {
                    longGaps_.emplace_back(last_, now);
                } else {
                    longestShortMs_ = std::max(longestShortMs_, gapMs);
                }
            }
            last_ = now;
        });
        timer_.start(10);
        reset();
    }
    void reset() {
        longestMs_ = 0;
        longestShortMs_ = 0;
        last_ = 0;
        longGaps_.clear();
        since_ = steadyNs();
    }
    double longestMs() const { return longestMs_; }
    // The longest gap less the stalls within it; the raw figure without a StallMeter.
    double longestOwnMs() const {
        if (!stalls_) {
            return longestMs_;
        }
        double longest = longestShortMs_;
        for (const auto& [from, to] : longGaps_) {
            longest =
                std::max(longest, double(to - from - stalls_->overlapNs(from, to)) / 1e6 - 10);
        }
        return longest;
    }
    double machineStallMs() const { return stalls_ ? stalls_->longestSinceMs(since_) : 0; }
    struct Figures {
        double raw, own, stall;
    };
    Figures figures() const { return {longestMs(), longestOwnMs(), machineStallMs()}; }

private:
    const StallMeter* stalls_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 since_ = 0;
    double longestMs_ = 0;
    double longestShortMs_ = 0;  // of the gaps not kept
    std::vector<std::pair<qint64, qint64>> longGaps_;
};

// What the application's event loop does each time it comes back to the top: turning it from
// here, outside exec(), never gets there, and objects given to deleteLater() would pile up.
void deleteLaterObjects() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Turns the event loop until `done` holds or `timeoutMs` passed; false on the timeout.
bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // Sleeps between events (the timed processEvents() would spin, and its CPU would count as the
    // application's); the timer wakes it to look again.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(5);
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void spinFor(int ms) {
    spinUntil([] { return false; }, ms);
}

// Turns the event loop until it is idle; returns the time that took.
double runUntilIdleMs() {
    const qint64 start = steadyNs();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    do {
        QCoreApplication::sendPostedEvents();
        deleteLaterObjects();
    } while (dispatcher->processEvents(QEventLoop::AllEvents));
    return double(steadyNs() - start) / 1e6;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

void figure(const char* name, double value, const char* unit) {
    std::printf("%-34s %10.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

bool goal(const char* name, bool met) {
    if (!met) {
        std::printf("GOAL MISSED: %s\n", name);
    }
    return met;
}

// The longest block since the last reset, the same less the machine's stalls within it, and the
// machine's longest stall meanwhile; returns the second, the application's own.
double blockFigures(const QByteArray& name, const GapMeter& gaps) {
    figure(name.constData(), gaps.longestMs(), "ms");
    figure(QByteArray(name + ", less stalls").constData(), gaps.longestOwnMs(), "ms");
    figure(QByteArray(name + ": machine stall").constData(), gaps.machineStallMs(), "ms");
    return gaps.longestOwnMs();
}

// The sequence helper: another client that takes the clipboard with a new text on request.
class Copier {
public:
    explicit Copier(const QString& program) {
        process_.start(program, {});
        process_.waitForStarted();
    }
    ~Copier() {
        process_.write("quit\n");
        process_.waitForFinished(2000);
    }
    // Takes the clipboard with `text`; returns the steady time at which the helper owned it.
    qint64 take(const QString& text) {
        process_.write("take " + text.toUtf8() + '\n');
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(5000)) {
                return 0;
            }
        }
        const QByteArray line = process_.readLine().trimmed();
        return line.startsWith("owned ") ? line.mid(6).toLongLong() : 0;
    }

private:
    QProcess process_;
};

// As main() does: the Linux services first, then the application that uses them.
using LinuxServices = LinuxPlatform::Installation;

struct App {
    App() {
        keepsnap.launch();
        runUntilIdleMs();
    }
    ContentView& view() { return keepsnap.contentView(); }
    size_t size() { return view().clipboard().size(); }
    QString newestTitle() { return size() == 0 ? QString() : view().clipboard().back().title; }

    LinuxServices services;
    KeepsnapApp keepsnap;
};

int copyLatency(App& app, int count, const QString& helper) {
    Copier copier(helper);
    GapMeter gaps;
    std::vector<double> latencies;
    int lost = 0;
    auto* random = QRandomGenerator::global();
    for (int i = 0; i < count; ++i) {
        const QString text = QStringLiteral("copy %1 %2").arg(i).arg(random->generate());
        const qint64 owned = copier.take(text);
        qint64 recorded = 0;
        QMetaObject::Connection watch = QObject::connect(
            app.view().sidebar().list().model(), &QAbstractItemModel::rowsInserted, [&] {
                if (recorded == 0 && app.newestTitle() == text) {
                    recorded = steadyNs();
                }
            });
        spinUntil([&] { return recorded != 0; }, 3000);
        QObject::disconnect(watch);
        if (recorded == 0 || owned == 0) {
            ++lost;
        } else {
            latencies.push_back(double(recorded - owned) / 1e6);
        }
        // Copies come at no fixed phase to the observer's polling.
        spinFor(int(random->bounded(50, 400)));
    }
    figure("copies", double(count), "");
    figure("copies not recorded within 3 s", double(lost), "");
    figure("copy to clip median", percentile(latencies, 0.5), "ms");
    figure("copy to clip p99", percentile(latencies, 0.99), "ms");
    figure("copy to clip max", percentile(latencies, 1.0), "ms");
    figure("main thread longest block", gaps.longestMs(), "ms");
    bool ok = goal("copy to clip p99 <= 300 ms", percentile(latencies, 0.99) <= 300);
    ok = goal("every copy recorded", lost == 0) && ok;
    return ok ? 0 : 1;
}

// Records clips through the real clipboard as fast as the clipboard delivers them: the helper
// copies, the clipboard reads the copy, and the window evaluates itself at once instead of at
// the observer's next poll (which alone would allow five clips a second).
int longHistory(App& app, int seconds, const QString& helper) {
    Copier copier(helper);
    const std::shared_ptr<SystemPasteboard> clipboard = SystemPasteboard::general();
    malloc_trim(0);
    const double baseline = residentMegabytes();
    figure("heap in use at start", double(mallinfo2().uordblks) / (1 << 20), "MB");
    std::vector<double> newClipMs;
    // (clips, resident MB) every 5000 clips: the slope of the later half is what a clip costs,
    // once the caches that fill at first (fonts, icons, pixmaps) are full.
    std::vector<std::pair<double, double>> checkpoints;
    QElapsedTimer clock;
    clock.start();
    const QString padding(60, QLatin1Char('x'));
    int i = 0;
    for (; i < 100'000 && clock.elapsed() < qint64(seconds) * 1000; ++i) {
        const qint64 before = clipboard->changeCount();
        const QString text = QStringLiteral("clip %1 %2").arg(i).arg(padding);
        copier.take(text);
        if (!spinUntil([&] { return clipboard->changeCount() != before; }, 3000)) {
            std::printf("the clipboard did not see copy %d\n", i);
            return 1;
        }
        // What the observer's publication does: the window evaluates itself again, finds the
        // clipboard's items changed and records the first. A change of the selection (off the
        // newest clip, which each new clip takes) is what starts the evaluation here.
        const qint64 start = steadyNs();
        app.view().setSelectedItemId(
            app.view().selectedItemId() ? std::nullopt : std::optional(QUuid::createUuid()));
        const double ms = double(steadyNs() - start) / 1e6 + runUntilIdleMs();
        if (app.newestTitle() != text) {
            std::printf("copy %d was not recorded\n", i);
            return 1;
        }
        if (i % 100 == 0) {
            newClipMs.push_back(ms);
        }
        if (i % 5000 == 0) {
            checkpoints.push_back({double(app.size()), residentMegabytes()});
            std::printf("  %6zu clips: %.1f MB resident\n", app.size(), checkpoints.back().second);
            std::fflush(stdout);
        }
    }
    const size_t clips = app.size();
    figure("heap in use with the clips", double(mallinfo2().uordblks) / (1 << 20), "MB");
    figure("resident memory before malloc_trim", residentMegabytes(), "MB");
    // What the history holds, without what the allocator keeps of freed panes and snapshots.
    malloc_trim(0);
    const double filled = residentMegabytes();
    figure("clips recorded", double(clips), "");
    figure("seconds taken", double(clock.elapsed()) / 1000, "s");
    figure("resident memory at start", baseline, "MB");
    figure("resident memory with the clips", filled, "MB");
    const auto& [fromClips, fromMb] =
        checkpoints.size() >= 3 ? checkpoints[checkpoints.size() / 2] : std::pair{0.0, baseline};
    const double perClip = (filled - fromMb) / std::max(double(clips) - fromClips, 1.0);
    figure("resident memory, slope from clip", fromClips, "");
    const double at100k = filled + perClip * std::max(0.0, 100'000 - double(clips));
    figure("resident memory per clip", perClip * 1024, "kB");
    figure("resident memory at 100,000 clips", at100k, clips >= 100'000 ? "MB" : "MB (linear)");
    figure("new clip, main thread, median", percentile(newClipMs, 0.5), "ms");
    figure("new clip, main thread, p99", percentile(newClipMs, 0.99), "ms");
    figure("new clip, main thread, max", percentile(newClipMs, 1.0), "ms");

    // One keystroke in the search field, then deleting it again: a new text walks the history.
    QLineEdit& field = app.view().sidebar().searchField();
    std::vector<double> keyMs;
    for (const QString& text : {QStringLiteral("9"), QString(), QStringLiteral("clip 4"),
                                QStringLiteral("clip 42"), QString()}) {
        const qint64 start = steadyNs();
        field.setText(text);
        keyMs.push_back(double(steadyNs() - start) / 1e6 + runUntilIdleMs());
        std::printf("  search \"%s\": %.2f ms\n", qPrintable(text), keyMs.back());
    }
    figure("search keystroke, max of 5", percentile(keyMs, 1.0), "ms");
    // A picture of the window with the long history, to look at.
    const QString screenshot = qEnvironmentVariable("KEEPSNAP_BENCH_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        app.keepsnap.window().grab().save(screenshot);
    }
    bool ok = goal("resident memory at 100,000 clips < 200 MB", at100k < 200);
    ok = goal("new clip <= 16 ms", percentile(newClipMs, 1.0) <= 16) && ok;
    ok = goal("search keystroke <= 16 ms", percentile(keyMs, 1.0) <= 16) && ok;
    return ok ? 0 : 1;
}

// A distinct text of `length` characters for copy `i`.
QString distinctText(int i, int length) {
    QString text = QStringLiteral("clip %1 ").arg(i);
    auto* random = QRandomGenerator::global();
    while (text.size() < length) {
        text.append(QChar(u'a' + char16_t(random->bounded(26))));
    }
    return text;
}

// Records one copy of `text` as fast as the clipboard delivers it (see longHistory).
bool recordNow(App& app, Copier& copier, SystemPasteboard& clipboard, const QString& text) {
    const qint64 before = clipboard.changeCount();
    copier.take(text);
    if (!spinUntil([&] { return clipboard.changeCount() != before; }, 3000)) {
        return false;
    }
    app.view().setSelectedItemId(app.view().selectedItemId() ? std::nullopt
                                                             : std::optional(QUuid::createUuid()));
    runUntilIdleMs();
    return app.newestTitle() == text;
}

// A screen reader walking the whole accessibility tree of this process (every row of the list),
// given the walker in KEEPSNAP_BENCH_SCREEN_READER (tests/app/x11/atspi.py) and an at-spi bus.
// The event loop turns meanwhile, as it answers the reader. Returns the rows it read, or -1.
int visitEveryRow() {
    const QString reader = qEnvironmentVariable("KEEPSNAP_BENCH_SCREEN_READER");
    if (reader.isEmpty()) {
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    QProcess walk;
    walk.start(
        QStringLiteral("/usr/bin/python3"),
        {reader, QString::number(QCoreApplication::applicationPid()), QStringLiteral("dump")});
    QByteArray out;
    spinUntil(
        [&] {
            out += walk.readAllStandardOutput();
            return walk.state() == QProcess::NotRunning;
        },
        600'000);
    out += walk.readAllStandardOutput();
    const int rows = int(out.count("\"role\": \"list item\""));
    std::printf("  a screen reader read %d rows in %.1f s\n", rows, double(clock.elapsed()) / 1e3);
    residentBreakdown("after the screen reader");
    return rows;
}

// What a clip costs: resident memory and CPU per clip of 200-byte distinct texts, CPU per new clip
// early and late in the history, and what a clear gives back. With a screen reader given (see
// visitEveryRow), it reads every row before the first and before the last timed block.
int historyCost(App& app, int count, const QString& helper) {
    Copier copier(helper);
    const std::shared_ptr<SystemPasteboard> clipboard = SystemPasteboard::general();
    // Start-up is over once the window is mapped and painted.
    spinFor(1000);
    runUntilIdleMs();
    const double startup = residentMegabytes();
    figure("resident memory at start", startup, "MB");
    residentBreakdown("at start");
    // CPU per clip over the last half of each thousand's block ending at these counts. Each clip
    // of the first and the last block is also timed alone: their medians are the figures, as a
    // block's mean moves by ±20 % with what else the machine does.
    const int early = std::min(1000, count);
    std::vector<std::pair<int, double>> cpuPerClip;
    std::vector<double> earlyClips;
    std::vector<double> lateClips;
    double blockStart = 0;
    double residentAtEarly = 0;
    for (int i = 0; i < count; ++i) {
        const int clipNumber = i + 1;
        if (clipNumber == early / 2 + 1 || clipNumber == count - early / 2 + 1) {
            if (const int read = visitEveryRow(); read >= 0 && size_t(read) != app.size()) {
                std::printf("the screen reader read %d rows of %zu\n", read, app.size());
                return 1;
            }
        }
        if (clipNumber % 1000 == 501 || (early < 1000 && clipNumber == early / 2 + 1)) {
            blockStart = processCpuMs();
        }
        const double clipStart = processCpuMs();
        if (!recordNow(app, copier, *clipboard, distinctText(i, 200))) {
            std::printf("copy %d was not recorded\n", i);
            return 1;
        }
        const double clipCpu = processCpuMs() - clipStart;
        if (clipNumber > early / 2 && clipNumber <= early) {
            earlyClips.push_back(clipCpu);
        } else if (clipNumber > count - early / 2) {
            lateClips.push_back(clipCpu);
        }
        if (clipNumber % 1000 == 0 || clipNumber == early) {
            const int block = clipNumber % 1000 == 0 ? 500 : early - early / 2;
            cpuPerClip.push_back({clipNumber, (processCpuMs() - blockStart) / block});
            std::printf("  %6d clips: %.1f MB resident, %.2f ms CPU a clip\n", clipNumber,
                        residentMegabytes(), cpuPerClip.back().second);
            std::fflush(stdout);
        }
        if (clipNumber == early) {
            residentAtEarly = residentMegabytes();
            residentBreakdown("at the first checkpoint");
        }
    }
    const double filled = residentMegabytes();
    residentBreakdown("with the clips");
    figure("clips recorded", double(app.size()), "");
    figure("resident memory with the clips", filled, "MB");
    const double perClip = (filled - startup) * 1024 / count;
    figure("resident memory per clip", perClip, "kB");
    figure("resident memory per clip, after the first",
           (filled - residentAtEarly) * 1024 / std::max(1, count - early), "kB");
    malloc_trim(0);
    figure("resident memory with the clips, trimmed", residentMegabytes(), "MB");
    figure("CPU per new clip, early (block mean)", cpuPerClip.front().second, "ms");
    figure("CPU per new clip, late (block mean)", cpuPerClip.back().second, "ms");
    const double cpuEarly = percentile(earlyClips, 0.5);
    const double cpuLate = percentile(lateClips.empty() ? earlyClips : lateClips, 0.5);
    figure("CPU per new clip, early (median)", cpuEarly, "ms");
    figure("CPU per new clip, late (median)", cpuLate, "ms");
    figure("CPU per new clip, late vs early (medians)", (cpuLate / cpuEarly - 1) * 100, "%");

    // The clear, the deletion of what the clips held and the heap's trim run on the main thread.
    GapMeter gaps;
    app.view().clearHistory();
    runUntilIdleMs();
    spinFor(500);
    figure("clear: main thread longest block", gaps.longestMs(), "ms");
    const double cleared = residentMegabytes();
    residentBreakdown("after clear");
    figure("resident memory after clear", cleared, "MB");
    figure("resident memory after clear - start", cleared - startup, "MB");
    bool ok = goal("resident memory per clip <= 1.2 kB", perClip <= 1.2);
    ok = goal("CPU per new clip late within 10 % of early", cpuLate <= cpuEarly * 1.1) && ok;
    ok = goal("resident memory after clear <= start + 5 MB", cleared <= startup + 5) && ok;
    return ok ? 0 : 1;
}

// Copies one ordinary text and checks that it becomes the newest clip.
bool recordsSoundClip(App& app, Copier& copier, const QString& text) {
    copier.take(text);
    return spinUntil([&] { return app.newestTitle() == text; }, 3000);
}

int hostileInput(App& app, int stormSeconds, const QString& helper, const QString& ownerHelper) {
    Copier copier(helper);
    const StallMeter stalls;
    GapMeter gaps(&stalls);
    recordsSoundClip(app, copier, QStringLiteral("warm-up"));
    app.view().clearHistory();
    runUntilIdleMs();
    malloc_trim(0);
    const double baseline = residentMegabytes();
    figure("resident memory, baseline", baseline, "MB");
    bool ok = true;

    // An owner that lists its targets and never answers for any of them.
    {
        gaps.reset();
        QProcess hung;
        hung.start(ownerHelper,
                   {QStringLiteral("--text"), QStringLiteral("UTF8_STRING"),
                    QStringLiteral("never"), QStringLiteral("--hang"), QStringLiteral("*")});
        hung.waitForReadyRead(3000);
        spinFor(3000);
        ok = goal("hung owner: no block > 50 ms",
                  blockFigures("hung owner: longest block", gaps) <= 50) &&
             ok;
        ok = goal("hung owner: next copy recorded",
                  recordsSoundClip(app, copier, QStringLiteral("after the hung owner"))) &&
             ok;
        hung.waitForFinished(2000);
    }

    // An owner that sends 100 MB of text.
    {
        QTemporaryDir dir;
        QFile big(dir.filePath(QStringLiteral("big")));
        big.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, 'a');
        for (int i = 0; i < 100; ++i) {
            big.write(block);
        }
        big.close();
        gaps.reset();
        const size_t before = app.size();
        QProcess xclip;
        xclip.setStandardInputFile(big.fileName());
        xclip.start(
            QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
             QStringLiteral("UTF8_STRING"), QStringLiteral("-quiet")});
        const qint64 start = steadyNs();
        const bool seen = spinUntil([&] { return app.size() > before; }, 60'000);
        figure("100 MB owner: time to a clip", double(steadyNs() - start) / 1e6, "ms");
        const double longestBlock = blockFigures("100 MB owner: longest block", gaps);
        figure("100 MB owner: resident memory", residentMegabytes(), "MB");
        if (seen) {
            figure("100 MB owner: clip title length", double(app.newestTitle().size()), "chars");
        }
        ok = goal("100 MB owner: a clip recorded", seen) && ok;
        ok = goal("100 MB owner: no block > 50 ms", longestBlock <= 50) && ok;
        ok = goal("100 MB owner: next copy recorded",
                  recordsSoundClip(app, copier, QStringLiteral("after the big owner"))) &&
             ok;
        xclip.kill();
        xclip.waitForFinished(2000);
    }

    // Fifty copies a second.
    {
        gaps.reset();
        const size_t before = app.size();
        QElapsedTimer clock;
        clock.start();
        int copies = 0;
        QString last;
        while (clock.elapsed() < qint64(stormSeconds) * 1000) {
            last = QStringLiteral("storm %1").arg(copies++);
            copier.take(last);
            spinFor(int(std::max<qint64>(0, qint64(copies) * 20 - clock.elapsed())));
        }
        const bool caughtUp = spinUntil([&] { return app.newestTitle() == last; }, 3000);
        figure("storm: copies made", double(copies), "");
        figure("storm: clips recorded", double(app.size() - before), "");
        const double block = blockFigures("storm: longest block", gaps);
        ok = goal("storm: the last copy recorded", caughtUp) && ok;
        ok = goal("storm: no block > 50 ms", block <= 50) && ok;
    }

    const double after = residentMegabytes();
    app.view().clearHistory();
    runUntilIdleMs();
    malloc_trim(0);
    const double cleared = residentMegabytes();
    figure("resident memory, after all", after, "MB");
    figure("resident memory, after clear + malloc_trim", cleared, "MB");
    ok = goal("memory back to baseline (+10 MB)", cleared <= baseline + 10) && ok;
    return ok ? 0 : 1;
}

// Text shaped like pandoc's RTF of a long document: paragraphs in their own groups, with bold,
// italic and code runs, a heading now and then.
QByteArray pandocLikeRtf(qsizetype size) {
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 \\fswiss Helvetica;}{\\f1 Courier;}}\n"
        "{\\colortbl;\\red255\\green0\\blue0;}\n"
        "\\widowctrl\\hyphauto\n";
    for (int i = 0; rtf.size() < size; ++i) {
        if (i % 40 == 0) {
            rtf += "{\\pard \\ql \\f0 \\sa180 \\li0 \\fi0 \\outlinelevel1 \\b \\fs32 Section " +
                   QByteArray::number(i / 40) + "\\par}\n";
        }
        rtf += "{\\pard \\ql \\f0 \\sa180 \\li0 \\fi0 Paragraph " + QByteArray::number(i) +
               " of a long document, with {\\b bold words}, {\\i some emphasis} and "
               "{\\f1 code_in_a_line()} set apart; the rest is plain prose that runs on for a "
               "while, as prose does, until the paragraph ends.\\par}\n";
    }
    return rtf + "}\n";
}

// The longest main-thread turn while each clip of a hostile shape arrives through the clipboard
// (and its pane shows it), is left for another clip, and is selected again; and the resident
// memory while its pane shows it.
// `only`, when given, picks the shapes whose names contain it.
int hostileShapes(App& app, int secondsPerStep, const QString& helper, const QString& only) {
    Copier copier(helper);
    const StallMeter stalls;
    GapMeter gaps(&stalls);
    recordsSoundClip(app, copier, QStringLiteral("an ordinary clip"));
    QUuid ordinary = app.view().clipboard().back().id();
    QTemporaryDir dir;
    const int stepMs = secondsPerStep * 1000;
    bool ok = true;

    struct Shape {
        const char* name;
        QString target;                     // offered by xclip
        std::function<QByteArray()> bytes;  // made when its turn comes, so only one is in memory
    };
    const QString png = dir.filePath(QStringLiteral("huge.png"));
    const QString fifo = dir.filePath(QStringLiteral("never-written"));
    const std::vector<Shape> shapes{
        {"one 30 MB line", QStringLiteral("UTF8_STRING"),
         [] { return QByteArray(30'000'000, 'x'); }},
        {"one 30 MB line of CJK text", QStringLiteral("UTF8_STRING"),
         [] {
             QString line;
             line.reserve(10'000'000);
             for (int i = 0; i < 10'000'000; ++i) {
                 line += QChar(char16_t(0x4E00 + i % 0x5000));
             }
             return line.toUtf8();  // three bytes a character
         }},
        {"30 MB in 450,000 lines", QStringLiteral("UTF8_STRING"),
         [] {
             QByteArray lines;
             lines.reserve(30'000'000);
             for (int i = 0; i < 450'000; ++i) {
                 lines += QByteArray::number(i).rightJustified(8, '0') + ' ' +
                          QByteArray(56, char('a' + i % 26)) + '\n';
             }
             return lines;
         }},
        {"20 MB RTF (pandoc's shape)", QStringLiteral("text/rtf"),
         [] { return pandocLikeRtf(20'000'000); }},
        {"25 MB RTF of 5,000,000 \\par", QStringLiteral("text/rtf"),
         [] {
             QByteArray pars = "{\\rtf1\\ansi ";
             pars.reserve(25'000'010);
             for (int i = 0; i < 5'000'000; ++i) {
                 pars += "\\par ";
             }
             return pars + '}';
         }},
        {"6 MB of RTF in 1,000,000 runs", QStringLiteral("text/rtf"),
         [] {
             QByteArray runs = "{\\rtf1\\ansi ";
             runs.reserve(6'000'020);
             for (int i = 0; i < 1'000'000; ++i) {
                 runs += i % 2 == 0 ? "{\\b r}" : "{\\i r}";
             }
             return runs + '}';
         }},
        {"16000x16000 PNG file", QStringLiteral("text/uri-list"),
         [png] {
             QImage image(16000, 16000, QImage::Format_Mono);
             image.fill(0);
             image.save(png);
             return QUrl::fromLocalFile(png).toEncoded() + "\r\n";
         }},
        {"file whose read blocks (FIFO)", QStringLiteral("text/uri-list"),
         [fifo] {
             mkfifo(QFile::encodeName(fifo).constData(), 0600);
             return QUrl::fromLocalFile(fifo).toEncoded() + "\r\n";
         }},
    };

    for (const Shape& shape : shapes) {
        if (!only.isEmpty() && !QString::fromUtf8(shape.name).contains(only)) {
            continue;
        }
        const QString file = dir.filePath(QStringLiteral("clip"));
        double size = 0;
        {
            const QByteArray bytes = shape.bytes();
            size = double(bytes.size()) / 1e6;
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        }
        malloc_trim(0);
        const double residentBefore = residentMegabytes();
        const size_t before = app.size();
        gaps.reset();
        QProcess xclip;
        xclip.setStandardInputFile(file);
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-t"), shape.target, QStringLiteral("-quiet")});
        const bool seen = spinUntil([&] { return app.size() > before; }, 120'000);
        spinFor(stepMs);  // the pane reads and shows the clip meanwhile
        const GapMeter::Figures arrived = gaps.figures();
        const double resident = residentMegabytes();
        const QUuid id = seen ? app.view().clipboard().back().id() : QUuid();

        gaps.reset();
        app.view().setSelectedItemId(ordinary);
        spinFor(stepMs);
        const GapMeter::Figures left = gaps.figures();
        malloc_trim(0);
        const double residentLeft = residentMegabytes();
        gaps.reset();
        app.view().setSelectedItemId(id);
        spinFor(stepMs);
        const GapMeter::Figures reselected = gaps.figures();
        const double longest = std::max({arrived.own, left.own, reselected.own});

        std::printf("%s (%.1f MB):\n", shape.name, size);
        for (const auto& [step, turns] : {std::pair{"arrives", arrived}, std::pair{"left", left},
                                          std::pair{"selected again", reselected}}) {
            std::printf(
                "  longest turn: %-15s %7.2f ms (%.2f ms less stalls; machine stall %.2f ms)\n",
                step, turns.raw, turns.own, turns.stall);
        }
        figure("  resident memory before the copy", residentBefore, "MB");
        figure("  resident memory while shown", resident, "MB");
        figure("  resident memory, another clip shown", residentLeft, "MB");
        if (size >= 25) {
            figure("  goal: 4 x size + 50", 4 * size + 50, "MB");
        }
        const QByteArray name(shape.name);
        ok = goal((name + ": recorded").constData(), seen) && ok;
        ok = goal((name + ": no turn > 50 ms").constData(), longest <= 50) && ok;
        // The memory goal is for the largest clips, the two texts of 30 MB.
        if (size >= 25) {
            ok = goal((name + ": memory <= 4 x size + 50 MB").constData(),
                      resident <= 4 * size + 50) &&
                 ok;
        }

        xclip.kill();
        xclip.waitForFinished(2000);
        app.view().setSelectedItemId(ordinary);
        app.view().clearHistory();
        runUntilIdleMs();
        recordsSoundClip(app, copier, QStringLiteral("an ordinary clip again"));
        // The clear removed the ordinary clip too; the next shape is left for this one.
        ordinary = app.view().clipboard().back().id();
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Fresh preferences: the defaults a new user starts with.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr,
                     "usage: AppBench copy|long|history|hostile|shapes N SEQUENCE_HELPER "
                     "[OWNER_HELPER]\n");
        return 2;
    }
    App app;
    const int n = args[2].toInt();
    if (args[1] == QLatin1String("copy")) {
        return copyLatency(app, n, args[3]);
    }
    if (args[1] == QLatin1String("long")) {
        return longHistory(app, n, args[3]);
    }
    if (args[1] == QLatin1String("shapes")) {
        return hostileShapes(app, n, args[3], args.value(4));
    }
    if (args[1] == QLatin1String("history")) {
        return historyCost(app, n, args[3]);
    }
    if (args[1] == QLatin1String("hostile") && args.size() >= 5) {
        return hostileInput(app, n, args[3], args[4]);
    }
    return 2;
}
