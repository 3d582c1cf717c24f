#include "platform/Engine.h"

#include <algorithm>
#include <cassert>

namespace platform {

namespace {
Engine* current = nullptr;

// Awake order across a build: execution order; ties keep hierarchy order (stable sort).
bool AwakesBefore(const Component* a, const Component* b) {
    return a->ExecutionOrder() < b->ExecutionOrder();
}

// Pre-order walk: the hierarchy order of objects.
void CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.transform().children())
        CollectSubtree(child->gameObject(), out);
}
}  // namespace

Engine::Engine(Services services) : services_(std::move(services)) {
    current = this;
    objects_.reserve(1024);
    for (auto& list : running_)
        list.reserve(1024);
}

Engine::~Engine() {
    // Scene end for everything, persistent objects included.
    std::vector<Transform*> all = roots_;
    for (Transform* root : all)
        DestroyNow(root->gameObject());
    // Systems go after the objects that use them, the latest created first.
    for (auto it = systemOrder_.rbegin(); it != systemOrder_.rend(); ++it)
        systems_.erase(*it);
    if (current == this) current = nullptr;
}

Engine& Engine::Current() {
    assert(current && "no engine is running");
    return *current;
}

bool Engine::HasCurrent() {
    return current != nullptr;
}

void Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    hooks_[static_cast<int>(phase)].push_back(std::move(hook));
}

void Engine::RunHooks(FramePhase phase) {
    for (auto& hook : hooks_[static_cast<int>(phase)])
        hook();
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& object = *owned;
    object.index_ = objects_.size();
    object.born_ = buildDepth_ == 0;
    objects_.push_back(std::move(owned));
    if (parent) {
        object.transform_.parent_ = parent;
        parent->children_.push_back(&object.transform_);
        object.activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    } else {
        roots_.push_back(&object.transform_);
    }
    if (!object.born_) unborn_.push_back(&object);
    return object;
}

void Engine::RemoveRoot(Transform& root) {
    std::erase(roots_, &root);
}

GameObject* Engine::Find(std::string_view name) const {
    for (const auto& object : objects_) {
        if (object->activeInHierarchy() && !object->destroying_ && object->name() == name)
            return object.get();
    }
    return nullptr;
}

RegistryBase& Engine::RegistryFor(std::type_index type, RegistryFactory factory) {
    auto& slot = registries_[type];
    if (!slot) slot = factory();
    return *slot;
}

void Engine::OnComponentAttached(Component& component) {
    component.sequence_ = nextSequence_++;
    component.order_ = component.ExecutionOrder();
    pendingComponents_.push_back(&component);
    GameObject& object = component.gameObject();
    if (object.born_ && object.activeInHierarchy_) {
        AwakeComponent(component);
        if (component.enabled_) EnableComponent(component);
    }
}

void Engine::AwakeComponent(Component& component) {
    if (component.awoken_) return;
    component.awoken_ = true;
    startQueue_.push_back(&component);
    component.Awake();
}

void Engine::EnableComponent(Component& component) {
    if (component.enabledCalled_) return;
    component.enabledCalled_ = true;
    component.OnEnable();
}

void Engine::DisableComponent(Component& component) {
    if (!component.enabledCalled_) return;
    component.enabledCalled_ = false;
    component.OnDisable();
}

void Engine::RefreshActivation(GameObject& object) {
    const Transform* parent = object.transform_.parent();
    const bool active = object.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    if (active == object.activeInHierarchy_) return;
    object.activeInHierarchy_ = active;
    if (object.born_ && !object.destroying_) {
        // Index loop: a hook may add components to this object.
        for (std::size_t i = 0; i < object.components_.size(); ++i) {
            Component& component = *object.components_[i];
            if (active) {
                AwakeComponent(component);
                if (component.enabled_ && object.activeInHierarchy_) EnableComponent(component);
            } else {
                DisableComponent(component);
                routines_.StopAllOf(&component);
            }
        }
    }
    const std::vector<Transform*> children = object.transform_.children();
    for (Transform* child : children)
        RefreshActivation(child->gameObject());
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    object.transform().root().gameObject().persistent_ = true;
}

void Engine::EndBuild() {
    assert(buildDepth_ > 0);
    if (--buildDepth_ > 0) return;
    while (!unborn_.empty()) {
        std::vector<GameObject*> created;
        created.swap(unborn_);
        // Hierarchy order: walk from each new object whose parent was already there.
        std::vector<GameObject*> ordered;
        ordered.reserve(created.size());
        for (GameObject* object : created) {
            const Transform* parent = object->transform().parent();
            if (parent && !parent->gameObject().born_) continue;
            std::vector<GameObject*> subtree;
            CollectSubtree(*object, subtree);
            for (GameObject* o : subtree) {
                if (!o->born_) ordered.push_back(o);
            }
        }
        std::vector<Component*> toAwake;
        for (GameObject* object : ordered) {
            object->born_ = true;
            for (const auto& c : object->components_)
                toAwake.push_back(c.get());
        }
        std::stable_sort(toAwake.begin(), toAwake.end(), AwakesBefore);
        for (Component* component : toAwake) {
            GameObject& object = component->gameObject();
            if (!object.activeInHierarchy_ || object.destroying_ || component->destroying_) continue;
            AwakeComponent(*component);
            if (component->enabled_ && object.activeInHierarchy_) EnableComponent(*component);
        }
    }
}

GameObject* Engine::Instantiate(const Template& source, Transform* parent) {
    BeginBuild();
    GameObject& root = CreateObject(source.name, parent);
    if (source.build) source.build(root);
    EndBuild();
    return &root;
}

GameObject* Engine::Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) {
    BeginBuild();
    GameObject& root = CreateObject(source.name, parent);
    if (source.build) source.build(root);
    root.transform().SetPositionAndRotation(position, rotation);
    EndBuild();
    return &root;
}

GameObject* Engine::Instantiate(std::string_view path, Transform* parent) {
    const Template* source = templates_.Load(path);
    return source ? Instantiate(*source, parent) : nullptr;
}

void Engine::Destroy(GameObject* object, double delaySeconds) {
    if (!object || object->destroying_) return;
    if (delaySeconds > 0.0) {
        Handle<GameObject> target(object);
        delayed_.After(
            delaySeconds, [this, target] { Destroy(target.get()); }, Clock::Game, object);
        return;
    }
    object->destroying_ = true;
    destroyQueue_.emplace_back(object);
    if (!inFrame_) ProcessDestroys();
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    component->destroying_ = true;
    componentDestroyQueue_.emplace_back(component);
    if (!inFrame_) ProcessDestroys();
}

void Engine::ProcessDestroys() {
    // Hooks may destroy more; keep going until nothing is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Handle<Component>> components;
        components.swap(componentDestroyQueue_);
        for (const Handle<Component>& c : components) {
            if (c) DestroyComponentNow(*c);
        }
        std::vector<Handle<GameObject>> objects;
        objects.swap(destroyQueue_);
        for (const Handle<GameObject>& o : objects) {
            if (o) DestroyNow(*o);
        }
    }
}

void Engine::DestroyNow(GameObject& object) {
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree)
        o->destroying_ = true;
    // OnDisable, then OnDestroy, parent first; the objects still exist during both.
    for (GameObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            DisableComponent(c);
            routines_.StopAllOf(&c);
        }
    }
    for (GameObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            routines_.StopAllOf(&c);
            if (c.awoken_) c.OnDestroy();
        }
    }
    // Detach the subtree's root, then free it children first.
    if (Transform* parent = object.transform_.parent_) {
        std::erase(parent->children_, &object.transform_);
        object.transform_.parent_ = nullptr;
    } else {
        RemoveRoot(object.transform_);
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        for (const auto& c : o->components_)
            ForgetComponent(*c);
        std::erase(unborn_, o);
        o->EndLife();
        const std::size_t index = o->index_;
        if (index + 1 != objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->index_ = index;
        }
        objects_.pop_back();
    }
}

void Engine::DestroyComponentNow(Component& component) {
    DisableComponent(component);
    routines_.StopAllOf(&component);
    if (component.awoken_) component.OnDestroy();
    routines_.StopAllOf(&component);
    ForgetComponent(component);
    auto& list = component.gameObject().components_;
    std::erase_if(list, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
}

void Engine::ForgetComponent(Component& component) {
    component.destroying_ = true;
    for (RegistryBase* registry : component.registries_)
        registry->Remove(&component);
    component.registries_.clear();
    std::erase(pendingComponents_, &component);
    std::erase(startQueue_, &component);
    const RunEntry key{component.order_, component.sequence_, nullptr};
    for (int phase = 0; phase < kFrameHooks; ++phase) {
        if ((component.frameHooks_ & (1u << phase)) == 0) continue;
        auto& list = running_[phase];
        const auto it = std::lower_bound(list.begin(), list.end(), key, RunsEarlier);
        if (it != list.end() && it->component == &component) {
            it->component = nullptr;
            componentsHaveHoles_ = true;
        }
    }
    component.EndLife();
}

// ---------------------------------------------------------------------------------------------
// The frame

bool Engine::RunsEarlier(const RunEntry& a, const RunEntry& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
}

void Engine::MergePendingComponents() {
    if (componentsHaveHoles_) {
        for (auto& list : running_)
            std::erase_if(list, [](const RunEntry& e) { return e.component == nullptr; });
        componentsHaveHoles_ = false;
    }
    if (pendingComponents_.empty()) return;
    for (int phase = 0; phase < kFrameHooks; ++phase) {
        auto& list = running_[phase];
        const std::size_t middle = list.size();
        for (Component* c : pendingComponents_) {
            if (c->frameHooks_ & (1u << phase)) list.push_back({c->order_, c->sequence_, c});
        }
        if (list.size() == middle) continue;
        std::sort(list.begin() + static_cast<std::ptrdiff_t>(middle), list.end(), RunsEarlier);
        std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(middle), list.end(),
                           RunsEarlier);
    }
    pendingComponents_.clear();
}

void Engine::RunStarts() {
    if (startQueue_.empty()) return;
    std::vector<Component*> queue;
    queue.swap(startQueue_);
    std::stable_sort(queue.begin(), queue.end(), [](const Component* a, const Component* b) {
        if (a->order_ != b->order_) return a->order_ < b->order_;
        return a->sequence_ < b->sequence_;
    });
    std::vector<Component*> waiting;
    for (Component* component : queue) {
        // A Start may destroy a later one: skip those the destroy already forgot.
        if (component->destroying_ || !component->alive()) continue;
        if (component->started_) continue;
        if (!component->isActiveAndEnabled()) {
            waiting.push_back(component);
            continue;
        }
        component->started_ = true;
        component->Start();
    }
    startQueue_.insert(startQueue_.begin(), waiting.begin(), waiting.end());
}

template <class Hook>
void Engine::ForEachRunning(int phase, Hook hook) {
    // Components attached during the loop wait in the pending list for the next frame.
    const std::vector<RunEntry>& list = running_[phase];
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].component;
        if (!c || !c->started_ || c->destroying_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_)
            continue;
        hook(*c);
    }
}

void Engine::Tick(double realSeconds) {
    inFrame_ = true;

    // 1. Clocks.
    time_.unscaledDeltaTime = realSeconds;
    time_.deltaTime = realSeconds * time_.timeScale;
    time_.realTime += time_.unscaledDeltaTime;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    MergePendingComponents();

    // 2. Physics: as many fixed steps as fit into the accumulated game time.
    fixedAccumulator_ += time_.deltaTime;
    while (fixedAccumulator_ >= time_.fixedDeltaTime - kTimeEpsilon) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ForEachRunning(0, [](Component& c) { c.FixedUpdate(); });
        RunHooks(FramePhase::FixedStep);
    }

    // 3. Input.
    services_.input->BeginFrame();
    RunHooks(FramePhase::Input);

    // 4. Start, 5. Update.
    RunStarts();
    ForEachRunning(1, [](Component& c) { c.Update(); });
    RunHooks(FramePhase::Navigation);

    // 6. Routines, then delayed calls.
    routines_.ResumeDue();
    delayed_.RunDue();

    // 7. Tweens, 8. animators.
    tweens_.Advance();
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Animation);

    // 9. LateUpdate, 10. draw.
    ForEachRunning(2, [](Component& c) { c.LateUpdate(); });
    RunHooks(FramePhase::Camera);
    RunHooks(FramePhase::Draw);

    // 11. End of frame.
    EndOfFrame();
    inFrame_ = false;
}

void Engine::EndOfFrame() {
    ProcessDestroys();
    if (scenePending_) LoadPendingScene();
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    sceneBuilders_.insert_or_assign(std::move(name), std::move(builder));
}

bool Engine::HasScene(std::string_view name) const {
    return sceneBuilders_.contains(std::string(name));
}

bool Engine::LoadSceneAsync(std::string_view name, std::function<void()> done) {
    if (!HasScene(name)) return false;
    pendingScene_ = std::string(name);
    pendingSceneDone_ = std::move(done);
    scenePending_ = true;
    return true;
}

bool Engine::LoadScene(std::string_view name) {
    if (!LoadSceneAsync(name)) return false;
    ProcessDestroys();
    LoadPendingScene();
    return true;
}

void Engine::UnloadScene() {
    std::vector<Transform*> sceneRoots;
    for (Transform* root : roots_) {
        if (!root->gameObject().persistent_) sceneRoots.push_back(root);
    }
    for (Transform* root : sceneRoots) {
        root->gameObject().destroying_ = true;
        destroyQueue_.emplace_back(&root->gameObject());
    }
    ProcessDestroys();
}

void Engine::LoadPendingScene() {
    scenePending_ = false;
    std::function<void()> done = std::move(pendingSceneDone_);
    pendingSceneDone_ = {};
    UnloadScene();
    activeScene_ = pendingScene_;
    const SceneBuilder& builder = sceneBuilders_.at(activeScene_);
    BeginBuild();
    builder(*this);
    EndBuild();
    if (done) done();
}

}  // namespace platform
