#include "platform/Utf8Text.h"

#include <QStringDecoder>

std::optional<QString> utf8Text(QByteArrayView bytes) {
    // Stateless: the bytes are all there is, so an unfinished sequence at the end is an error
    // rather than something kept back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}
