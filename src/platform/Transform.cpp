/*
 * Keeps local position, rotation and scale for a tree of transforms and derives cached world
 * values from them. World setters convert their input into the parent's frame and store the local
 * result, so the parent link must be in place first. InvalidateSubtree marks caches stale and
 * tells waiting watchers; UpdateWorld rebuilds one transform from its parent's values when a stale
 * one is read.
 */
#include "platform/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace platform {

// Builds a right-angled frame with z along direction and y as near to up as that allows. A
// direction too short to normalize gives the identity rotation.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
    const float length = glm::length(direction);
    if (length < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 z = direction / length;
    glm::vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Looking straight along up: pick any sideways axis.
        x = glm::cross(glm::vec3(0, 0, 1), z);
        if (glm::length(x) < 1e-6f) x = glm::cross(glm::vec3(1, 0, 0), z);
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat EulerDegrees(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 ToEulerDegrees(const glm::quat& q) {
    // Inverse of EulerDegrees (R = Ry * Rx * Rz), angles in [0, 360).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    // sx is clamped because rounding can push it just past 1, where asin returns NaN.
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis, so z stays 0 and y
        // takes the whole turn: (90, 30, 10) comes back as about (90, 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
    }
    auto wrap = [](float degrees) {
        float d = std::fmod(degrees, 360.0f);
        if (d < 0) d += 360.0f;
        if (d >= 359.9995f) d = 0.0f;
        return d;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

// With keepWorld the world pose is read before relinking and converted back under the new parent;
// without it the local values stay and the world pose follows the new parent.
void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    const glm::vec3 worldScale = lossyScale();

    Engine& engine = gameObject_->engine();
    if (parent_) {
        std::erase(parent_->children_, this);
        // What the old parents knew about this subtree's watchers no longer holds.
        parent_->Unquiet();
    } else {
        engine.RemoveRoot(*this);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        engine.AddRoot(*this);
    }
    Reframed();
    // Whoever waits below must still be reached through the new parents.
    if (parent_ && !quiet_) parent_->Unquiet();
    if (keepWorld) {
        SetPositionAndRotation(worldPosition, worldRotation);
        const glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // A parent scale near zero cannot be divided out, so the world value is used as it is;
        // otherwise world 6 under parent 2 gives local 3.
        auto divide = [](float a, float b) { return std::abs(b) < 1e-9f ? a : a / b; };
        SetLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                       divide(worldScale.z, parentScale.z)});
    }
    engine.RefreshActivation(*gameObject_);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>& siblings = parent_ ? parent_->children_ : gameObject_->engine().roots();
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

// The index counts places after this transform is taken out: moving A to 1 in A, B, C gives B, A,
// C. Values out of range go to the nearest end.
void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>& siblings = parent_ ? parent_->children_ : gameObject_->engine().rootsForEdit();
    std::erase(siblings, this);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* child : children_) {
        if (child->gameObject().name() == childName) return child;
    }
    return nullptr;
}

// A transform counts as its own child, so SetParent also refuses to make it its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

glm::vec3 Transform::localEulerAngles() const {
    return ToEulerDegrees(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    localRotation_ = EulerDegrees(degrees);
    Reframed();
}

glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

namespace {

// Whether a move made on `origin` is one that ignoring the moves of `carrier` covers.
bool MovesWith(const Transform* carrier, const Transform& origin) {
    return carrier && (carrier == &origin || carrier->IsChildOf(origin));
}

}  // namespace

// Skips children marked quiet_, which are already stale with no watcher waiting below. On the way
// back up, each visited transform records whether its subtree is quiet, or waits only for changes
// other than one carrier's moves.
void Transform::InvalidateSubtree(const Transform& origin, bool moveOnly) {
    worldDirty_ = true;
    inverseDirty_ = true;
    if (hearing_ && !(moveOnly && MovesWith(ignoreMovesFrom_, origin))) {
        // Cleared before the call, so a hearing_ set again during it survives and is counted
        // below.
        hearing_ = false;
        watcher_->TransformChanged(*this);
    }
    bool quiet = !hearing_;
    // The one carrier whose moves every waiting watcher here ignores, if there is one.
    const Transform* carrier = hearing_ ? ignoreMovesFrom_ : nullptr;
    bool oneCarrier = !hearing_ || ignoreMovesFrom_;
    for (Transform* child : children_) {
        if (child->quiet_) continue;
        if (!(moveOnly && MovesWith(child->quietToMovesOf_, origin)))
            child->InvalidateSubtree(origin, moveOnly);
        if (child->quiet_) continue;
        quiet = false;
        // Two children that ignore different carriers leave no single one to record, so a later
        // move must descend here again.
        if (!child->quietToMovesOf_ || (carrier && carrier != child->quietToMovesOf_)) {
            oneCarrier = false;
        } else {
            carrier = child->quietToMovesOf_;
        }
    }
    quiet_ = quiet;
    quietToMovesOf_ = !quiet && oneCarrier ? carrier : nullptr;
}

void Transform::UpdateWorld() const {
    // The same products, in the same order, as the walk up the parents these values replace, so
    // cached and uncached results agree to the last bit.
    if (parent_) {
        const glm::mat4& parentMatrix = parent_->localToWorldMatrixRef();
        worldMatrix_ = parentMatrix * localMatrix();
        worldPosition_ = glm::vec3(parentMatrix * glm::vec4(localPosition_, 1.0f));
        worldRotation_ = parent_->rotationRef() * localRotation_;
        // Multiplied per axis without regard to rotation: under a parent scaled (2, 1, 1), a child
        // turned 90 degrees about z still gets x scale 2, though worldMatrix_ stretches its x axis
        // by 1.
        worldScale_ = parent_->lossyScaleRef() * localScale_;
    } else {
        worldMatrix_ = localMatrix();
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldDirty_ = false;
    // A fresh cache can go stale again, so the next invalidation must not skip this transform.
    quiet_ = false;
    quietToMovesOf_ = nullptr;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    if (worldDirty_) UpdateWorld();
    if (inverseDirty_) {
        inverseWorldMatrix_ = glm::inverse(worldMatrix_);
        inverseDirty_ = false;
    }
    return inverseWorldMatrix_;
}

void Transform::SetPosition(const glm::vec3& world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Translated();
}

void Transform::SetRotation(const glm::quat& world) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding from building up over repeated sets.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
    Reframed();
}

glm::vec3 Transform::eulerAngles() const {
    return ToEulerDegrees(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerDegrees(degrees));
}

void Transform::SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
}

// A near-zero direction sets the world rotation to identity here, whereas LookAt leaves the
// rotation unchanged.
void Transform::SetForward(const glm::vec3& direction) {
    SetRotation(LookRotation(direction));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrixRef() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    // Called only to refresh inverseWorldMatrix_; the returned copy is dropped.
    worldToLocalMatrix();
    return glm::vec3(inverseWorldMatrix_ * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    // Undoes rotation alone, so the vector keeps its length whatever the scale.
    return glm::inverse(rotation()) * world;
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 direction = target - position();
    if (glm::length(direction) < 1e-6f) return;
    SetRotation(LookRotation(direction, worldUp));
}

}  // namespace platform
