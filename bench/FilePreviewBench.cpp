// A file clip's preview is made on the main thread when the pane shows it; a 1 GB file must be
// previewed in well under 100 ms without being read whole. `read` counts the bytes the process
// read while previewing (from /proc/self/io).
#include "platform/FilePreview.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

qint64 bytesReadByProcess() {
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return 0;
}

constexpr qint64 gigabyte = 1024LL * 1024 * 1024;

struct SparseFile {
    const char* name;
    QByteArray header;
};

const SparseFile files[] = {
    {"huge.txt", {}},
    {"huge.bin", {}},
    {"huge.png", "\x89PNG\r\n\x1a\n"},
    {"huge.pdf", "%PDF-1.7\n"},
};

void BM_PreviewSparseGigabyte(benchmark::State& state) {
    const SparseFile& spec = files[state.range(0)];
    QTemporaryDir dir;
    const QString path = dir.filePath(spec.name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(spec.header) != spec.header.size() ||
        !file.resize(gigabyte)) {
        state.SkipWithError("cannot make the sparse file");
        return;
    }
    file.close();
    state.SetLabel(spec.name);
    qint64 read = 0;
    for (auto _ : state) {
        const qint64 before = bytesReadByProcess();
        const FilePreview preview = FilePreview::make(path);
        read += bytesReadByProcess() - before;
        benchmark::DoNotOptimize(preview.size);
    }
    state.counters["read"] =
        benchmark::Counter(double(read) / double(state.iterations()), benchmark::Counter::kDefaults,
                           benchmark::Counter::kIs1024);
    if (read / state.iterations() >= gigabyte) {
        state.SkipWithError("the whole file was read");
    }
}
BENCHMARK(BM_PreviewSparseGigabyte)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
