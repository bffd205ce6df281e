// Reads arbitrary bytes as RTF and as flat RTFD; any input must end in a document or nothing,
// without a crash, a leak or a hang. The input is also read behind an RTF header, so the fuzzer
// need not find "{\rtf" first, and as the text of a well-formed RTFD package.
#include "platform/RichText.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QByteArray flatRtfd(const QByteArray& text) {
    QByteArray archive("rtfd");
    const auto u32 = [&archive](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        archive.append(bytes, 4);
    };
    u32(0);
    u32(1);
    u32(7);
    u32(static_cast<quint32>(text.size()));
    archive.append("TXT.rtf");
    archive.append(text);
    return archive;
}

}  // namespace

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

    RichText::fromRtfd(bytes);
    const auto packaged = RichText::fromRtfd(flatRtfd(headed));
    if (!packaged || packaged->toPlainText() != document->toPlainText()) {
        std::abort();
    }
    return 0;
}
