/*
 * Declares a running application that answers every query from one Fields value fixed at
 * construction, so each answer is whatever the test wrote there. Optional fields the test leaves
 * out report none.
 */
#pragma once

#include "platform/RunningApplication.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// A running application whose every answer the test chooses.
class FakeRunningApplication : public RunningApplication {
public:
    struct Fields {
        std::optional<QString> localizedName = std::nullopt;
        std::optional<QUrl> executableURL = std::nullopt;
        std::optional<QUrl> bundleURL = std::nullopt;
        std::optional<QString> bundleIdentifier = std::nullopt;
        // The value reported when the test gives no process identifier.
        qint64 processIdentifier = -1;
    };

    // Fields is taken by value and moved in, so a braced initializer passed to make is not copied
    // again.
    explicit FakeRunningApplication(Fields fields) : fields_(std::move(fields)) {}

    // FakeRunningApplication::make({.bundleIdentifier = "org.example.Editor", .processIdentifier =
    // 42})
    static std::shared_ptr<const FakeRunningApplication> make(Fields fields) {
        // Hands out a pointer to const, so the answers cannot change once the application is made.
        return std::make_shared<const FakeRunningApplication>(std::move(fields));
    }

    std::optional<QString> localizedName() const override { return fields_.localizedName; }
    std::optional<QUrl> executableURL() const override { return fields_.executableURL; }
    std::optional<QUrl> bundleURL() const override { return fields_.bundleURL; }
    std::optional<QString> bundleIdentifier() const override { return fields_.bundleIdentifier; }
    qint64 processIdentifier() const override { return fields_.processIdentifier; }

private:
    // Being const, the fields also make the class non-assignable.
    const Fields fields_;
};
