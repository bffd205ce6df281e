#pragma once

#include "platform/PlatformService.h"

#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Keys and value types of one record of the window list.
namespace WindowListKey {
inline constexpr const char* number = "number";        // uint (window id)
inline constexpr const char* name = "name";            // QString
inline constexpr const char* ownerPID = "ownerPID";    // qlonglong
inline constexpr const char* ownerName = "ownerName";  // QString
inline constexpr const char* bounds =
    "bounds";  // QVariantMap of "X", "Y", "Width", "Height" (double)
inline constexpr const char* layer = "layer";                // qlonglong
inline constexpr const char* alpha = "alpha";                // double
inline constexpr const char* memoryUsage = "memoryUsage";    // qlonglong
inline constexpr const char* sharingState = "sharingState";  // uint
inline constexpr const char* isOnScreen = "isOnScreen";      // qlonglong, non-zero when on screen
}  // namespace WindowListKey

// The desktop's windows, front to back.
class WindowServer : public PlatformService<WindowServer> {
public:
    enum Option : quint32 {
        optionOnScreenOnly = 1,
        optionExcludeDesktopElements = 16,
    };

    virtual ~WindowServer() = default;

    // One QVariantMap per window, front to back; none when the list cannot be read.
    virtual std::optional<QVariantList> windowList(quint32 options,
                                                   quint32 relativeToWindow) const = 0;

    // An empty list; serves until the desktop's window list is installed.
    static std::shared_ptr<WindowServer> makeDefault();
};
