#pragma once

#include <QByteArrayView>

#include <optional>

// Splits RTF bytes into groups, control words, control symbols, text runs, \'hh bytes and \bin
// data. One pass, no allocation; any byte sequence ends in `end` after a number of tokens no
// greater than the input's length.
class RtfTokenizer {
public:
    struct Token {
        enum class Kind {
            end,
            groupStart,
            groupEnd,
            controlWord,    // `word`, `hasParameter`, `parameter`
            controlSymbol,  // `symbol` ('*', '~', '\'' never: see hexByte; '\n' for \<newline>)
            text,           // `data`: bytes with no special meaning, never empty
            hexByte,        // `byte`
            binary,         // `data`: the bytes of \binN (clamped to what is left)
        };
        Kind kind = Kind::end;
        QByteArrayView word;
        bool hasParameter = false;
        int parameter = 0;
        char symbol = 0;
        unsigned char byte = 0;
        QByteArrayView data;
    };

    explicit RtfTokenizer(QByteArrayView input) : input_(input) {}

    // The value of a hex digit, -1 for any other character.
    static int hexValue(char c);

    Token next();

private:
    Token controlWord();
    // Nothing for a malformed \'hh escape, which is dropped.
    std::optional<Token> afterBackslash();

    QByteArrayView input_;
    qsizetype pos_ = 0;
};
