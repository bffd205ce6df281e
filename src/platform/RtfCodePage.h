#pragma once

#include <QByteArray>

// The Windows code pages RTF declares text in (\ansicpgN, \fcharsetN, \mac, \pc, \pca).
namespace RtfCodePage {

inline constexpr int ansi = 1252;

// The code page of a font character set (\fcharsetN); 0 when the set names none (ANSI, default,
// symbol), so the document's code page applies.
int forCharset(int charset);
// The name the text decoders know a code page by; empty for an unknown code page.
QByteArray encodingName(int codePage);

}  // namespace RtfCodePage
