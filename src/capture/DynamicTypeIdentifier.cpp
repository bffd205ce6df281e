/*
 * Decodes dynamic type identifiers: the text after the prefix is read as base-32 into bytes, the
 * bytes as UTF-8, and the text is split into name=value tags whose one-character abbreviations are
 * spelt out through the key table. legacyTypeName is built on the tag decoder and picks out the
 * one tag that carries a legacy pasteboard name. base32Decode reports its reason for failing on
 * standard output before it returns none.
 */
#include "capture/DynamicTypeIdentifier.h"

#include "platform/TypeIdentifier.h"
#include "platform/Utf8Text.h"

#include <cstdio>

namespace {

// Shared by the key table's entry for "4" and by legacyTypeName, so the abbreviation and the
// lookup name the same tag.
const QString& legacyNameTag() {
    static const QString tag = QStringLiteral("com.apple.nspboard-type");
    return tag;
}

// The decoder's only report: one line on standard output, written at once.
void printLine(const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    // Flushed at once so the line is not held in the stdio buffer when standard output is a pipe
    // or a file.
    std::fflush(stdout);
}

QString expandAbbreviation(const QString& text) {
    // Text that is not a key, including anything longer than one character, comes back unchanged.
    return dynamicTypeKeyTable().value(text, text);
}

}  // namespace

const QHash<QString, QString>& dynamicTypeKeyTable() {
    static const QHash<QString, QString> table{
        {QStringLiteral("0"), QStringLiteral("UTTypeConformsTo")},
        {QStringLiteral("1"), QStringLiteral("public.filename-extension")},
        {QStringLiteral("2"), QStringLiteral("com.apple.ostype")},
        {QStringLiteral("3"), QStringLiteral("public.mime-type")},
        {QStringLiteral("4"), legacyNameTag()},
        {QStringLiteral("5"), QStringLiteral("public.url-scheme")},
        {QStringLiteral("6"), QStringLiteral("public.data")},
        {QStringLiteral("7"), QStringLiteral("public.text")},
        {QStringLiteral("8"), QStringLiteral("public.plain-text")},
        {QStringLiteral("9"), QStringLiteral("public.utf16-plain-text")},
        {QStringLiteral("A"), QStringLiteral("com.apple.traditional-mac-plain-text")},
        {QStringLiteral("B"), QStringLiteral("public.image")},
        {QStringLiteral("C"), QStringLiteral("public.video")},
        {QStringLiteral("D"), QStringLiteral("public.audio")},
        {QStringLiteral("E"), QStringLiteral("public.directory")},
        {QStringLiteral("F"), QStringLiteral("public.folder")},
    };
    return table;
}

std::optional<QByteArray> base32Decode(QStringView text, QStringView alphabet) {
    QHash<char32_t, quint64> positions;
    const QList<uint> alphabetCharacters = alphabet.toUcs4();
    // When the alphabet repeats a character, the later insert replaces the earlier one, so that
    // character stands for its last position.
    for (qsizetype i = 0; i < alphabetCharacters.size(); ++i) {
        positions.insert(alphabetCharacters[i], static_cast<quint64>(i));
    }

    QByteArray bytes;
    quint64 accumulator = 0;
    int pendingBits = 0;
    for (const uint character : text.toUcs4()) {
        const auto position = positions.constFind(character);
        if (position == positions.constEnd()) {
            const char32_t c = character;
            printLine(QStringLiteral("Found character not in alphabet: ") +
                      QString::fromUcs4(&c, 1));
            return std::nullopt;
        }
        // Worked example: the first character leaves 5 pending bits; the second brings 10, so one
        // byte is taken from the top 8 and 2 bits stay pending. Eight characters make 40 bits,
        // which is five bytes with none pending.
        accumulator = (accumulator << 5) + *position;
        if (pendingBits + 5 >= 8) {
            pendingBits = pendingBits + 5 - 8;
            // Only an alphabet longer than 32 characters could carry bits above the byte.
            bytes.append(static_cast<char>((accumulator >> pendingBits) & 0xffu));
            // Keeps only the bits not yet written, so between characters the accumulator holds
            // fewer than 8 bits.
            accumulator &= (quint64{1} << pendingBits) - 1;
        } else {
            pendingBits += 5;
        }
    }
    // A text whose length leaves non-zero pending bits fails; an empty text yields an empty array,
    // not none.
    if (accumulator != 0) {
        printLine(QString::number(pendingBits) + QStringLiteral(" leftover bits: ") +
                  QString::number(accumulator));
        return std::nullopt;
    }
    return bytes;
}

QHash<QString, QString> decodeDynamicTypeIdentifier(QStringView identifier) {
    const QStringView prefix(TypeIdentifiers::dynamicIdentifierPrefix);
    if (!identifier.startsWith(prefix)) {
        return {};
    }
    const auto bytes =
        base32Decode(identifier.mid(prefix.size()), TypeIdentifiers::dynamicIdentifierAlphabet);
    if (!bytes) {
        return {};
    }
    // A leading byte-order mark is kept: it is part of the first tag's name.
    auto text = utf8Text(*bytes);
    if (!text) {
        return {};
    }
    // Removed throughout the text, so a '?' never reaches a tag name or value.
    text->remove(u'?');

    QHash<QString, QString> tags;
    for (const QString& part : text->split(u':')) {
        const QStringList pieces = part.split(u'=');
        // A part without '=' is skipped, and pieces after the second are ignored, so "a=b=c" gives
        // tag a the value b. A repeated name keeps its last value.
        if (pieces.size() < 2) {
            continue;
        }
        tags.insert(expandAbbreviation(pieces[0]), expandAbbreviation(pieces[1]));
    }
    return tags;
}

std::optional<QString> legacyTypeName(const QString& type) {
    // This cheap prefix test avoids decoding; the decoder checks the full prefix again.
    if (!type.startsWith(QLatin1String("dyn."))) {
        return std::nullopt;
    }
    const auto tags = decodeDynamicTypeIdentifier(type);
    const auto name = tags.constFind(legacyNameTag());
    if (name == tags.constEnd()) {
        return std::nullopt;
    }
    return *name;
}
