// Reads a window record built from the input and checks that a window is read only from a record
// with sound values: a finite rectangle, an owner pid that fits 32 bits, and every required key
// present, and that the same record always reads the same way.
//
// The input is a list of fields. Each field is one byte that picks the key (the record's keys, a
// bounds member, or an unknown key), one byte that picks the value's type, then the value's bytes.
#include "capture/WindowInfo.h"
#include "platform/WindowServer.h"

#include <QVariantMap>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return position_ >= size_; }
    uint8_t byte() { return atEnd() ? 0 : data_[position_++]; }

    template <typename T>
    T value() {
        T result{};
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& b : bytes) {
            b = byte();
        }
        std::memcpy(&result, bytes, sizeof(T));
        return result;
    }

    QString string() {
        const size_t length = byte();
        QByteArray bytes;
        for (size_t i = 0; i < length && !atEnd(); ++i) {
            bytes.append(char(byte()));
        }
        return QString::fromUtf8(bytes);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

const char* const recordKeys[] = {
    WindowListKey::number,
    WindowListKey::name,
    WindowListKey::ownerPID,
    WindowListKey::ownerName,
    WindowListKey::bounds,
    WindowListKey::layer,
    WindowListKey::alpha,
    WindowListKey::memoryUsage,
    WindowListKey::sharingState,
    WindowListKey::isOnScreen,
    "unknown",
};
const char* const boundsKeys[] = {"X", "Y", "Width", "Height", "Depth"};

QVariant readValue(Input& input, int depth);

QVariantMap readMap(Input& input, int depth, const char* const* keys, size_t keyCount) {
    QVariantMap map;
    const int fields = input.byte() % 16;
    for (int i = 0; i < fields && !input.atEnd(); ++i) {
        const QString key = QString::fromLatin1(keys[input.byte() % keyCount]);
        map.insert(key, readValue(input, depth + 1));
    }
    return map;
}

QVariant readValue(Input& input, int depth) {
    switch (input.byte() % 15) {
        case 0:
            return QVariant::fromValue(input.value<int>());
        case 1:
            return QVariant::fromValue(input.value<uint>());
        case 2:
            return QVariant::fromValue(input.value<long>());
        case 3:
            return QVariant::fromValue(input.value<ulong>());
        case 4:
            return QVariant::fromValue(input.value<qlonglong>());
        case 5:
            return QVariant::fromValue(input.value<qulonglong>());
        case 6:
            return QVariant::fromValue(input.value<short>());
        case 7:
            return QVariant::fromValue(input.value<ushort>());
        case 8:
            return QVariant::fromValue(input.value<double>());
        case 9:
            return QVariant::fromValue(input.value<float>());
        case 10:
            return QVariant::fromValue(input.byte() % 2 == 0);
        case 11:
            return QVariant::fromValue(char(input.byte()));
        case 12:
            return input.string();
        case 13:
            if (depth < 3) {
                return readMap(input, depth, boundsKeys, std::size(boundsKeys));
            }
            return {};
        default:
            return {};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    const QVariantMap record = readMap(input, 0, recordKeys, std::size(recordKeys));

    const std::optional<WindowInfo> window = WindowInfo::fromRecord(record);
    if (window) {
        const QRectF& bounds = window->bounds;
        if (!std::isfinite(bounds.x()) || !std::isfinite(bounds.y()) ||
            !std::isfinite(bounds.width()) || !std::isfinite(bounds.height())) {
            std::abort();  // a rectangle from a non-finite member
        }
        if (window->owner.processIdentifier < INT32_MIN ||
            window->owner.processIdentifier > INT32_MAX) {
            std::abort();
        }
        for (const char* required :
             {WindowListKey::number, WindowListKey::ownerPID, WindowListKey::bounds,
              WindowListKey::layer, WindowListKey::alpha, WindowListKey::sharingState}) {
            QVariantMap without = record;
            without.remove(QString::fromLatin1(required));
            if (WindowInfo::fromRecord(without)) {
                std::abort();  // read although a required value is missing
            }
        }
    }
    const std::optional<WindowInfo> again = WindowInfo::fromRecord(record);
    if (window.has_value() != again.has_value() ||
        (window && (window->identifier != again->identifier || window->bounds != again->bounds ||
                    window->layer != again->layer))) {
        std::abort();  // the same record read two ways
    }
    return 0;
}
