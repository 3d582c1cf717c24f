#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

class Component;

// Per-type list of live components in creation order ("all stores", "the one player").
class RegistryBase {
public:
    virtual ~RegistryBase() = default;
    virtual void Add(Component* component) = 0;
    virtual void Remove(Component* component) = 0;
};

template <class T>
class Registry final : public RegistryBase {
public:
    static std::unique_ptr<RegistryBase> Make() { return std::make_unique<Registry<T>>(); }
    void Add(Component* component) override { items.push_back(static_cast<T*>(component)); }
    void Remove(Component* component) override { std::erase(items, static_cast<T*>(component)); }
    std::vector<T*> items;
};

using RegistryFactory = std::unique_ptr<RegistryBase> (*)();

}  // namespace platform
