#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/Transform.h"

namespace platform {

class Engine;

// A scene object: name, tag, layer, active flag, one transform and an ordered list of
// components. Owned by the engine; create with Engine::CreateObject or a template.
class GameObject : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& engine() const { return *engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Survives scene loads (applies to its root).
    bool persistent() const { return persistent_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        if constexpr (HasTriggerHooks<T>()) NoteTriggerListener();
        result.frameHooks_ = FrameHooksOf<T>();
        AttachComponent(std::move(component), typeid(T), &Registry<T>::Make);
        return result;
    }
    // Also lists the component under a base type, so "all T" finds derived kinds.
    template <class Base, class T>
    void RegisterAs(T& component) {
        RegisterComponentAs(component, typeid(Base), &Registry<Base>::Make);
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->destroying_) return typed;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> result;
        for (const auto& c : components_) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->destroying_) result.push_back(typed);
        }
        return result;
    }
    // Depth first, itself first; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (Transform* child : transform_.children()) {
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* own : GetComponents<T>())
            out.push_back(own);
        for (Transform* child : transform_.children()) {
            child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
        }
    }
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent()) {
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    bool destroying() const { return destroying_; }
    // Whether a component with trigger hooks was ever added: only then can it hear a trigger pair.
    bool hearsTriggers() const { return hearsTriggers_; }

private:
    friend class Engine;
    void AttachComponent(std::unique_ptr<Component> component, std::type_index type, RegistryFactory factory);
    void RegisterComponentAs(Component& component, std::type_index type, RegistryFactory factory);
    void NoteTriggerListener();

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool born_ = false;  // false while a template or scene is still being built
    bool persistent_ = false;
    bool destroying_ = false;
    bool doomed_ = false;  // in the list of a destroy being carried out
    bool hearsTriggers_ = false;
    std::size_t index_ = 0;  // place in the engine's object list
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace platform
