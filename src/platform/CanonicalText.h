#pragma once

#include <QString>
#include <QStringView>

// Text in one canonical form, composed (Unicode NFC), so that canonically equivalent strings
// ("é" typed as one character, or as "e" and a combining accent) are equal code unit for code
// unit. Linear time whatever the input.
namespace CanonicalText {

// True only for text that is certainly composed already, found in one fast pass: Latin-1 text
// (ASCII included). False says nothing.
bool isTriviallyComposed(QStringView text);

// The composed form of `text`; `text` itself, shared and not copied, when it is composed already.
QString composed(const QString& text);

}  // namespace CanonicalText
