#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace platform {

class GameObject;

// A template object: what a resource path like "Store" or "Soldiers/Warrior" builds. The builder
// receives the new root (already named and placed under its parent) and adds components and
// children to it.
struct Template {
    std::string path;
    std::string name;  // the root's name: the last segment of the path
    std::function<void(GameObject& root)> build;
};

class Templates {
public:
    // Replaces an earlier registration of the same path.
    void Register(std::string path, std::function<void(GameObject& root)> build);
    // The template at `path`, or null when there is none.
    const Template* Load(std::string_view path) const;
    bool Has(std::string_view path) const { return Load(path) != nullptr; }

private:
    std::map<std::string, Template, std::less<>> templates_;
};

}  // namespace platform
