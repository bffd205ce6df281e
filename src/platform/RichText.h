#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QTextDocument;

// Rich text read from RTF or RTFD into a document the text views show. Each reader gives a new
// document or nothing; none throws, and any input, however broken, is read in linear time and
// bounded memory.
namespace RichText {

// Nothing unless the bytes begin "{\rtf". A document cut short gives what was read up to the cut.
std::unique_ptr<QTextDocument> fromRtf(const QByteArray& rtf);
// The flat (serialised) RTFD form only; its "TXT.rtf" entry is read as RTF.
std::unique_ptr<QTextDocument> fromRtfd(const QByteArray& rtfd);
// The text of an RTF document, for an application that reads plain text only: paragraphs and
// line breaks as newlines, pictures left out. Nothing unless the bytes are RTF. Safe on any
// thread: the document is read, never laid out or drawn.
std::optional<QString> plainTextFromRtf(const QByteArray& rtf);

}  // namespace RichText
