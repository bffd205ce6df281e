/*
 * Maps the desktop's clipboard target names to uniform type identifiers and back.
 * identifierForTarget looks in a fixed table first, after putting MIME parameters into one
 * spelling. Failing that, it keeps names that already look like identifiers, legacy names and
 * names that would not decode back, and builds a dynamic identifier for the rest by base-32
 * encoding a tag string. targetsForIdentifier goes the other way and expands only the two text
 * identifiers. The tables and constants are made once, on first use, in function-local statics
 * held in Immortal.
 */
#include "platform/TypeIdentifier.h"

#include "platform/Immortal.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>

namespace TypeIdentifiers {

// Each constant is made on its first call and returned by reference, so callers can keep the
// reference.
const QString& plainText() {
    static const Immortal<QString> identifier(QStringLiteral("public.utf8-plain-text"));
    return *identifier;
}

const QString& rtf() {
    static const Immortal<QString> identifier(QStringLiteral("public.rtf"));
    return *identifier;
}

const QString& fileUrl() {
    static const Immortal<QString> identifier(QStringLiteral("public.file-url"));
    return *identifier;
}

namespace {

// The X11 targets and MIME types that have a declared identifier.
const QHash<QString, QString>& declaredIdentifiers() {
    // Keys are compared as exact strings, so keys that carry parameters are written as
    // tableSpelling produces them: lower case, with no blanks.
    static const Immortal<QHash<QString, QString>> table(QHash<QString, QString>{
        {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("public.utf8-plain-text")},
        {QStringLiteral("UTF8_STRING"), QStringLiteral("public.utf8-plain-text")},
        {QStringLiteral("text/plain"), QStringLiteral("public.utf8-plain-text")},
        {QStringLiteral("text/rtf"), QStringLiteral("public.rtf")},
        {QStringLiteral("application/rtf"), QStringLiteral("public.rtf")},
        {QStringLiteral("text/richtext"), QStringLiteral("public.rtf")},
        {QStringLiteral("text/html"), QStringLiteral("public.html")},
        {QStringLiteral("image/png"), QStringLiteral("public.png")},
        {QStringLiteral("image/jpeg"), QStringLiteral("public.jpeg")},
        {QStringLiteral("image/tiff"), QStringLiteral("public.tiff")},
        {QStringLiteral("image/gif"), QStringLiteral("com.compuserve.gif")},
        {QStringLiteral("application/pdf"), QStringLiteral("com.adobe.pdf")},
    });
    return *table;
}

// A MIME type with parameters in the spelling of the table above. MIME matches parameter names
// and the charset's value whatever their case, and allows blanks around the separators and
// quotes around a value: "text/plain; Charset=\"UTF-8\"" → "text/plain;charset=utf-8". The
// type itself is left as written.
QString tableSpelling(const QString& target) {
    // The first part is the type and each later part is one parameter; a part without '=' is only
    // trimmed.
    const QStringList parts = target.split(u';');
    QStringList spelt{parts.front().trimmed()};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype equals = parts[i].indexOf(u'=');
        if (equals < 0) {
            spelt.append(parts[i].trimmed());
            continue;
        }
        const QString name = parts[i].left(equals).trimmed().toLower();
        QString value = parts[i].mid(equals + 1).trimmed();
        // Only a pair of quotes around the whole value is removed; a lone quote character stays,
        // because the size must be at least two.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
            value = value.mid(1, value.size() - 2);
        }
        // Only the charset value is lowered; other parameter values keep their case.
        spelt.append(name + u'=' + (name == QLatin1String("charset") ? value.toLower() : value));
    }
    return spelt.join(u';');
}

bool isAsciiLetterOrDigit(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Letters, digits, "." and "-", with at least one dot ("org.nspasteboard.source").
bool hasIdentifierForm(const QString& name) {
    // Only ASCII letters and digits count, so a name with an accented letter fails; so does a
    // dotless one such as "STRING".
    return name.contains(u'.') && std::all_of(name.begin(), name.end(), [](QChar c) {
               return isAsciiLetterOrDigit(c) || c == u'.' || c == u'-';
           });
}

bool isLegacyName(const QString& name) {
    // Names with the CorePasteboardFlavorType prefix count as legacy although the table does not
    // list them.
    return legacyPasteboardTypes().contains(name) ||
           name.startsWith(QLatin1String("CorePasteboardFlavorType"));
}

// The decoder drops "?", splits its text at ":" and "=", and spells out the one-character
// abbreviations "0"-"9" and "A"-"F", so such a name would not come back from its dynamic
// identifier as it was.
bool survivesDynamicIdentifier(const QString& name) {
    // Only a single character counts as an abbreviation: "A" keeps its own name, "AB" does not.
    const bool abbreviation = name.size() == 1 && ((name[0] >= u'0' && name[0] <= u'9') ||
                                                   (name[0] >= u'A' && name[0] <= u'F'));
    return !abbreviation && !name.contains(u'?') && !name.contains(u':') && !name.contains(u'=');
}

}  // namespace

QString base32Encode(const QByteArray& bytes) {
    const QStringView alphabet(dynamicIdentifierAlphabet);
    QString text;
    // (8n + 4) / 5 is exactly the number of characters written; one byte gives (8 + 4) / 5 = 2.
    text.reserve((bytes.size() * 8 + 4) / 5);
    unsigned accumulator = 0;
    int pendingBits = 0;
    for (const char byte : bytes) {
        // At most 4 bits are pending before a byte is added, so the accumulator never holds more
        // than 12 bits.
        accumulator = (accumulator << 8) | static_cast<unsigned char>(byte);
        pendingBits += 8;
        while (pendingBits >= 5) {
            pendingBits -= 5;
            // The top five pending bits become one character.
            text.append(alphabet[(accumulator >> pendingBits) & 31u]);
        }
        // Bits already written are cleared so that the next shift by 8 keeps only bits still
        // pending.
        accumulator &= (1u << pendingBits) - 1u;
    }
    // Example: one byte writes its top five bits, leaves three, and these, shifted left by two
    // with zero bits below, make the second character.
    if (pendingBits > 0) {
        text.append(alphabet[(accumulator << (5 - pendingBits)) & 31u]);
    }
    return text;
}

QString identifierForTarget(const QString& target) {
    // The normalised spelling is used only when the target has parameters; a target without ';'
    // must match a key exactly, case included.
    const auto declared =
        declaredIdentifiers().constFind(target.contains(u';') ? tableSpelling(target) : target);
    if (declared != declaredIdentifiers().constEnd()) {
        return *declared;
    }
    // "org.nspasteboard.source" and a lone "A" come back unchanged; so does any key of the legacy
    // table.
    if (hasIdentifierForm(target) || isLegacyName(target) || !survivesDynamicIdentifier(target)) {
        return target;
    }
    // Example: "STRING" has no dot, is not legacy and would decode back, so it becomes "dyn.a"
    // plus the base-32 text of the tag bytes followed by "STRING".
    return dynamicIdentifierForPasteboardType(target);
}

QStringList targetsForIdentifier(const QString& identifier) {
    // Only the two text identifiers expand to several targets, most preferred first; any other
    // identifier, declared or dynamic, is offered under its own name.
    if (identifier == QLatin1String("public.rtf")) {
        return {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
    }
    if (identifier == QLatin1String("public.utf8-plain-text")) {
        return {QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"),
                QStringLiteral("text/plain")};
    }
    return {identifier};
}

QString dynamicIdentifierForPasteboardType(const QString& type) {
    // Conforms to public.data ("0=6") and names the pasteboard type ("4=").
    const QByteArray tags = QByteArrayLiteral("?0=6:4=") + type.toUtf8();
    return QString::fromUtf16(dynamicIdentifierPrefix) + base32Encode(tags);
}

const QHash<QString, QString>& legacyPasteboardTypes() {
    // isLegacyName looks up these keys exactly; the values are the identifiers those names stand
    // for.
    static const Immortal<QHash<QString, QString>> table(QHash<QString, QString>{
        {QStringLiteral("NSStringPboardType"), QStringLiteral("public.utf8-plain-text")},
        {QStringLiteral("NSFilenamesPboardType"), QStringLiteral("public.file-url")},
        {QStringLiteral("NeXT TIFF v4.0 pasteboard type"), QStringLiteral("public.tiff")},
        {QStringLiteral("NeXT Rich Text Format v1.0 pasteboard type"),
         QStringLiteral("public.rtf")},
        {QStringLiteral("NeXT RTFD pasteboard type"), QStringLiteral("com.apple.flat-rtfd")},
        {QStringLiteral("Apple HTML pasteboard type"), QStringLiteral("public.html")},
        {QStringLiteral("Apple Web Archive pasteboard type"),
         QStringLiteral("com.apple.webarchive")},
        {QStringLiteral("Apple URL pasteboard type"), QStringLiteral("public.url")},
        {QStringLiteral("Apple PDF pasteboard type"), QStringLiteral("com.adobe.pdf")},
        {QStringLiteral("Apple PNG pasteboard type"), QStringLiteral("public.png")},
        {QStringLiteral("NSColor pasteboard type"),
         QStringLiteral("com.apple.cocoa.pasteboard.color")},
        {QStringLiteral("iOS rich content paste pasteboard type"),
         QStringLiteral("com.apple.uikit.attributedstring")},
    });
    return *table;
}

}  // namespace TypeIdentifiers
