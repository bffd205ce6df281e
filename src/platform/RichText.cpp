/*
 * Checks the form of the input before any reading starts. RTF must begin "{\rtf". RTFD must hold a
 * "TXT.rtf" entry, whose bytes are then read as RTF. Display readers hand back RtfReader's
 * document, or null when the input is rejected. The plain-text reader hands back an optional
 * string.
 */
#include "platform/RichText.h"

#include "platform/FlatRtfd.h"
#include "platform/RtfReader.h"

#include <QTextDocument>

namespace RichText {

bool isPart(const QTextDocument& document) {
    // The property is set by RtfReader::read only when a bound made the reader full.
    return document.property(RtfReader::partProperty).toBool();
}

std::unique_ptr<QTextDocument> fromRtf(const QByteArray& rtf) {
    // Default display bounds and a stop token that is never requested.
    return fromRtf(rtf, DisplayBounds{});
}

std::unique_ptr<QTextDocument> fromRtf(const QByteArray& rtf, const DisplayBounds& bounds,
                                       std::stop_token stop) {
    if (!rtf.startsWith("{\\rtf")) {
        return nullptr;
    }
    return RtfReader(rtf, bounds, std::move(stop)).read();
}

std::optional<QString> plainTextFromRtf(const QByteArray& rtf, const DataBounds& bounds,
                                        std::stop_token stop) {
    if (!rtf.startsWith("{\\rtf")) {
        return std::nullopt;
    }
    return RtfReader(rtf, bounds, std::move(stop)).readText();
}

std::unique_ptr<QTextDocument> fromRtfd(const QByteArray& rtfd) {
    return fromRtfd(rtfd, DisplayBounds{});
}

std::unique_ptr<QTextDocument> fromRtfd(const QByteArray& rtfd, const DisplayBounds& bounds,
                                        std::stop_token stop) {
    // A malformed archive, or one with no text entry, gives null without the RTF reader ever
    // running.
    const std::optional<QByteArray> text = FlatRtfd::entry(rtfd, "TXT.rtf");
    return text ? fromRtf(*text, bounds, std::move(stop)) : nullptr;
}

}  // namespace RichText
