/*
 * Finds one named entry's bytes in a flat archive: a 12-byte header with the tag and a
 * little-endian count at offset 8, then every name length, every data length, every name, then
 * every piece of data.
 */
#include "platform/FlatRtfd.h"

#include <QtEndian>

namespace FlatRtfd {

std::optional<QByteArray> entry(QByteArrayView archive, QByteArrayView name) {
    constexpr qint64 headerSize = 12;
    const qint64 size = archive.size();
    if (size < headerSize || !archive.startsWith("rtfd")) {
        return std::nullopt;
    }
    const auto u32 = [&](qint64 offset) -> qint64 {
        return qFromLittleEndian<quint32>(archive.data() + offset);
    };
    const qint64 count = u32(8);
    // Each entry needs two 4-byte lengths, so a count those tables could not fit in is refused
    // before any table is read; for example, 100 bytes allow at most 11 entries.
    if (count > (size - headerSize) / 8) {
        return std::nullopt;
    }
    const qint64 nameLengths = headerSize;
    const qint64 dataLengths = nameLengths + 4 * count;
    qint64 offset = dataLengths + 4 * count;

    // Every length is checked against what is left before any is used, so the sums stay small.
    qint64 namesEnd = offset;
    for (qint64 i = 0; i < count; ++i) {
        namesEnd += u32(nameLengths + 4 * i);
        if (namesEnd > size) {
            return std::nullopt;
        }
    }
    qint64 dataOffset = namesEnd;
    std::optional<QByteArray> found;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 nameLength = u32(nameLengths + 4 * i);
        const qint64 dataLength = u32(dataLengths + 4 * i);
        if (dataOffset + dataLength > size) {
            return std::nullopt;
        }
        // The first entry with the name wins, but later entries are still checked against the
        // size, so a truncated archive gives nullopt.
        if (!found && archive.sliced(offset, nameLength) == name) {
            found = archive.sliced(dataOffset, dataLength).toByteArray();
        }
        offset += nameLength;
        dataOffset += dataLength;
    }
    return found;
}

}  // namespace FlatRtfd
