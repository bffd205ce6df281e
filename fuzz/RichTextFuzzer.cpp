// Reads arbitrary bytes as RTF and as flat RTFD; any input must end in a document or nothing,
// without a crash, a leak or a hang. The input is also read behind an RTF header, so the fuzzer
// need not find "{\rtf" first, and as the text of a well-formed RTFD package.
#include "platform/RichText.h"
#include "support/FlatRtfdWriter.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Documents need fonts, which need an application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const auto direct = RichText::fromRtf(bytes);
    if ((direct != nullptr) != bytes.startsWith("{\\rtf")) {
        std::abort();
    }
    const QByteArray headed = "{\\rtf1\\ansi " + bytes;
    const auto document = RichText::fromRtf(headed);
    if (!document) {
        std::abort();
    }
    document->toPlainText();
    // The text for data is whole for any RTF, and never longer than the RTF.
    const std::optional<QString> text = RichText::plainTextFromRtf(headed);
    if (!text || text->size() > headed.size()) {
        std::abort();
    }

    RichText::fromRtfd(bytes);
    const auto packaged = RichText::fromRtfd(flatRtfd({{"TXT.rtf", headed}}));
    if (!packaged || packaged->toPlainText() != document->toPlainText()) {
        std::abort();
    }
    return 0;
}
