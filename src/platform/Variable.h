#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/Channel.h"

namespace platform {

// The (new value, old value) pair of an int variable's history, for operations that take one
// argument (a unit's health bar, its hit flash).
struct IntPair {
    int newValue = 0;
    int oldValue = 0;

    friend bool operator==(const IntPair&, const IntPair&) = default;
};

inline IntPair MakeIntPair(int newValue, int oldValue) {
    return IntPair{newValue, oldValue};
}

// Adapts an operation taking an IntPair to a ChangedWithHistory subscriber.
inline std::function<void(const int&, const int&)> IntPairHandler(std::function<void(IntPair)> handler) {
    return [handler = std::move(handler)](const int& now, const int& before) {
        handler(MakeIntPair(now, before));
    };
}

// A named value that tells its subscribers about every change. It lives either in Assets (shared
// by the whole app) or inside one object (every unit's health), so it registers itself nowhere.
// Not copyable or movable: value references and subscriptions point at it.
template <class T>
class Variable {
public:
    explicit Variable(std::string name, T initial = T{})
        : name_(std::move(name)), initial_(initial), value_(std::move(initial)) {}
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    // Stable: saved records refer to a variable by this name.
    const std::string& name() const { return name_; }
    const T& value() const { return value_; }
    operator const T&() const { return value_; }
    const T& initialValue() const { return initial_; }

    // Notifies only when the value changes, unless forced. Types without == (some records)
    // cannot tell, so every write notifies.
    void SetValue(T v, bool force = false) {
        if constexpr (std::equality_comparable<T>) {
            if (!force && v == value_) {
                return;
            }
        }
        T before = std::exchange(value_, std::move(v));
        // Subscribers get copies: one of them may write the variable again while later ones are
        // still being told about this change.
        const T now = value_;
        Changed.Raise(now);
        ChangedWithHistory.Raise(now, before);
    }

    // Replaces the value without telling anyone: loading stored values into a record that
    // screens already hold is not a change they should react to.
    void SetSilently(T v) { value_ = std::move(v); }

    // Edits the value in place (a field of a record) and notifies as SetValue would.
    template <std::invocable<T&> Edit>
    void Modify(Edit&& edit, bool force = false) {
        T next = value_;
        std::invoke(std::forward<Edit>(edit), next);
        SetValue(std::move(next), force);
    }

    void Add(T delta) requires std::is_arithmetic_v<T> &&(!std::same_as<T, bool>) {
        SetValue(static_cast<T>(value_ + delta));
    }

    // Back to the initial value; notifies only if that is a change.
    void Reset() { SetValue(initial_); }

    Channel<T> Changed;
    Channel<T, T> ChangedWithHistory;  // (now, before)

private:
    std::string name_;
    T initial_;
    T value_;
};

}  // namespace platform
