#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Assets.h"
#include "platform/DelayedCalls.h"
#include "platform/GameObject.h"
#include "platform/Registry.h"
#include "platform/Routine.h"
#include "platform/Services.h"
#include "platform/Templates.h"
#include "platform/Time.h"
#include "platform/Tweens.h"

namespace platform {

// Systems that plug into fixed places of the frame (physics, input, tweens, animators, drawing).
// Navigation moves the agents right after Update; Camera settles the views after LateUpdate.
enum class FramePhase { FixedStep, Input, Navigation, Tweens, Animation, Camera, Draw, Count };

// The engine: owns the objects, runs the frame, and keeps the per-type registries, routines,
// delayed calls, templates and scenes. One engine runs at a time (see Current()).
class Engine {
public:
    explicit Engine(Services services = Services::Headless(0));
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine, for code that has no object at hand.
    static Engine& Current();
    static bool HasCurrent();

    // --- Services and app-lifetime assets ---------------------------------------------------
    Services& services() { return services_; }
    KeyValueStore& store() { return *services_.store; }
    Analytics& analytics() { return *services_.analytics; }
    Haptics& haptics() { return *services_.haptics; }
    Device& device() { return *services_.device; }
    Input& input() { return *services_.input; }
    Random& random() { return *services_.random; }
    Assets& assets() { return assets_; }

    // Engine-wide systems (physics world, navigation, animators, cameras): created on first use
    // with the engine, kept until the engine ends, after every object is gone. A system plugs
    // itself into the frame with AddFrameHook in its constructor `T(Engine&)`.
    template <class T>
    T& System() {
        auto& slot = systems_[typeid(T)];
        if (!slot) {
            auto holder = std::make_unique<SystemHolder<T>>(*this);
            T& system = holder->system;
            slot = std::move(holder);
            systemOrder_.push_back(typeid(T));
            return system;
        }
        return static_cast<SystemHolder<T>&>(*slot).system;
    }
    template <class T>
    T* FindSystem() {
        const auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : &static_cast<SystemHolder<T>&>(*it->second).system;
    }

    // --- Time and the frame -------------------------------------------------------------------
    const FrameTime& time() const { return time_; }
    void SetTimeScale(double scale) { time_.timeScale = scale < 0.0 ? 0.0 : scale; }
    // Runs one frame of `realSeconds` (headless runs pass 1/60).
    void Tick(double realSeconds);
    void AddFrameHook(FramePhase phase, std::function<void()> hook);

    // --- Objects ------------------------------------------------------------------------------
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Deferred: the object lives to the end of the frame (or `delaySeconds` of game time), then its
    // components get OnDisable and OnDestroy, its children go with it, and every handle turns null.
    // Called between frames (start-up code, tests), the end of the frame is now, except while the
    // engine is in the middle of a build, an Awake, an activation change, a destroy or its own
    // end: then it happens as soon as the outermost of those is done, so nothing they walk over
    // is freed.
    void Destroy(GameObject* object, double delaySeconds = 0.0);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject& object);

    const std::vector<Transform*>& roots() const { return roots_; }
    std::size_t objectCount() const { return objects_.size(); }
    GameObject* Find(std::string_view name) const;  // the first active object of that name

    // Every live component of exactly type T (or registered as T), in creation order.
    template <class T>
    const std::vector<T*>& FindObjectsOfType() {
        return static_cast<Registry<T>&>(RegistryFor(typeid(T), &Registry<T>::Make)).items;
    }
    // The first one whose object is active, or null.
    template <class T>
    T* FindObjectOfType() {
        for (T* item : FindObjectsOfType<T>()) {
            if (item->gameObject().activeInHierarchy()) return item;
        }
        return nullptr;
    }

    // --- Building -----------------------------------------------------------------------------
    // Objects created between BeginBuild and the matching EndBuild are awakened together, sorted
    // by (execution order, hierarchy order). Builds nest; the outermost one awakens.
    void BeginBuild() {
        ++buildDepth_;
        ++walkDepth_;
    }
    void EndBuild();

    Templates& templates() { return templates_; }
    // Null when the template is missing, or when the new object was destroyed again before this
    // returns (an Awake that destroys its own object, between frames).
    GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
    GameObject* Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);

    // --- Scenes -------------------------------------------------------------------------------
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // At the end of the current frame: unload the scene's objects (except persistent ones), build
    // the next scene, awaken it, then call `done`. False for an unknown scene.
    bool LoadSceneAsync(std::string_view name, std::function<void()> done = {});
    // Outside a frame (start-up and tests): load at once.
    bool LoadScene(std::string_view name);
    const std::string& activeScene() const { return activeScene_; }

    // --- Routines and delayed calls -----------------------------------------------------------
    RoutineScheduler& routines() { return routines_; }
    RoutineHandle StartRoutine(Routine routine) { return routines_.Start(std::move(routine), nullptr); }
    DelayedCall After(double seconds, std::function<void()> call, Clock clock = Clock::Game,
                      const Object* tiedTo = nullptr) {
        return delayed_.After(seconds, std::move(call), clock, tiedTo);
    }
    DelayedCalls& delayedCalls() { return delayed_; }
    // Advanced in the tween phase, after the routines and delayed calls.
    Tweens& tweens() { return tweens_; }

private:
    struct SystemBase {
        virtual ~SystemBase() = default;
    };
    template <class T>
    struct SystemHolder final : SystemBase {
        explicit SystemHolder(Engine& engine) : system(engine) {}
        T system;
    };

    friend class GameObject;
    friend class Component;
    friend class Transform;

    // Marks a stretch in which the engine walks over objects and calls their hooks: destroys
    // requested meanwhile wait in the queue until the outermost stretch ends.
    class WalkScope {
    public:
        explicit WalkScope(Engine& engine) : engine_(engine) { ++engine_.walkDepth_; }
        ~WalkScope() { engine_.LeaveWalk(); }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;

    private:
        Engine& engine_;
    };
    void LeaveWalk();

    RegistryBase& RegistryFor(std::type_index type, RegistryFactory factory);
    void AddRoot(Transform& root) { roots_.push_back(&root); }
    void RemoveRoot(Transform& root);
    std::vector<Transform*>& rootsForEdit() { return roots_; }

    void OnComponentAttached(Component& component);
    void AwakeComponent(Component& component);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void RefreshActivation(GameObject& object);

    void MergePendingComponents();
    void RunStarts();
    template <class Hook>
    void ForEachRunning(int phase, Hook hook);
    void RunHooks(FramePhase phase);

    void EndOfFrame();
    void ProcessDestroys();
    void DestroyNow(GameObject& object);
    void RunDestroyHooks(const std::vector<GameObject*>& doomed, std::size_t from, std::size_t to);
    void DestroyComponentNow(Component& component);
    void ForgetComponent(Component& component);
    void LoadPendingScene();
    void UnloadScene();

    Services services_;
    Assets assets_;
    FrameTime time_;
    double fixedAccumulator_ = 0.0;
    bool inFrame_ = false;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<GameObject*> unborn_;
    int buildDepth_ = 0;
    int walkDepth_ = 0;  // open builds and WalkScopes: destroys wait while above 0

    // Per frame hook (FixedUpdate, Update, LateUpdate), the components that have it, sorted by
    // (execution order, creation order); the component is null where one was destroyed during
    // the frame (swept at the start of the next).
    struct RunEntry {
        int order;
        std::uint64_t sequence;
        Component* component;
    };
    static bool RunsEarlier(const RunEntry& a, const RunEntry& b);
    static constexpr int kFrameHooks = 3;
    std::vector<RunEntry> running_[kFrameHooks];
    std::vector<Component*> pendingComponents_;
    // Components enabled since the last Start phase that have never started; the null entries
    // are ones destroyed meanwhile. A component that is inactive at the Start phase leaves the
    // queue and comes back with its next OnEnable, so nothing waits here frame after frame.
    std::vector<Component*> startQueue_;
    std::vector<Component*> starting_;  // the queue being worked through; kept for its capacity
    bool componentsHaveHoles_ = false;
    std::uint64_t nextSequence_ = 1;

    std::vector<Handle<GameObject>> destroyQueue_;
    std::vector<Handle<Component>> componentDestroyQueue_;

    std::unordered_map<std::type_index, std::unique_ptr<RegistryBase>> registries_;
    std::unordered_map<std::type_index, std::unique_ptr<SystemBase>> systems_;
    std::vector<std::type_index> systemOrder_;
    // A deque keeps a running hook in place when it adds hooks to its own phase.
    std::deque<std::function<void()>> hooks_[static_cast<int>(FramePhase::Count)];

    RoutineScheduler routines_{time_};
    DelayedCalls delayed_{time_};
    Tweens tweens_{time_};
    Templates templates_;

    std::unordered_map<std::string, SceneBuilder> sceneBuilders_;
    std::string activeScene_;
    std::string pendingScene_;
    std::function<void()> pendingSceneDone_;
    bool scenePending_ = false;
};

}  // namespace platform
