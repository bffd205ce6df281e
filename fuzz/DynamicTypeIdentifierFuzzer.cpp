// Decodes arbitrary identifiers, and checks that every type name comes back from the dynamic
// identifier it is given.
#include "capture/DynamicTypeIdentifier.h"
#include "platform/TypeIdentifier.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Each input runs through the decoders for crashes, then two properties are checked, with
// std::abort as the failure signal: base32 with the dynamic alphabet must round-trip the bytes,
// and a generated dynamic identifier must map back to its text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Invalid UTF-8 becomes replacement characters here, so `text` can differ from `bytes`.
    const QString text = QString::fromUtf8(bytes);

    decodeDynamicTypeIdentifier(text);
    decodeDynamicTypeIdentifier(QStringLiteral("dyn.a") + text);
    legacyTypeName(text);

    const auto decoded = base32Decode(TypeIdentifiers::base32Encode(bytes),
                                      TypeIdentifiers::dynamicIdentifierAlphabet);
    if (decoded != bytes) {
        std::abort();
    }

    const QString identifier = TypeIdentifiers::identifierForTarget(text);
    // Only a target that was rewritten into a "dyn." identifier is checked; an unchanged result
    // has nothing to map back.
    const bool named = identifier != text && identifier.startsWith(QLatin1String("dyn."));
    if (named && legacyTypeName(identifier) != text) {
        std::abort();
    }
    return 0;
}
