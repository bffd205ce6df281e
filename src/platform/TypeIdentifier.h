#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>

// A uniform type identifier ("public.file-url", "dyn.ah62d4rv4ge80c2xd"): the names the system
// gives to pasteboard types, whatever the desktop calls them.
class TypeIdentifier {
public:
    explicit TypeIdentifier(QString identifier) : identifier_(std::move(identifier)) {}

    const QString& identifier() const { return identifier_; }

    bool operator==(const TypeIdentifier&) const = default;

private:
    QString identifier_;
};

inline size_t qHash(const TypeIdentifier& type, size_t seed = 0) {
    return qHash(type.identifier(), seed);
}

// How the desktop's type names (X11 targets, MIME types) meet the system's identifiers.
namespace TypeIdentifiers {

// The base-32 alphabet of dynamic identifiers: i, j, l and o are left out.
inline constexpr char16_t dynamicIdentifierAlphabet[] = u"abcdefghkmnpqrstuvwxyz0123456789";
// What every dynamic identifier begins with.
inline constexpr char16_t dynamicIdentifierPrefix[] = u"dyn.a";

// The identifiers the system reads clips from and writes them back as.
const QString& plainText();  // "public.utf8-plain-text"
const QString& rtf();        // "public.rtf"
const QString& fileUrl();    // "public.file-url"

// The identifier a clipboard target is listed under: a declared identifier from the table
// ("UTF8_STRING" → "public.utf8-plain-text", MIME parameters compared as MIME does, so
// "text/plain;charset=UTF-8" too), the target itself when it already has the form of
// an identifier or is a legacy pasteboard name, else the dynamic identifier naming it.
// "text/uri-list" is left to the caller, which knows whether its URIs are files. A target with "?",
// ":" or "=", or one of the one-character tag abbreviations ("0"-"9", "A"-"F"), keeps its own
// name too: its dynamic identifier would not decode back to it.
QString identifierForTarget(const QString& target);
// The targets a string written under `identifier` is offered as, in order of preference: the
// text and RTF targets for plain and rich text, the identifier itself for any other (a target of
// that form is read back under the same identifier).
QStringList targetsForIdentifier(const QString& identifier);
// The dynamic identifier of an undeclared pasteboard type: "dyn.a" and the base-32 text of
// "?0=6:4=<type>".
QString dynamicIdentifierForPasteboardType(const QString& type);
// The base-32 text of `bytes` in the dynamic-identifier alphabet: five bits a character, high bits
// first, the last group padded with zero bits.
QString base32Encode(const QByteArray& bytes);
// Legacy pasteboard names and the identifiers they stand for (one table for the whole system).
const QHash<QString, QString>& legacyPasteboardTypes();

}  // namespace TypeIdentifiers
