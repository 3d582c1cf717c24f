#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Assets;

// How a surface looks: a colour (rgba, 0..1) and a glow added on top. Shared by every renderer
// that shows it.
struct Material {
    std::string name;
    glm::vec4 color{1.0f};
    glm::vec3 emission{0.0f};
};

// The app's named materials ("give every renderer the hit material"). Lives in Assets, so the
// materials outlive every scene and renderers hold plain pointers to them.
class Materials {
public:
    // The registry of an app's assets, created on first use.
    static Materials& In(Assets& assets);

    // Registers a material under its name. A material without a name, or with a name already
    // taken, registers nothing, leaves the registered one alone and answers null.
    const Material* Add(Material material);
    const Material* Find(std::string_view name) const;
    // For designer tweaks at load time; every renderer showing it changes with it.
    Material* FindForEdit(std::string_view name);
    std::size_t size() const { return materials_.size(); }

private:
    std::map<std::string, std::unique_ptr<Material>, std::less<>> materials_;
};

}  // namespace platform
