#pragma once

#include <cstddef>
#include <cstdint>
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
    int order_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroying_ = false;
    std::size_t startSlot_ = kNoStartSlot;  // its place in the engine's start queue
    static constexpr std::size_t kNoStartSlot = static_cast<std::size_t>(-1);
};

}  // namespace platform
