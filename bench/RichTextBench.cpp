// The detail pane reads a clip's RTF again at every re-render (once a second); this measures
// reading a 1 MB document as editors write it: fonts, colours, formatting runs, escapes, links.
#include "platform/RichText.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>

namespace {

QByteArray makeRtf(qsizetype size) {
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern "
        "Courier New;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n";
    for (int paragraph = 0; rtf.size() < size; ++paragraph) {
        rtf += "\\pard\\ql\\f0\\fs24 Paragraph " + QByteArray::number(paragraph) +
               " with {\\b bold}, {\\i italic}, {\\ul\\cf1 red underlined} and {\\f1\\fs20 code} "
               "text; Caf\\'e9 \\u8364? \\u26085? {\\field{\\*\\fldinst{HYPERLINK "
               "\"https://example.com/\"}}{\\fldrslt a link}}.\\par\n";
    }
    return rtf + "}";
}

void BM_FromRtf(benchmark::State& state) {
    const QByteArray rtf = makeRtf(state.range(0));
    for (auto _ : state) {
        const auto document = RichText::fromRtf(rtf);
        benchmark::DoNotOptimize(document.get());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_FromRtf)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
