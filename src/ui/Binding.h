#pragma once

#include <functional>
#include <memory>
#include <utility>

// A two-way reference to a value owned elsewhere: reading asks the owner, writing tells it. Copies
// refer to the same value. A constant binding reads its value and ignores writes.
template <class T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Binding(Getter get, Setter set) : get_(std::move(get)), set_(std::move(set)) {}

    static Binding constant(T value) {
        return Binding([value = std::move(value)] { return value; }, [](const T&) {});
    }

    // A binding to a variable that outlives every copy of the binding.
    static Binding to(T& variable) {
        return Binding([&variable] { return variable; },
                       [&variable](const T& value) { variable = value; });
    }

    // A binding to a value it shares with its copies.
    static Binding shared(T initial = T{}) {
        auto cell = std::make_shared<T>(std::move(initial));
        return Binding([cell] { return *cell; }, [cell](const T& value) { *cell = value; });
    }

    T get() const { return get_(); }
    void set(const T& value) const { set_(value); }

private:
    Getter get_;
    Setter set_;
};
