#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

class QTextDocument;

// Rich text read from RTF or RTFD into a document the text views show. Each reader gives a new
// document or nothing; none throws, and any input, however broken, is read in linear time and
// bounded memory.
namespace RichText {

// How much of a document is read: reading ends at the first bound reached, and the document
// holds what was read up to there. The defaults are beyond what real documents reach (a long
// book has some 3 million characters in 30,000 paragraphs); hostile input (millions of
// paragraphs or differently formatted runs) stops at them.
struct Bounds {
    qsizetype characters = 16 * 1024 * 1024;
    qsizetype paragraphs = 100'000;
    qsizetype runs = 250'000;  // stretches of text in one format
    // Characters without a space or tab between them: a longer stretch goes on in a new
    // paragraph, as wrapping a long line without spaces takes time that grows with its square.
    qsizetype wordLength = 64 * 1024;
};

// Nothing unless the bytes begin "{\rtf". A document cut short gives what was read up to the cut.
// Reading also ends when `stop` is requested.
std::unique_ptr<QTextDocument> fromRtf(const QByteArray& rtf);
std::unique_ptr<QTextDocument> fromRtf(const QByteArray& rtf, const Bounds& bounds,
                                       std::stop_token stop = {});
// The flat (serialised) RTFD form only; its "TXT.rtf" entry is read as RTF.
std::unique_ptr<QTextDocument> fromRtfd(const QByteArray& rtfd);
std::unique_ptr<QTextDocument> fromRtfd(const QByteArray& rtfd, const Bounds& bounds,
                                        std::stop_token stop = {});
// The text of an RTF document, for an application that reads plain text only: paragraphs and
// line breaks as newlines, pictures left out. Nothing unless the bytes are RTF. Safe on any
// thread: the document is read, never laid out or drawn.
std::optional<QString> plainTextFromRtf(const QByteArray& rtf);

}  // namespace RichText
