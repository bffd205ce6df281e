#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <utility>

// Writes entries (name, contents) in the flat RTFD form the rich-text reader accepts, for tests
// and the fuzzer.
inline QByteArray flatRtfd(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    QByteArray out("rtfd");
    const auto u32 = [&out](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        out.append(bytes, 4);
    };
    u32(0);
    u32(quint32(entries.size()));
    for (const auto& entry : entries) {
        u32(quint32(entry.first.size()));
    }
    for (const auto& entry : entries) {
        u32(quint32(entry.second.size()));
    }
    for (const auto& entry : entries) {
        out.append(entry.first);
    }
    for (const auto& entry : entries) {
        out.append(entry.second);
    }
    return out;
}
