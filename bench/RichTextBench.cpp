// Reading a 1 MB document as editors write it: fonts, colours, formatting runs, escapes, links;
// and the plain text of an RTF made for data.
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

// The whole plain text of an RTF, as a copy back offers it to applications that read no RTF:
// the editors' shape, and 6 MB in 1,000,000 runs.
void BM_PlainTextForData(benchmark::State& state) {
    QByteArray rtf;
    if (state.range(1) == 0) {
        rtf = makeSampleRtf(state.range(0));
    } else {
        rtf = "{\\rtf1\\ansi ";
        for (int i = 0; i < state.range(1); ++i) {
            rtf += i % 2 == 0 ? "{\\b r}" : "{\\i r}";
        }
        rtf += "}";
    }
    for (auto _ : state) {
        const auto text = RichText::plainTextFromRtf(rtf);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_PlainTextForData)
    ->Args({256 << 10, 0})
    ->Args({1 << 20, 0})
    ->Args({0, 1'000'000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
