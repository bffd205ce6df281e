/*
 * Checks that utf8Text decodes only well-formed UTF-8. It must reject truncated, overlong,
 * surrogate and out-of-range sequences and lone continuation bytes, while keeping NUL characters
 * and a leading byte-order mark.
 */
#include "platform/Utf8Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Text, OnlyValidUtf8IsText) {
    const struct {
        QByteArray bytes;
        // Optional, so that empty input, which is valid and gives an empty string, is told apart
        // from rejected input.
        std::optional<QString> text;
    } cases[] = {
        {"", QString("")},
        {"plain", QString("plain")},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80", QString("caf\u00e9 ") + QString::fromUcs4(U"\U0001F600")},
        {QByteArray("a\0b", 3), QString(QChar('a')) + QChar(0) + QChar('b')},
        {"\xef\xbb\xbftext", QChar(0xfeff) + QString("text")},  // a byte-order mark is kept
        {"\xff", std::nullopt},
        {"ab\xc3", std::nullopt},            // cut off at the end
        {"\xc0\xaf", std::nullopt},          // overlong
        {"\xe0\x80\xaf", std::nullopt},      // overlong
        {"\xed\xa0\x80", std::nullopt},      // surrogate
        {"\xf4\x90\x80\x80", std::nullopt},  // beyond U+10FFFF
        {"\x80 lone continuation", std::nullopt},
    };
    for (const auto& [bytes, text] : cases) {
        // The bytes are printed as hex because the invalid ones would not show.
        EXPECT_EQ(utf8Text(bytes), text) << bytes.toHex().constData();
    }
}

}  // namespace
