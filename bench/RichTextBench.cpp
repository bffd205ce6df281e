// Reading a 1 MB document as editors write it: fonts, colours, formatting runs, escapes, links.
#include "SampleRtf.h"
#include "platform/RichText.h"

#include "BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>

namespace {

void BM_FromRtf(benchmark::State& state) {
    const QByteArray rtf = makeSampleRtf(state.range(0));
    for (auto _ : state) {
        const auto document = RichText::fromRtf(rtf);
        benchmark::DoNotOptimize(document.get());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_FromRtf)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
