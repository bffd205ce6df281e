/*
 * Splits RTF bytes into tokens one call at a time: each `next()` resumes at `pos_` and returns a
 * single token, with text and binary data as views sliced from the input, so the input must
 * outlive every token. A backslash goes to `afterBackslash`, which picks a control word, a `\'hh`
 * byte or a control symbol. `controlWord` reads the letters, an optional signed parameter and one
 * delimiting space, and turns `\binN` into a binary token holding the next N bytes.
 */
#include "platform/RtfTokenizer.h"

#include <algorithm>
#include <limits>

namespace {

using Token = RtfTokenizer::Token;
using Kind = Token::Kind;

Token token(Kind kind) {
    Token made;
    made.kind = kind;
    return made;
}

Token bytesToken(Kind kind, QByteArrayView data) {
    Token made = token(kind);
    made.data = data;
    return made;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

int RtfTokenizer::hexValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

RtfTokenizer::Token RtfTokenizer::next() {
    const qsizetype size = input_.size();
    while (pos_ < size) {
        const char c = input_[pos_];
        switch (c) {
            case '{':
                ++pos_;
                return token(Kind::groupStart);
            case '}':
                ++pos_;
                return token(Kind::groupEnd);
            case '\\':
                ++pos_;
                // A malformed `\'` escape gives no token, so the loop scans on from just past the
                // digits it took.
                if (auto escaped = afterBackslash()) {
                    return *escaped;
                }
                continue;
            case '\r':
            case '\n':
                ++pos_;  // line ends carry no meaning in RTF
                continue;
            default:
                break;
        }
        // The run cannot be empty, since `c` is none of the bytes that end it.
        const qsizetype start = pos_;
        while (pos_ < size) {
            const char t = input_[pos_];
            if (t == '{' || t == '}' || t == '\\' || t == '\r' || t == '\n') {
                break;
            }
            ++pos_;
        }
        return bytesToken(Kind::text, input_.sliced(start, pos_ - start));
    }
    return token(Kind::end);
}

std::optional<RtfTokenizer::Token> RtfTokenizer::afterBackslash() {
    const qsizetype size = input_.size();
    if (pos_ >= size) {
        // A backslash at the very end gives `end`; `pos_` is already at the size, so later calls
        // also return `end`.
        return token(Kind::end);
    }
    const char c = input_[pos_];
    if (isLetter(c)) {
        return controlWord();
    }
    ++pos_;
    if (c == '\'') {
        // Two hex digits; a malformed escape is dropped along with the digits it has.
        int value = 0;
        for (int i = 0; i < 2; ++i) {
            const int digit = pos_ < size ? hexValue(input_[pos_]) : -1;
            // A bad or missing digit drops the escape; the digits read before it stay consumed but
            // the bad byte does not, so `\'4z` leaves `z` as text.
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + digit;
            ++pos_;
        }
        Token hex = token(Kind::hexByte);
        hex.byte = static_cast<unsigned char>(value);
        return hex;
    }
    Token symbol = token(Kind::controlSymbol);
    symbol.symbol = c == '\r' ? '\n' : c;
    return symbol;
}

RtfTokenizer::Token RtfTokenizer::controlWord() {
    const qsizetype size = input_.size();
    const qsizetype start = pos_;
    while (pos_ < size && isLetter(input_[pos_])) {
        ++pos_;
    }
    Token word = token(Kind::controlWord);
    word.word = input_.sliced(start, pos_ - start);

    // A minus counts only before a digit: in `\li-x` the word `li` has no parameter and `-x` stays
    // as text.
    const bool negative = pos_ + 1 < size && input_[pos_] == '-' && isDigit(input_[pos_ + 1]);
    if (negative) {
        ++pos_;
    }
    if (pos_ < size && isDigit(input_[pos_])) {
        // Every digit belongs to the word; the value saturates instead of overflowing.
        constexpr qint64 limit = std::numeric_limits<int>::max();
        qint64 value = 0;
        while (pos_ < size && isDigit(input_[pos_])) {
            // The cap is one above INT_MAX so that negation still fits an int: `-99999999999`
            // stops at 2147483648 and becomes INT_MIN, while a positive value drops to INT_MAX.
            value = std::min(limit + 1, value * 10 + (input_[pos_] - '0'));
            ++pos_;
        }
        value = negative ? -value : std::min(value, limit);
        word.hasParameter = true;
        word.parameter = static_cast<int>(value);
    }
    if (pos_ < size && input_[pos_] == ' ') {
        ++pos_;  // the delimiting space is part of the control word
    }
    if (word.word == "bin" && word.hasParameter) {
        // The count is kept within the bytes left, and a negative parameter becomes 0: `\bin5`
        // with 3 bytes remaining yields those 3.
        const qsizetype count = std::clamp<qsizetype>(word.parameter, 0, size - pos_);
        word = bytesToken(Kind::binary, input_.sliced(pos_, count));
        pos_ += count;
    }
    return word;
}
