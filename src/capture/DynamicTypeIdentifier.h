#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// Dynamic type identifiers ("dyn.a" and base-32 text) name pasteboard types that have no declared
// identifier; their text is a list of tags, "name=value" parts separated by ":".

// The tags of a dynamic identifier, with abbreviated names and values spelt out; empty when
// `identifier` does not begin "dyn.a" or its text cannot be decoded.
QHash<QString, QString> decodeDynamicTypeIdentifier(QStringView identifier);

// The bytes `text` encodes, five bits a character, high bits first, each character standing for
// its position in `alphabet`. None, after one line on standard output, for a character outside
// the alphabet or pending bits that are not all zero.
std::optional<QByteArray> base32Decode(QStringView text, QStringView alphabet);

// The legacy pasteboard name a dynamic identifier stands for (its "com.apple.nspboard-type" tag).
std::optional<QString> legacyTypeName(const QString& type);

// The sixteen one-character abbreviations of tag names and values, and what they stand for.
const QHash<QString, QString>& dynamicTypeKeyTable();
