#pragma once

#include "platform/linux/ProcessInfo.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What ApplicationMatcher reads of a process, read from /proc at once: it outlives the process,
// and can be matched later on another thread, with no file access.
class ProcessRecord {
public:
    ProcessRecord() = default;
    // Reads `process` now; of its environment, only `variables`.
    ProcessRecord(const ProcessInfo& process, const QList<QByteArray>& variables);

    qint64 pid() const { return pid_; }
    const std::optional<QString>& flatpakApplication() const { return flatpakApplication_; }
    std::optional<QString> environment(const QByteArray& name) const;
    const QStringList& cgroupUnits() const { return cgroupUnits_; }
    const QStringList& commandLine() const { return commandLine_; }

private:
    qint64 pid_ = 0;
    std::optional<QString> flatpakApplication_;
    QHash<QByteArray, QString> environment_;
    QStringList cgroupUnits_;
    QStringList commandLine_;
};
