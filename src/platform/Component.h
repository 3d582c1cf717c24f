#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/Handle.h"
#include "platform/Routine.h"

namespace platform {

class Collider;
class Engine;
class GameObject;
class RegistryBase;
class Transform;

// The per-frame hooks a component type has of its own: the frame calls each only on those.
enum ComponentHook : std::uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };

// Behaviour attached to a game object. Override the hooks you need; the engine calls them in the
// frame order (Awake and OnEnable when created, Start before the first Update, OnDestroy at the
// end of the frame of Destroy or when the scene unloads).
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Lower runs earlier: Awake across a scene, Start, Update and LateUpdate follow it.
    virtual int ExecutionOrder() const { return 0; }

    // Runs the first segment at once. Refused (an empty handle, the routine never runs) while the
    // object is inactive or the component or its object is being destroyed: deactivating and
    // destroying stop routines, so none may start then.
    RoutineHandle StartRoutine(Routine routine);
    bool CanRunRoutines() const;
    void StopRoutine(const RoutineHandle& routine);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

private:
    friend class Engine;
    friend class GameObject;
    friend class RoutineScheduler;

    GameObject* gameObject_ = nullptr;
    std::vector<RegistryBase*> registries_;
    std::vector<RoutineState*> routines_;
    std::uint64_t sequence_ = 0;  // creation order, breaks execution-order ties
    std::uint8_t frameHooks_ = kFixedUpdateHook | kUpdateHook | kLateUpdateHook;
    int order_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroying_ = false;
    std::size_t startSlot_ = kNoStartSlot;  // its place in the engine's start queue
    static constexpr std::size_t kNoStartSlot = static_cast<std::size_t>(-1);
};

template <class T>
constexpr std::uint8_t FrameHooksOf() {
    using Hook = void (Component::*)();
    std::uint8_t hooks = 0;
    // A hook T keeps out of reach is one it declared, so it has it.
    if constexpr (requires { &T::FixedUpdate; }) {
        if (!std::is_same_v<decltype(&T::FixedUpdate), Hook>) hooks |= kFixedUpdateHook;
    } else {
        hooks |= kFixedUpdateHook;
    }
    if constexpr (requires { &T::Update; }) {
        if (!std::is_same_v<decltype(&T::Update), Hook>) hooks |= kUpdateHook;
    } else {
        hooks |= kUpdateHook;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if (!std::is_same_v<decltype(&T::LateUpdate), Hook>) hooks |= kLateUpdateHook;
    } else {
        hooks |= kLateUpdateHook;
    }
    return hooks;
}

// Whether component type T has trigger hooks of its own (its own OnTriggerEnter or OnTriggerExit,
// or a base's other than Component's). The physics world looks for trigger pairs only where
// somebody hears them. A hook T keeps out of reach counts as its own.
template <class T>
constexpr bool HasTriggerHooks() {
    using Hook = void (Component::*)(Collider&);
    if constexpr (
        requires { &T::OnTriggerEnter; } && requires { &T::OnTriggerExit; }) {
        return !std::is_same_v<decltype(&T::OnTriggerEnter), Hook> ||
               !std::is_same_v<decltype(&T::OnTriggerExit), Hook>;
    } else {
        return true;
    }
}

}  // namespace platform
