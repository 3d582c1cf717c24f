#include "platform/Engine.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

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

// Destroyed itself or going with an ancestor.
bool Dying(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (t->gameObject().destroying()) return true;
    }
    return false;
}

// Sibling indices from the root down; comparing two of them compares hierarchy order. The roots'
// places come from `rootIndex` (a scene has many roots; looking each one up would be quadratic).
std::vector<int> HierarchyPath(const Transform& transform,
                               const std::unordered_map<const Transform*, int>& rootIndex) {
    std::vector<int> path;
    const Transform* t = &transform;
    for (; t->parent(); t = t->parent())
        path.push_back(t->GetSiblingIndex());
    path.push_back(rootIndex.at(t));
    std::reverse(path.begin(), path.end());
    return path;
}
}  // namespace

Engine::Engine(Services services) : services_(std::move(services)) {
    current = this;
    objects_.reserve(1024);
    for (auto& list : running_)
        list.reserve(1024);
}

Engine::~Engine() {
    assert(walkDepth_ == 0 && "the engine ends inside one of its own walks");
    // Scene end for everything, persistent objects included. An OnDestroy may destroy or create
    // other roots; go on until none is left.
    while (!roots_.empty()) {
        for (Transform* root : roots_) {
            root->gameObject().destroying_ = true;
            destroyQueue_.emplace_back(&root->gameObject());
        }
        ProcessDestroys();
    }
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
    // A hook may add hooks to this phase (a system created on first use plugs itself in); they
    // run from the next pass on.
    auto& hooks = hooks_[static_cast<int>(phase)];
    const std::size_t count = hooks.size();
    for (std::size_t i = 0; i < count; ++i)
        hooks[i]();
}

void Engine::LeaveWalk() {
    assert(walkDepth_ > 0);
    // Between frames the end of the outermost walk is the end of the frame for destroys.
    if (--walkDepth_ == 0 && !inFrame_) ProcessDestroys();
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
    // Nothing awakes on an object that is on its way out (one an OnDestroy hangs on a dying parent).
    if (object.born_ && object.activeInHierarchy_ && !Dying(object)) {
        const WalkScope walk(*this);
        AwakeComponent(component);
        if (component.enabled_ && !component.destroying_ && object.activeInHierarchy_ && !Dying(object))
            EnableComponent(component);
    }
}

void Engine::AwakeComponent(Component& component) {
    if (component.awoken_) return;
    component.awoken_ = true;
    component.Awake();
}

void Engine::EnableComponent(Component& component) {
    if (component.enabledCalled_) return;
    component.enabledCalled_ = true;
    if (!component.started_ && component.startSlot_ == Component::kNoStartSlot) {
        component.startSlot_ = startQueue_.size();
        startQueue_.push_back(&component);
    }
    component.OnEnable();
}

void Engine::DisableComponent(Component& component) {
    if (!component.enabledCalled_) return;
    component.enabledCalled_ = false;
    component.OnDisable();
}

void Engine::RefreshActivation(GameObject& object) {
    const WalkScope walk(*this);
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
    // The build's own walk scope (opened by BeginBuild) closes last, after the awakening.
    struct Close {
        Engine& engine;
        ~Close() { engine.LeaveWalk(); }
    } close{*this};
    if (--buildDepth_ > 0) return;
    while (!unborn_.empty()) {
        std::vector<GameObject*> created;
        created.swap(unborn_);
        // Hierarchy order: walk from each new object whose parent was already there, those taken
        // in hierarchy order too (a sibling index may have been set after creation).
        std::vector<std::pair<std::vector<int>, GameObject*>> tops;
        for (GameObject* object : created) {
            const Transform* parent = object->transform().parent();
            if (!parent || parent->gameObject().born_) tops.emplace_back(std::vector<int>{}, object);
        }
        if (tops.size() > 1) {
            std::unordered_map<const Transform*, int> rootIndex;
            rootIndex.reserve(roots_.size());
            for (std::size_t i = 0; i < roots_.size(); ++i)
                rootIndex.emplace(roots_[i], static_cast<int>(i));
            for (auto& [path, object] : tops)
                path = HierarchyPath(object->transform(), rootIndex);
            std::sort(tops.begin(), tops.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        std::vector<GameObject*> ordered;
        ordered.reserve(created.size());
        for (const auto& top : tops) {
            std::vector<GameObject*> subtree;
            CollectSubtree(*top.second, subtree);
            for (GameObject* o : subtree) {
                // Born here: an old object moved under a new one may hold a later top.
                if (!o->born_) {
                    o->born_ = true;
                    ordered.push_back(o);
                }
            }
        }
        std::vector<Component*> toAwake;
        for (GameObject* object : ordered) {
            for (const auto& c : object->components_) toAwake.push_back(c.get());
        }
        std::stable_sort(toAwake.begin(), toAwake.end(), AwakesBefore);
        // An Awake may destroy or deactivate what comes after it: those are skipped.
        for (Component* component : toAwake) {
            GameObject& object = component->gameObject();
            if (!object.activeInHierarchy_ || component->destroying_ || Dying(object)) continue;
            AwakeComponent(*component);
            if (component->enabled_ && object.activeInHierarchy_ && !component->destroying_ && !Dying(object))
                EnableComponent(*component);
        }
    }
}

GameObject* Engine::Instantiate(const Template& source, Transform* parent) {
    BeginBuild();
    GameObject& root = CreateObject(source.name, parent);
    const Handle<GameObject> result(root);
    if (source.build) source.build(root);
    EndBuild();
    return result.get();
}

GameObject* Engine::Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) {
    BeginBuild();
    GameObject& root = CreateObject(source.name, parent);
    const Handle<GameObject> result(root);
    if (source.build) source.build(root);
    root.transform().SetPositionAndRotation(position, rotation);
    EndBuild();
    return result.get();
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
    // Inside a walk the destroys wait for its end; inside this loop they join the queue.
    if (walkDepth_ > 0) return;
    if (destroyQueue_.empty() && componentDestroyQueue_.empty()) return;
    ++walkDepth_;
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
    --walkDepth_;
}

void Engine::DestroyNow(GameObject& object) {
    std::vector<GameObject*> doomed;
    CollectSubtree(object, doomed);
    for (GameObject* o : doomed)
        o->destroying_ = o->doomed_ = true;
    // The hooks may hang new children on a dying object: those go too, with hooks of their own.
    std::size_t hooked = 0;
    while (hooked < doomed.size()) {
        const std::size_t end = doomed.size();
        RunDestroyHooks(doomed, hooked, end);
        hooked = end;
        for (std::size_t i = 0; i < doomed.size(); ++i) {
            for (Transform* child : doomed[i]->transform_.children_) {
                GameObject& c = child->gameObject();
                if (c.doomed_) continue;
                c.destroying_ = c.doomed_ = true;
                doomed.push_back(&c);
            }
        }
    }
    // Detach what hangs on a survivor (the subtree's root, or one a hook moved away), then free
    // children first.
    for (GameObject* o : doomed) {
        Transform* parent = o->transform_.parent_;
        if (!parent) {
            RemoveRoot(o->transform_);
        } else if (!parent->gameObject().doomed_) {
            std::erase(parent->children_, &o->transform_);
            o->transform_.parent_ = nullptr;
            // What the parents knew about the waiting watchers below may name a freed transform.
            parent->Unquiet();
        }
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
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

void Engine::RunDestroyHooks(const std::vector<GameObject*>& doomed, std::size_t from, std::size_t to) {
    // OnDisable, then OnDestroy, parent first; the objects still exist during both. Index loops:
    // a hook may add components.
    for (std::size_t i = from; i < to; ++i) {
        GameObject& o = *doomed[i];
        for (std::size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            DisableComponent(c);
            routines_.StopAllOf(&c);
        }
    }
    for (std::size_t i = from; i < to; ++i) {
        GameObject& o = *doomed[i];
        for (std::size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            if (c.awoken_) c.OnDestroy();
        }
    }
}

void Engine::DestroyComponentNow(Component& component) {
    DisableComponent(component);
    routines_.StopAllOf(&component);
    if (component.awoken_) component.OnDestroy();
    ForgetComponent(component);
    auto& list = component.gameObject().components_;
    std::erase_if(list, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
}

void Engine::ForgetComponent(Component& component) {
    component.destroying_ = true;
    // The last word on its routines: none may outlive it, whoever started them.
    routines_.StopAllOf(&component);
    for (RegistryBase* registry : component.registries_) registry->Remove(&component);
    component.registries_.clear();
    std::erase(pendingComponents_, &component);
    if (component.startSlot_ != Component::kNoStartSlot) {
        startQueue_[component.startSlot_] = nullptr;
        component.startSlot_ = Component::kNoStartSlot;
    }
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
    // Components enabled from here on wait for the next frame's Start phase.
    starting_.swap(startQueue_);
    std::erase(starting_, nullptr);
    for (Component* component : starting_)
        component->startSlot_ = Component::kNoStartSlot;
    std::sort(starting_.begin(), starting_.end(), [](const Component* a, const Component* b) {
        if (a->order_ != b->order_) return a->order_ < b->order_;
        return a->sequence_ < b->sequence_;
    });
    for (Component* component : starting_) {
        // Destroys wait for the end of the frame, so every entry is still there. One that went
        // inactive again comes back with its next OnEnable.
        if (component->destroying_ || component->started_ || !component->isActiveAndEnabled()) continue;
        component->started_ = true;
        component->Start();
    }
    starting_.clear();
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
        time_.fixedTime += time_.fixedDeltaTime;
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
