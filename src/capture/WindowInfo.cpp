/*
 * Turns the window server's window list into WindowInfo values and narrows them to the windows
 * that may have made a copy. Each record is read field by field with strict readers that reject
 * values of the wrong variant type or out of range, so a malformed record is dropped rather than
 * half filled. userWindows reads the list and builds each record with fromRecord. It then removes
 * this process's windows and those that mayBeSourceOfCopy rejects, keeping the list's order.
 */
#include "capture/WindowInfo.h"

#include "platform/Screens.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

#include <QMetaType>

#include <cmath>
#include <utility>

namespace {

const QString grammarlyBundleIdentifier = QStringLiteral("com.grammarly.ProjectLlama");
constexpr quint64 highestUserLayer = 23;
constexpr double faintAlpha = 0.2;
constexpr double translucentAlpha = 0.5;
constexpr double smallestSide = 50;

// Bool and char type ids are not listed, so they never count as integers.
bool isSignedIntegral(int typeId) {
    switch (typeId) {
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
            return true;
        default:
            return false;
    }
}

bool isUnsignedIntegral(int typeId) {
    switch (typeId) {
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

// The value as a T when it is an integral number that fits T.
template <class T>
std::optional<T> readInteger(const QVariant& value) {
    if (isSignedIntegral(value.typeId())) {
        const qlonglong number = value.toLongLong();
        // std::in_range compares across signedness: reading -1 as quint32, or 3000000000 as
        // qint32, gives none instead of a wrapped value.
        if (std::in_range<T>(number)) {
            return static_cast<T>(number);
        }
    } else if (isUnsignedIntegral(value.typeId())) {
        const qulonglong number = value.toULongLong();
        if (std::in_range<T>(number)) {
            return static_cast<T>(number);
        }
    }
    return std::nullopt;
}

std::optional<double> readDouble(const QVariant& value) {
    const int typeId = value.typeId();
    if (typeId == QMetaType::Double || typeId == QMetaType::Float || isSignedIntegral(typeId) ||
        isUnsignedIntegral(typeId)) {
        // An integral record value converts to double; strings and bools do not.
        return value.toDouble();
    }
    return std::nullopt;
}

std::optional<QString> readString(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        return value.toString();
    }
    return std::nullopt;
}

std::optional<QRectF> readRectangle(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap members = value.toMap();
    double numbers[4] = {};
    const char* const names[4] = {"X", "Y", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        // A missing member reads as an invalid QVariant, whose type id matches none of the numeric
        // ones, so it fails like a mistyped one.
        const std::optional<double> number = readDouble(members.value(QLatin1String(names[i])));
        if (!number || !std::isfinite(*number)) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QVariant valueFor(const QVariantMap& record, const char* key) {
    return record.value(QLatin1String(key));
}

// Exact equality of the rectangles' standard forms (non-negative width and height).
bool sameRectangle(const QRectF& a, const QRectF& b) {
    const QRectF first = a.normalized();
    const QRectF second = b.normalized();
    // Compared without tolerance, so bounds that differ from a screen frame by any fraction do not
    // fill that screen.
    return first.x() == second.x() && first.y() == second.y() && first.width() == second.width() &&
           first.height() == second.height();
}

bool fillsAScreen(const QRectF& bounds) {
    for (const QRectF& frame : Screens::shared()->frames()) {
        if (sameRectangle(bounds, frame)) {
            return true;
        }
    }
    return false;
}

// The tests in order; the first that decides, either way, settles the window.
bool mayBeSourceOfCopy(const WindowInfo& window) {
    // Compared unsigned, so a negative layer (the desktop's, the below-layer) is out of range.
    if (static_cast<quint64>(window.layer) > highestUserLayer) {
        // Example: layer -1 casts to 2^64-1, which is above 23, so the window fails; layers 0 to
        // 23 pass.
        return false;
    }
    // Written as a negated comparison so that a NaN alpha also fails.
    if (!(window.alpha > faintAlpha)) {
        return false;
    }
    // A window with alpha between 0.2 and 0.5 is rejected only when it covers a whole screen
    // exactly; a smaller translucent window passes.
    if (window.alpha < translucentAlpha && window.fillsScreen) {
        return false;
    }
    const QRectF size = window.bounds.normalized();
    // Normalised first, so a negative width counts by its magnitude; a NaN side fails the negated
    // test.
    if (!(size.width() >= smallestSide && size.height() >= smallestSide)) {
        return false;
    }
    // Case-insensitive suffix test: an owner named "UpdateAgent" or "AGENT" is rejected.
    if (window.owner.name.toLower().endsWith(QLatin1String("agent"))) {
        return false;
    }
    if (!window.owner.bundleIdentifier) {
        // With no identifier there is nothing to exclude, so the window counts.
        return true;
    }
    const QString& bundleIdentifier = *window.owner.bundleIdentifier;
    if (WindowInfo::excludedBundleIdentifiers().contains(bundleIdentifier)) {
        return false;
    }
    if (bundleIdentifier == grammarlyBundleIdentifier) {
        // Its overlay floats over every application; it counts only while it is in front.
        const RunningApplicationPtr front = Workspace::shared()->frontmostApplication();
        return front && front->bundleIdentifier() == bundleIdentifier;
    }
    return true;
}

}  // namespace

std::optional<WindowInfo::UserApp> WindowInfo::UserApp::of(const RunningApplicationPtr& app) {
    if (!app) {
        return std::nullopt;
    }
    std::optional<QUrl> url = app->bundleURL();
    std::optional<QString> bundleIdentifier = app->bundleIdentifier();
    // Both parts are needed; an application with only one of them yields none.
    if (!url || !bundleIdentifier) {
        return std::nullopt;
    }
    return UserApp{std::move(*url), std::move(*bundleIdentifier)};
}

std::optional<WindowInfo> WindowInfo::fromRecord(const QVariantMap& record) {
    WindowInfo window;

    const auto identifier = readInteger<quint32>(valueFor(record, WindowListKey::number));
    if (!identifier) {
        return std::nullopt;
    }
    window.identifier = *identifier;
    window.name = readString(valueFor(record, WindowListKey::name));

    const auto processIdentifier = readInteger<qint32>(valueFor(record, WindowListKey::ownerPID));
    if (!processIdentifier) {
        return std::nullopt;
    }
    window.owner.processIdentifier = *processIdentifier;
    // Looked up once here; both the owner name fallback and the bundle identifier depend on it.
    window.owner.app = Workspace::shared()->runningApplication(*processIdentifier);

    if (auto ownerName = readString(valueFor(record, WindowListKey::ownerName))) {
        window.owner.name = std::move(*ownerName);
    } else if (window.owner.app) {
        window.owner.name = window.owner.app->displayName();
    } else {
        window.owner.name = QStringLiteral("<Unknown>");
    }
    if (window.owner.app) {
        window.owner.bundleIdentifier = window.owner.app->bundleIdentifier();
    }

    const auto bounds = readRectangle(valueFor(record, WindowListKey::bounds));
    if (!bounds) {
        return std::nullopt;
    }
    window.bounds = *bounds;

    const auto layer = readInteger<qint64>(valueFor(record, WindowListKey::layer));
    const auto alpha = readDouble(valueFor(record, WindowListKey::alpha));
    if (!layer || !alpha) {
        return std::nullopt;
    }
    window.layer = *layer;
    window.alpha = *alpha;
    // Optional fields: a missing or mistyped memory usage reads as 0 and the on-screen state as
    // false, without rejecting the record.
    window.memoryUsage =
        readInteger<qint64>(valueFor(record, WindowListKey::memoryUsage)).value_or(0);

    const auto sharingState = readInteger<quint32>(valueFor(record, WindowListKey::sharingState));
    if (!sharingState) {
        return std::nullopt;
    }
    window.sharingState = *sharingState;
    window.isOnScreen =
        readInteger<qint64>(valueFor(record, WindowListKey::isOnScreen)).value_or(0) != 0;

    // Computed last, from the bounds just read, against the screens' frames at the time of
    // reading.
    window.fillsScreen = fillsAScreen(window.bounds);
    return window;
}

QList<WindowInfo> WindowInfo::userWindows(quint32 options) {
    const std::optional<QVariantList> list = WindowServer::shared()->windowList(options, 0);
    if (!list) {
        return {};
    }
    // A list with anything but records in it is not a window list.
    for (const QVariant& entry : *list) {
        // One non-record entry discards the whole list, not just that entry.
        if (entry.typeId() != QMetaType::QVariantMap) {
            return {};
        }
    }

    QList<WindowInfo> windows;
    windows.reserve(list->size());
    for (const QVariant& entry : *list) {
        // Records that fromRecord rejects are skipped one by one, unlike the type check above.
        if (auto window = fromRecord(entry.toMap())) {
            windows.append(std::move(*window));
        }
    }
    // This application's own copies carry its source marker: a copy that comes here for its
    // source is another's, made while one of our windows was in front.
    const qint64 self = Workspace::shared()->currentProcessIdentifier();
    windows.removeIf([self](const WindowInfo& window) {
        return window.owner.processIdentifier == self || !mayBeSourceOfCopy(window);
    });
    return windows;
}

const QStringList& WindowInfo::excludedBundleIdentifiers() {
    static const QStringList identifiers{QStringLiteral("com.apple.dock")};
    return identifiers;
}
