#pragma once

#include "platform/MemoryPasteboard.h"

#include <optional>

// A memory pasteboard that counts every call made to it, and whose change count a test may set
// outright to replay any sequence of counts.
class CountingPasteboard : public MemoryPasteboard {
public:
    struct Calls {
        int changeCount = 0;
        int items = 0;
        int stringForType = 0;
        int clearContents = 0;
        int setString = 0;

        int total() const {
            return changeCount + items + stringForType + clearContents + setString;
        }
    };

    // Reports `count` from now on, whatever the contents do; none returns to the real count.
    void setChangeCount(std::optional<qint64> count) { forcedCount_ = count; }

    qint64 changeCount() const override {
        ++calls_.changeCount;
        return forcedCount_.value_or(MemoryPasteboard::changeCount());
    }
    std::vector<SystemPasteboardItemPtr> items() const override {
        ++calls_.items;
        return MemoryPasteboard::items();
    }
    std::optional<QString> stringForType(const QString& type) const override {
        ++calls_.stringForType;
        return MemoryPasteboard::stringForType(type);
    }
    qint64 clearContents() override {
        ++calls_.clearContents;
        return MemoryPasteboard::clearContents();
    }
    bool setString(const QString& string, const QString& type) override {
        ++calls_.setString;
        return MemoryPasteboard::setString(string, type);
    }

    const Calls& calls() const { return calls_; }
    void resetCalls() { calls_ = {}; }

private:
    std::optional<qint64> forcedCount_;
    mutable Calls calls_;
};
