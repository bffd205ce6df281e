#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

// A field of /proc/self/status in MB ("VmRSS", "VmHWM", "RssAnon", "RssFile", "RssShmem").
inline double statusMegabytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() / 1024;
        }
    }
    return 0;
}
