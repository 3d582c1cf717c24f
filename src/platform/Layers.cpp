/*
 * Keeps one table of layer names for the whole process, where an empty string marks a free slot,
 * and scans it to turn names into indices and masks. Define fills a slot once and nothing here
 * renames or frees it, so an index found by name stays right for the rest of the run.
 * LayerMask::Of looks names up when called, so layers must be defined before the masks that name
 * them are built.
 */
#include "platform/Layers.h"

#include <array>

namespace platform {

namespace {
// Built on the first call, so layer 0 has its name before any lookup or Define can see the table.
std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> initial;
        initial[0] = "Default";
        return initial;
    }();
    return names;
}

void Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}
}  // namespace

bool Layers::Define(int index, std::string_view name, std::string* error) {
    if (index < 0 || index >= kCount) {
        Fail(error, "layer index " + std::to_string(index) + " is outside 0.." + std::to_string(kCount - 1));
        return false;
    }
    if (name.empty()) {
        Fail(error, "layer " + std::to_string(index) + " needs a name");
        return false;
    }
    auto& names = Names();
    const std::string& current = names[static_cast<std::size_t>(index)];
    // Tested before the refusals below, so Define(0, "Default") succeeds although slot 0 is taken.
    if (current == name) return true;
    if (!current.empty()) {
        Fail(error, "layer " + std::to_string(index) + " is already named \"" + current + "\", not \"" +
                        std::string(name) + "\"");
        return false;
    }
    if (const int other = NameToLayer(name); other >= 0) {
        Fail(error,
             "layer name \"" + std::string(name) + "\" already belongs to layer " + std::to_string(other));
        return false;
    }
    names[static_cast<std::size_t>(index)] = std::string(name);
    return true;
}

int Layers::NameToLayer(std::string_view name) {
    // Free slots hold empty strings, so without this an empty name would match the first of them.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < kCount; ++i) {
        if (names[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

std::string_view Layers::LayerToName(int index) {
    if (index < 0 || index >= kCount) return {};
    return Names()[static_cast<std::size_t>(index)];
}

LayerMask LayerMask::Of(std::initializer_list<std::string_view> names, std::string* error) {
    LayerMask mask;
    std::string unknown;
    for (const std::string_view name : names) {
        const int layer = Layers::NameToLayer(name);
        if (layer < 0) {
            // Two unknown names A and B end up as "A", "B", each in its own quotes.
            unknown += unknown.empty() ? "\"" : ", \"";
            unknown += name;
            unknown += '"';
            continue;
        }
        mask.bits |= Layer(layer).bits;
    }
    if (!unknown.empty() && error) *error = "unknown layer names: " + unknown;
    return mask;
}

}  // namespace platform
