#include "platform/GameObject.h"

#include "platform/Engine.h"
#include "platform/PhysicsWorld.h"

namespace platform {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_->RefreshActivation(*this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, std::type_index type,
                                 RegistryFactory factory) {
    Component& c = *component;
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    RegisterComponentAs(c, type, factory);
    engine_->OnComponentAttached(c);
}

void GameObject::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    // The physics world keeps each collider's layer beside its shape for the contact filter.
    if (PhysicsWorld* world = engine_->FindSystem<PhysicsWorld>()) world->LayerChanged(*this);
}

void GameObject::NoteTriggerListener() {
    if (hearsTriggers_) return;
    hearsTriggers_ = true;
    // Colliders already in the world start looking for the pairs this object can hear now.
    if (PhysicsWorld* world = engine_->FindSystem<PhysicsWorld>()) world->ListenerAdded(*this);
}

void GameObject::RegisterComponentAs(Component& component, std::type_index type, RegistryFactory factory) {
    RegistryBase& registry = engine_->RegistryFor(type, factory);
    for (RegistryBase* existing : component.registries_) {
        if (existing == &registry) return;
    }
    registry.Add(&component);
    component.registries_.push_back(&registry);
}

}  // namespace platform
