/*
 * Copies from a ProcessInfo, at construction, what ApplicationMatcher needs. Of the environment
 * only the listed variables are read, so a name that was not listed or not set looks up as
 * nothing.
 */
#include "platform/linux/ProcessRecord.h"

ProcessRecord::ProcessRecord(const ProcessInfo& process, const QList<QByteArray>& variables)
    : pid_(process.pid()),
      flatpakApplication_(process.flatpakApplication()),
      cgroupUnits_(process.cgroupUnits()),
      commandLine_(process.commandLine()) {
    for (const QByteArray& name : variables) {
        if (const std::optional<QString> value = process.environment(name)) {
            environment_.insert(name, *value);
        }
    }
}

std::optional<QString> ProcessRecord::environment(const QByteArray& name) const {
    const auto value = environment_.constFind(name);
    return value == environment_.cend() ? std::nullopt : std::optional<QString>(value.value());
}
