#pragma once

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// A running process as an application: on Linux its desktop entry stands for the bundle.
class RunningApplication {
public:
    virtual ~RunningApplication() = default;

    virtual std::optional<QString> localizedName() const = 0;
    // file: URL of the process's executable.
    virtual std::optional<QUrl> executableURL() const = 0;
    // file: URL of the application's desktop entry.
    virtual std::optional<QUrl> bundleURL() const = 0;
    // The desktop-entry id ("org.gnome.TextEditor").
    virtual std::optional<QString> bundleIdentifier() const = 0;
    // -1 when the application has no process.
    virtual qint64 processIdentifier() const = 0;

    // A name to show for the application; never empty.
    QString displayName() const;
};

using RunningApplicationPtr = std::shared_ptr<const RunningApplication>;
