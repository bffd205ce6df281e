#include "platform/CanonicalText.h"

#include <unicode/unorm2.h>

#include <algorithm>
#include <limits>

namespace CanonicalText {

bool isTriviallyComposed(QStringView text) {
    // Latin-1 has no decompositions and no combining marks. Whole blocks of or-ed code units,
    // which the compiler turns into vector instructions: titles can be 30 MB.
    constexpr qsizetype block = 4096;
    const auto* const units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype whole = text.size() - text.size() % block;
    for (qsizetype start = 0; start < whole; start += block) {
        unsigned bits = 0;
        for (qsizetype i = 0; i < block; ++i) {
            bits |= units[start + i];
        }
        if (bits > 0xff) {
            return false;
        }
    }
    unsigned bits = 0;
    for (qsizetype i = whole; i < text.size(); ++i) {
        bits |= units[i];
    }
    return bits <= 0xff;
}

QString composed(const QString& text) {
    if (isTriviallyComposed(text)) {
        return text;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* const nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status) || text.size() > std::numeric_limits<int32_t>::max() / 2) {
        return text;
    }
    const auto* const units = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    // The composed prefix stays as it is; only the rest is normalised.
    const int32_t settled = unorm2_spanQuickCheckYes(nfc, units, length, &status);
    if (U_FAILURE(status) || settled == length) {
        return text;
    }
    // Composed text is rarely longer than its source; when it is, ICU says how long it is.
    QString result;
    int32_t written = length + 16;
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        result.resize(written);
        auto* const out = reinterpret_cast<UChar*>(result.data());
        std::copy(units, units + settled, out);
        written = unorm2_normalizeSecondAndAppend(nfc, out, settled, int32_t(result.size()),
                                                  units + settled, length - settled, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            break;
        }
    }
    if (U_FAILURE(status)) {
        return text;
    }
    result.truncate(written);
    // Marks that compose with nothing come back as they were: keep the one copy.
    return result == text ? text : result;
}

}  // namespace CanonicalText
