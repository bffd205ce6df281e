// A detached command that names no window (no WINDOWID) is traced to its terminal by a scan of
// this user's processes and their descriptors, on the thread that identifies owners. This
// measures one scan of the machine's real /proc: a child holds a pseudo-terminal, this process
// its master side, and has a high pid, so most processes are looked at before it.
#include "platform/linux/ProcFile.h"
#include "platform/linux/ProcessTerminal.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

void BM_TerminalScan(benchmark::State& state) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const QByteArray slave = ptsname(master);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(slave.constData(), O_RDWR | O_NOCTTY);
        dup2(fd, 0);
        pause();
        _exit(0);
    }
    const QString childStdin = QStringLiteral("/proc/%1/fd/0").arg(child);
    while (ProcFile::linkTarget(childStdin) != QString::fromLatin1(slave)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto _ : state) {
        if (ProcessTerminal::of(QStringLiteral("/proc"), child, getuid(), 0) != getpid()) {
            state.SkipWithError("the terminal was not found");
            break;
        }
    }
    state.counters["processes"] =
        double(ProcFile::numericEntries(QStringLiteral("/proc"), 1 << 20).size());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(master);
}
BENCHMARK(BM_TerminalScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
