#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>

#include <limits>
#include <memory>
#include <optional>
#include <stop_token>

class QTextDocument;

// Rich text read from RTF or RTFD into a document the text views show. Each reader gives a new
// document or nothing; none throws, and any input, however broken, is read in linear time and
// bounded memory.
namespace RichText {

// How much of a document is read for display: reading ends at the first bound reached, and the
// document holds what was read up to there. The defaults are beyond what real documents reach (a
// long book has some 3 million characters in 30,000 paragraphs); hostile input (millions of
// paragraphs or differently formatted runs) stops at them. For display only: what is shown may be
// cut and broken, what is handed on as data never is (`DataBounds`).
struct DisplayBounds {
    qsizetype characters = 16 * 1024 * 1024;
    qsizetype paragraphs = 100'000;
    qsizetype runs = 250'000;  // stretches of text in one format
    // Characters without a space or tab between them: a longer stretch goes on in a new
    // paragraph, as wrapping a long line without spaces takes time that grows with its square.
    // The break never falls inside a surrogate pair, nor before a combining mark.
    qsizetype wordLength = 64 * 1024;
};

// Whether a document read for display holds only the start of its text, a bound having cut it.
bool isPart(const QTextDocument& document);

// Marks, in a block's format, a paragraph that begins where a long run without spaces was broken
// for display (`DisplayBounds::wordLength`): the break stands for nothing in the text.
constexpr int displayBreakProperty = QTextFormat::UserProperty + 0x4b53;

// How much text a conversion for data may give: it is the whole text or nothing, with no break of
// its own and no line or paragraph bound. A text is never longer than its RTF, so the default
// bounds nothing.
struct DataBounds {
    qsizetype characters = std::numeric_limits<qsizetype>::max();
};

// Nothing unless the bytes begin "{\rtf". A document cut short gives what was read up to the cut.
// Reading also ends when `stop` is requested.
std::unique_ptr<QTextDocument> fromRtf(const QByteArray& rtf);
std::unique_ptr<QTextDocument> fromRtf(const QByteArray& rtf, const DisplayBounds& bounds,
                                       std::stop_token stop = {});
// The flat (serialised) RTFD form only; its "TXT.rtf" entry is read as RTF.
std::unique_ptr<QTextDocument> fromRtfd(const QByteArray& rtfd);
std::unique_ptr<QTextDocument> fromRtfd(const QByteArray& rtfd, const DisplayBounds& bounds,
                                        std::stop_token stop = {});
// The whole text of an RTF document, for an application that reads plain text only: paragraphs
// and line breaks as newlines, pictures left out, every other character as it stands. Nothing
// unless the bytes are RTF, nor when the text is longer than `bounds` or `stop` is requested
// first: never a part passed off as the whole. Linear in the input and safe on any thread: no
// document is made.
std::optional<QString> plainTextFromRtf(const QByteArray& rtf, const DataBounds& bounds = {},
                                        std::stop_token stop = {});

}  // namespace RichText
