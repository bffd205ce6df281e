#pragma once

#include "platform/WindowServer.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// A window list the test writes, front to back. Counts how often it is read.
class FakeWindowServer : public WindowServer {
public:
    // One window with every key of a record; the defaults describe an ordinary document window
    // that passes every filter of the window list.
    struct Window {
        quint32 number = 1;
        std::optional<QString> name = std::nullopt;
        qint64 ownerPID = 100;
        std::optional<QString> ownerName = QStringLiteral("Editor");
        QRectF bounds{100, 100, 800, 600};
        qint64 layer = 0;
        double alpha = 1.0;
        qint64 memoryUsage = 0;
        quint32 sharingState = 1;
        bool isOnScreen = true;

        // The record as the desktop's window list gives it (value types of WindowListKey).
        QVariantMap record() const;
    };

    // The bounds member of a record: "X", "Y", "Width", "Height".
    static QVariantMap boundsRecord(const QRectF& bounds);

    void setWindows(const QList<Window>& windows);
    void setRecords(const QList<QVariantMap>& records);
    // Any list at all, or none (the list could not be read).
    void setList(std::optional<QVariantList> list) { list_ = std::move(list); }

    std::optional<QVariantList> windowList(quint32 options,
                                           quint32 relativeToWindow) const override;

    int calls() const { return calls_; }
    quint32 lastOptions() const { return lastOptions_; }
    quint32 lastRelativeToWindow() const { return lastRelativeToWindow_; }

private:
    std::optional<QVariantList> list_ = QVariantList{};
    mutable int calls_ = 0;
    mutable quint32 lastOptions_ = 0;
    mutable quint32 lastRelativeToWindow_ = 0;
};
