#pragma once

#include <QByteArray>

// An RTF document of about `size` bytes as editors write it: fonts, colours, formatting runs,
// escapes, links.
inline QByteArray makeSampleRtf(qsizetype size) {
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern "
        "Courier New;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n";
    for (int paragraph = 0; rtf.size() < size; ++paragraph) {
        rtf += "\\pard\\ql\\f0\\fs24 Paragraph " + QByteArray::number(paragraph) +
               " with {\\b bold}, {\\i italic}, {\\ul\\cf1 red underlined} and {\\f1\\fs20 code} "
               "text; Caf\\'e9 \\u8364? \\u26085? {\\field{\\*\\fldinst{HYPERLINK "
               "\"https://example.com/\"}}{\\fldrslt a link}}.\\par\n";
    }
    return rtf + "}";
}
