#pragma once

#include <array>
#include <string_view>

namespace platform {
class Engine;
}

namespace content {

// Every item type that has a template; the type is also the template's resource path.
inline constexpr std::array<std::string_view, 7> kItemTypes{"Wood", "Stone", "Metal",    "Fish",
                                                            "Corn", "Gold",  "WeaponBox"};
// The tag and the collision layer of every loose or stacked item.
inline constexpr std::string_view kItemTag = "Item";
inline constexpr std::string_view kItemLayer = "Item";

// Registers the item templates: each a small object with its StackItem (holding a fresh record
// of its type), a mesh that reads at a glance, and a trigger collider tagged "Item" on the "Item"
// layer, on a kinematic body so that trigger zones notice it. Defines the "Item" layer if no one
// has.
void RegisterItemTemplates(platform::Engine& engine);

}  // namespace content
