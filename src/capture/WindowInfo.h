#pragma once

#include "platform/RunningApplication.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cstddef>
#include <optional>

// One window of the desktop's window list, read to find the application a copy came from.
// A plain value: every field is set once, when the record is read.
//
// Record values are read strictly: a field is "of another type" unless its QVariant holds
//  - integer fields: one of the integral number types (int, uint, long, ulong, qlonglong,
//    qulonglong, short, ushort) with a value that fits the field; bool, char, double, float and
//    strings are not integers, and an out-of-range value counts as mistyped;
//  - double fields: double or float, or one of the integral types above (a number is a number);
//  - strings: QString only;
//  - bounds: a QVariantMap whose "X", "Y", "Width" and "Height" are all finite double fields;
//    a missing, non-numeric or non-finite member means no rectangle can be made.
class WindowInfo {
public:
    // The process that owns the window and its application.
    struct Owner {
        // The record's owner name, else the application's display name, else "<Unknown>".
        QString name;
        qint64 processIdentifier = 0;
        // Absent when the process has no application or the application has no identifier.
        std::optional<QString> bundleIdentifier;
        // The running application of the process, looked up when the record was read.
        RunningApplicationPtr app;
    };

    // The application held to have made a copy: its desktop entry and id.
    struct UserApp {
        QUrl url;
        QString bundleIdentifier;

        const QUrl& id() const { return url; }

        // Present when the application has both a bundle location and a bundle identifier.
        static std::optional<UserApp> of(const RunningApplicationPtr& app);

        bool operator==(const UserApp&) const = default;
    };

    quint32 identifier = 0;
    std::optional<QString> name;
    Owner owner;
    QRectF bounds;
    qint64 layer = 0;
    double alpha = 0;
    qint64 memoryUsage = 0;
    quint32 sharingState = 0;
    bool isOnScreen = false;
    // The bounds are exactly the frame of one of the screens.
    bool fillsScreen = false;

    // One record of the window list (keys of WindowListKey); none when a required value is
    // missing or of another type, the owner pid does not fit 32 bits, or the bounds make no
    // rectangle.
    static std::optional<WindowInfo> fromRecord(const QVariantMap& record);

    // The windows that may have made a copy, front to back: the window list read with
    // `options` (WindowServer::Option bits), without desktop layers, faint, small, agent and
    // dock windows, and without this application's own windows.
    static QList<WindowInfo> userWindows(quint32 options);

    // The window's application when it names both its location and its identifier.
    std::optional<UserApp> userApp() const { return UserApp::of(owner.app); }

    // Applications whose windows never count as the source of a copy.
    static const QStringList& excludedBundleIdentifiers();
};

inline size_t qHash(const WindowInfo::UserApp& app, size_t seed = 0) {
    return qHashMulti(seed, app.url, app.bundleIdentifier);
}
