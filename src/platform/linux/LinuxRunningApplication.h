#pragma once

#include "platform/RunningApplication.h"
#include "platform/linux/DesktopEntries.h"

// A process as it was found: its executable and the desktop entry it was matched to.
class LinuxRunningApplication final : public RunningApplication {
public:
    LinuxRunningApplication(qint64 pid, std::optional<QString> executable, DesktopEntryPtr entry);

    std::optional<QString> localizedName() const override;
    std::optional<QUrl> executableURL() const override;
    std::optional<QUrl> bundleURL() const override;
    std::optional<QString> bundleIdentifier() const override;
    qint64 processIdentifier() const override { return pid_; }

private:
    qint64 pid_;
    std::optional<QString> executable_;
    DesktopEntryPtr entry_;
};
