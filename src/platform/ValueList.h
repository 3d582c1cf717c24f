#pragma once

#include <cassert>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A named list of values that designers fill (prices per level, order tables, recipes). Code
// only reads it; `items` stays open so the content loader can fill it directly.
template <class T>
class ValueList {
public:
    ValueList() = default;
    explicit ValueList(std::string name, std::vector<T> values = {})
        : items(std::move(values)), name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    const T& operator[](std::size_t index) const {
        assert(index < items.size() && "ValueList index out of range");
        return items[index];
    }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

    std::vector<T> items;

private:
    std::string name_;
};

}  // namespace platform
