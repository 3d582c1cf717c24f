#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace platform {

class GameObject;

// Position, rotation and scale of a game object relative to its parent. Axes: x right, y up,
// z forward (the island plane is x/z). The order of children is meaningful: a slot number is a
// child index.
class Transform {
public:
    explicit Transform(GameObject& owner) : gameObject_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *gameObject_; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    Transform* Find(std::string_view childName) const;  // direct children only
    bool IsChildOf(const Transform& ancestor) const;    // true for itself too
    Transform& root();

    // Local placement.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& value) {
        localPosition_ = value;
        Translated();
    }
    void SetLocalRotation(const glm::quat& value) {
        localRotation_ = glm::normalize(value);
        Reframed();
    }
    void SetLocalScale(const glm::vec3& value) {
        localScale_ = value;
        Reframed();
    }
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World placement. Cached, and worked out again only after this transform or one of its
    // parents changed, with the same arithmetic as walking the parents every time. A root's is
    // its local one, read without working out its matrix.
    glm::vec3 position() const {
        if (!parent_) return localPosition_;
        if (worldDirty_) UpdateWorld();
        return worldPosition_;
    }
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const {
        if (!parent_) return localRotation_;
        if (worldDirty_) UpdateWorld();
        return worldRotation_;
    }
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const {
        if (!parent_) return localScale_;
        if (worldDirty_) UpdateWorld();
        return worldScale_;
    }
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    void SetForward(const glm::vec3& direction);

    glm::mat4 localToWorldMatrix() const {
        if (worldDirty_) UpdateWorld();
        return worldMatrix_;
    }
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    // Turns forward toward a point; nothing happens when the point is the own position.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void LookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0)) {
        LookAt(target.position(), worldUp);
    }
    void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }

    // Whoever must hear that the world placement of this transform changed (the physics world,
    // for transforms that carry colliders or bodies). Told once; told again only after it calls
    // HearNextChange, and a change walks no further into a subtree where nobody waits for one.
    class Watcher {
    public:
        virtual void TransformChanged(Transform& transform) = 0;

    protected:
        ~Watcher() = default;
    };
    // One watcher at a time (null: none), with what it keeps about this transform. A new watcher
    // hears the next change, and every kind of change.
    void Watch(Watcher* watcher, void* data = nullptr) {
        watcher_ = watcher;
        watchData_ = watcher ? data : nullptr;
        ignoreMovesFrom_ = nullptr;
        hearing_ = watcher != nullptr;
        if (hearing_) Unquiet();
    }
    void HearNextChange() {
        if (!watcher_ || hearing_) return;
        hearing_ = true;
        Unquiet();
    }
    // Moves alone made on `carrier` or a parent of it need not reach the watcher: what it keeps
    // here rides along with the carrier (null: every change reaches it). Turns, scalings, new
    // parents and moves below the carrier still do.
    void IgnoreMovesFrom(const Transform* carrier) {
        if (!watcher_) carrier = nullptr;
        if (carrier == ignoreMovesFrom_) return;
        ignoreMovesFrom_ = carrier;
        Unquiet();
    }
    Watcher* watcher() const { return watcher_; }
    void* watchData() const { return watchData_; }

    // Counters of this transform's own changes (not its parents'): every change, and every change
    // but a move. A watcher that keeps their sums along a chain of parents can tell a child that
    // only rode along with a moving parent from one whose place under that parent changed.
    std::uint64_t localChanges() const { return localChanges_; }
    std::uint64_t frameChanges() const { return frameChanges_; }

private:
    friend class Engine;
    glm::mat4 localMatrix() const;
    // Marks this placement and every child's as stale and tells the watchers that wait. A quiet
    // transform (stale, with nobody waiting in its subtree) needs no walk.
    void Invalidate(bool moveOnly) {
        if (!quiet_) InvalidateSubtree(*this, moveOnly);
    }
    void InvalidateSubtree(const Transform& origin, bool moveOnly);
    // Someone in this subtree waits for changes again: the walks must reach it.
    void Unquiet() {
        for (Transform* t = this; t && (t->quiet_ || t->quietToMovesOf_); t = t->parent_) {
            t->quiet_ = false;
            t->quietToMovesOf_ = nullptr;
        }
    }
    void Translated() {
        ++localChanges_;
        Invalidate(true);
    }
    void Reframed() {
        ++localChanges_;
        ++frameChanges_;
        Invalidate(false);
    }
    void UpdateWorld() const;
    const glm::mat4& localToWorldMatrixRef() const {
        if (worldDirty_) UpdateWorld();
        return worldMatrix_;
    }
    const glm::quat& rotationRef() const {
        if (worldDirty_) UpdateWorld();
        return worldRotation_;
    }
    const glm::vec3& lossyScaleRef() const {
        if (worldDirty_) UpdateWorld();
        return worldScale_;
    }

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Watcher* watcher_ = nullptr;
    void* watchData_ = nullptr;
    bool hearing_ = false;  // the watcher waits for the next change
    const Transform* ignoreMovesFrom_ = nullptr;
    std::uint64_t localChanges_ = 0;
    std::uint64_t frameChanges_ = 0;

    mutable glm::mat4 worldMatrix_{1.0f};
    mutable glm::mat4 inverseWorldMatrix_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldPosition_{0.0f};
    mutable glm::vec3 worldScale_{1.0f};
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
    // Stale, and nobody in the subtree waits for a change (so every child is quiet too). Only a
    // stale placement can be quiet: working one out makes it, and its parents, walkable again.
    mutable bool quiet_ = false;
    // Stale, and whoever waits in the subtree ignores moves made on this carrier or its parents
    // (items riding in a carried stack): such a move need not walk it. Null: not so.
    mutable const Transform* quietToMovesOf_ = nullptr;
};

// Rotation that turns +z toward direction with the given up; identity for a zero direction.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up = glm::vec3(0, 1, 0));
// Euler angles in degrees, applied z, then x, then y (yaw last), the convention designers use.
glm::quat EulerDegrees(const glm::vec3& degrees);
glm::vec3 ToEulerDegrees(const glm::quat& rotation);

}  // namespace platform
