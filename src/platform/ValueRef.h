#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "platform/Variable.h"

namespace platform {

// A designer field that holds either a constant or a shared variable; code reads and writes it
// the same way in both cases. Copyable: copies of a bound reference share the variable.
template <class T>
class ValueRef {
public:
    ValueRef() = default;
    ValueRef(T constant) : constant_(std::move(constant)) {}
    ValueRef(Variable<T>& variable) : variable_(&variable) {}

    const T& value() const { return variable_ != nullptr ? variable_->value() : constant_; }
    operator const T&() const { return value(); }

    // Writes the variable (with its notifications) or, for a constant, just the constant.
    void SetValue(T v, bool force = false) {
        if (variable_ != nullptr) {
            variable_->SetValue(std::move(v), force);
        } else {
            constant_ = std::move(v);
        }
    }

    void Add(T delta) requires std::is_arithmetic_v<T> &&(!std::same_as<T, bool>) {
        SetValue(static_cast<T>(value() + delta));
    }

    // Null when the reference holds a constant.
    Variable<T>* variable() const { return variable_; }
    bool isVariable() const { return variable_ != nullptr; }

private:
    T constant_{};
    Variable<T>* variable_ = nullptr;
};

}  // namespace platform
