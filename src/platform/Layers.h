#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// A set of the 32 collision layers, one bit per layer.
struct LayerMask {
    std::uint32_t bits = 0;

    static constexpr LayerMask All() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask None() { return {0u}; }
    // The one layer `index`; empty for an index outside 0..31.
    static constexpr LayerMask Layer(int index) {
        return {index >= 0 && index < 32 ? 1u << static_cast<unsigned>(index) : 0u};
    }
    // The layers of those names. A name nobody defined is left out, and `error` (when given)
    // lists every such name, so a typo in designer data does not silently empty a query.
    static LayerMask Of(std::initializer_list<std::string_view> names, std::string* error = nullptr);

    constexpr bool Contains(int layer) const { return (bits & Layer(layer).bits) != 0; }
    friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return {a.bits | b.bits}; }
    friend constexpr bool operator==(LayerMask a, LayerMask b) = default;
};

// The names of the 32 collision layers, shared by the whole app (layer 0 is "Default").
class Layers {
public:
    static constexpr int kCount = 32;

    // Names layer `index`. Defining the same name again at the same index is fine; false with
    // `error` filled, and nothing changed, for an index outside 0..31, an empty name, an index
    // that already has another name, or a name that another index already has.
    static bool Define(int index, std::string_view name, std::string* error = nullptr);
    // The index of the named layer, or -1.
    static int NameToLayer(std::string_view name);
    // The name of layer `index`; empty when it has none.
    static std::string_view LayerToName(int index);
};

}  // namespace platform
