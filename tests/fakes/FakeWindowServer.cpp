/*
 * Turns test-built windows into the variant records the window list returns, stores that list, and
 * hands it back on every read while noting how it was called.
 */
#include "fakes/FakeWindowServer.h"

QVariantMap FakeWindowServer::Window::record() const {
    // Integer fields go in as qlonglong and isOnScreen as the integer 1 or 0 rather than a bool.
    QVariantMap record{
        {WindowListKey::number, QVariant::fromValue(number)},
        {WindowListKey::ownerPID, QVariant::fromValue<qlonglong>(ownerPID)},
        {WindowListKey::bounds, boundsRecord(bounds)},
        {WindowListKey::layer, QVariant::fromValue<qlonglong>(layer)},
        {WindowListKey::alpha, alpha},
        {WindowListKey::memoryUsage, QVariant::fromValue<qlonglong>(memoryUsage)},
        {WindowListKey::sharingState, QVariant::fromValue(sharingState)},
        {WindowListKey::isOnScreen, QVariant::fromValue<qlonglong>(isOnScreen ? 1 : 0)},
    };
    // Unset name and owner name leave their keys out entirely, so a reader sees an absent key, not
    // an empty string.
    if (name) {
        record.insert(WindowListKey::name, *name);
    }
    if (ownerName) {
        record.insert(WindowListKey::ownerName, *ownerName);
    }
    return record;
}

QVariantMap FakeWindowServer::boundsRecord(const QRectF& bounds) {
    return {{"X", bounds.x()},
            {"Y", bounds.y()},
            {"Width", bounds.width()},
            {"Height", bounds.height()}};
}

void FakeWindowServer::setWindows(const QList<Window>& windows) {
    QList<QVariantMap> records;
    for (const Window& window : windows) {
        records.append(window.record());
    }
    // Both setters end in setRecords, so windows and hand-made records yield the same list shape.
    setRecords(records);
}

void FakeWindowServer::setRecords(const QList<QVariantMap>& records) {
    QVariantList list;
    for (const QVariantMap& record : records) {
        list.append(record);
    }
    // Replaces the whole previous list, including a none set through setList.
    list_ = std::move(list);
}

std::optional<QVariantList> FakeWindowServer::windowList(quint32 options,
                                                         quint32 relativeToWindow) const {
    // Counts every read, but keeps the arguments of the latest call only.
    ++calls_;
    lastOptions_ = options;
    lastRelativeToWindow_ = relativeToWindow;
    return list_;
}
