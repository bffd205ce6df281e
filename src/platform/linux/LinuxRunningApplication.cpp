/*
 * Answers RunningApplication queries from the pid, executable path and matched desktop entry fixed
 * at construction; the answers drawn from the entry are absent when no entry was matched.
 */
#include "platform/linux/LinuxRunningApplication.h"

namespace {

// Turns an empty string into no value, so an entry without a name or id reports none rather than
// an empty string.
std::optional<QString> unlessEmpty(const QString& value) {
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

}  // namespace

LinuxRunningApplication::LinuxRunningApplication(qint64 pid, std::optional<QString> executable,
                                                 DesktopEntryPtr entry)
    : pid_(pid), executable_(std::move(executable)), entry_(std::move(entry)) {}

std::optional<QString> LinuxRunningApplication::localizedName() const {
    return entry_ ? unlessEmpty(entry_->name) : std::nullopt;
}

std::optional<QUrl> LinuxRunningApplication::executableURL() const {
    return executable_ ? std::optional<QUrl>(QUrl::fromLocalFile(*executable_)) : std::nullopt;
}

std::optional<QUrl> LinuxRunningApplication::bundleURL() const {
    if (!entry_ || entry_->fileName.isEmpty()) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(entry_->fileName);
}

std::optional<QString> LinuxRunningApplication::bundleIdentifier() const {
    return entry_ ? unlessEmpty(entry_->id) : std::nullopt;
}
