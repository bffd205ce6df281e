#include "platform/RichText.h"

#include "platform/FlatRtfd.h"
#include "platform/RtfReader.h"

#include <QTextDocument>

namespace RichText {

std::unique_ptr<QTextDocument> fromRtf(const QByteArray& rtf) {
    return fromRtf(rtf, Bounds{});
}

std::unique_ptr<QTextDocument> fromRtf(const QByteArray& rtf, const Bounds& bounds,
                                       std::stop_token stop) {
    if (!rtf.startsWith("{\\rtf")) {
        return nullptr;
    }
    return RtfReader(rtf, bounds, std::move(stop)).read();
}

std::optional<QString> plainTextFromRtf(const QByteArray& rtf) {
    const std::unique_ptr<QTextDocument> document = fromRtf(rtf);
    if (!document) {
        return std::nullopt;
    }
    QString text = document->toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

std::unique_ptr<QTextDocument> fromRtfd(const QByteArray& rtfd) {
    return fromRtfd(rtfd, Bounds{});
}

std::unique_ptr<QTextDocument> fromRtfd(const QByteArray& rtfd, const Bounds& bounds,
                                        std::stop_token stop) {
    const std::optional<QByteArray> text = FlatRtfd::entry(rtfd, "TXT.rtf");
    return text ? fromRtf(*text, bounds, std::move(stop)) : nullptr;
}

}  // namespace RichText
