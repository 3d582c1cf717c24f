/*
 * Holds each material in its own heap object under its name, so the pointers handed out stay valid
 * while further materials are added.
 */
#include "platform/Material.h"

#include "platform/Assets.h"

namespace platform {

Materials& Materials::In(Assets& assets) {
    return assets.Object<Materials>("Materials");
}

const Material* Materials::Add(Material material) {
    if (material.name.empty() || materials_.contains(material.name)) return nullptr;
    // Copied first, because the next line moves the material away, name included, and the map
    // still needs a key.
    std::string name = material.name;
    auto stored = std::make_unique<Material>(std::move(material));
    const Material* result = stored.get();
    materials_.emplace(std::move(name), std::move(stored));
    return result;
}

const Material* Materials::Find(std::string_view name) const {
    const auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second.get();
}

Material* Materials::FindForEdit(std::string_view name) {
    const auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second.get();
}

}  // namespace platform
