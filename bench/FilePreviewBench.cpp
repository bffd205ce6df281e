// A file clip's preview is made on the main thread when the pane shows it; a 1 GB file must be
// previewed in well under 100 ms without being read whole. `read` counts the bytes the process
// read while previewing (from /proc/self/io).
//
// BM_PreviewMemory: the resident memory an SVG's preview costs, in a pane (FilePreviewView) as
// the window makes it: before, at the peak, with the preview shown, and after the pane went. Run
// each case in a process of its own:
//   build/bench/FilePreviewBench --benchmark_filter='BM_PreviewMemory/0'   (1, 2 likewise)
#include "platform/FilePreview.h"
#include "ui/FilePreviewView.h"

#include "BenchmarkMain.h"
#include "ProcessStatus.h"
#include "support/Eventually.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <memory>
#include <thread>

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

// Sets the peak resident memory back to the current figure.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// An SVG picture of about `bytes` bytes: many small shapes, as a drawing exported from an editor.
void writeSvg(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\">\n");
    for (qint64 shape = 0; file.size() < bytes; ++shape) {
        file.write(
            QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"7\" height=\"5\" fill=\"#%3\"/>\n")
                .arg(shape % 3990)
                .arg((shape / 3990) % 3990)
                .arg(shape % 0xffffff, 6, 16, QChar('0'))
                .toLatin1());
    }
    file.write("</svg>\n");
}

struct SvgCase {
    const char* label;
    qint64 bytes;
    bool decoderAlone;  // the decoder on a thread as the pane's worker ran it, without the bound
};

const SvgCase svgCases[] = {
    {"40 MB SVG in a pane", 40 * 1024 * 1024, false},
    {"7.5 MB SVG in a pane", 15 * 512 * 1024, false},
    {"40 MB SVG, decoder alone (no bound, no trim)", 40 * 1024 * 1024, true},
};

void BM_PreviewMemory(benchmark::State& state) {
    const SvgCase& spec = svgCases[state.range(0)];
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.svg");
    writeSvg(path, spec.bytes);
    state.SetLabel(spec.label);
    double before = 0;
    double peak = 0;
    double shown = 0;
    double gone = 0;
    for (auto _ : state) {
        before = statusMegabytes("VmRSS");
        resetPeak();
        if (spec.decoderAlone) {
            QImage image;
            std::thread([&] {
                QImageReader reader(path);
                reader.setScaledSize(
                    reader.size().scaled(FilePreview::defaultBound, Qt::KeepAspectRatio));
                image = reader.read();
            }).join();
            shown = statusMegabytes("VmRSS");
            image = QImage();
        } else {
            auto view = std::make_unique<FilePreviewView>();
            view->setPreviewItem(QUrl::fromLocalFile(path));
            eventually([&] { return view->preview().has_value(); }, 120'000);
            // The worker trims the heap after it delivered.
            QTest::qWait(200);
            shown = statusMegabytes("VmRSS");
            view.reset();
        }
        QTest::qWait(200);
        gone = statusMegabytes("VmRSS");
        peak = statusMegabytes("VmHWM");
    }
    state.counters["MB_before"] = before;
    state.counters["MB_peak"] = peak;
    state.counters["MB_shown"] = shown;
    state.counters["MB_gone"] = gone;
}
BENCHMARK(BM_PreviewMemory)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
