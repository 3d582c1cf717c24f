/*
 * Gathers the engine's present state into flat lists for one frame: mesh instances split by shape
 * and opacity, large floors, and ground shadows. Body offsets and animator poses are collected
 * first into tables sorted by object address, and later passes find the nearest entry by walking
 * up an object's parents. Renderers and particles both go through one function that picks the
 * list, while shadows are sized, sorted by strength and thinned out last. The tables hold plain
 * pointers to game objects, which must stay alive while they are in use.
 */
#include "app/DrawList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/NavAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "stack/StackItem.h"

namespace app {

namespace {

using platform::GameObject;
using platform::PrimitiveShape;

constexpr float kTau = 6.2831853f;

// Finds a word anywhere in the name, ignoring case, so "RunFast" counts as "run", but so does
// "Trunk".
bool NameHas(std::string_view name, std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words) {
        const auto found =
            std::search(name.begin(), name.end(), word.begin(), word.end(), [](char a, char b) {
                // std::tolower is undefined for negative values, which a plain char may hold,
                // hence the casts.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            });
        if (found != name.end()) return true;
    }
    return false;
}

// The list must already be sorted by address, or the binary search misses items.
template <class T>
bool Has(const std::vector<const T*>& sorted, const T* item) {
    return std::binary_search(sorted.begin(), sorted.end(), item);
}

// Height is left out because the shadow lies flat, and a mirrored (negative) scale still gives a
// positive size.
float HorizontalScale(const glm::vec3& scale) {
    return std::max(std::abs(scale.x), std::abs(scale.z));
}

}  // namespace

DrawList::DrawList() {
    for (auto& list : opaque_)
        list.reserve(256);
    for (auto& list : transparent_)
        list.reserve(32);
    floors_.reserve(8);
    shadows_.reserve(256);
    poses_.reserve(64);
    casters_.reserve(256);
}

void DrawList::Clear() {
    for (auto& list : opaque_)
        list.clear();
    for (auto& list : transparent_)
        list.clear();
    floors_.clear();
    shadows_.clear();
    coveringShadows_.clear();
    poses_.clear();
    casters_.clear();
    shifts_.clear();
    particles_ = 0;
}

// Floors are kept out of the opaque lists, so they are added on their own; shadows are not
// counted.
std::size_t DrawList::instanceCount() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < kShapeCount; ++i)
        count += opaque_[i].size() + transparent_[i].size();
    return count + floors_.size();
}

// The passes append, so the lists are emptied first. Shifts and poses must precede the renderers,
// which look them up, and the shadows need the shifts too.
void DrawList::Collect(platform::Engine& engine) {
    Clear();
    CollectShifts(engine);
    CollectPoses(engine);
    CollectRenderers(engine);
    CollectParticles(engine);
    CollectShadows(engine);
}

void DrawList::Add(const glm::mat4& model, const glm::vec4& color, const glm::vec3& emission,
                   PrimitiveShape shape) {
    const auto index = static_cast<std::size_t>(shape);
    // The index check keeps an out-of-range shape from reaching past the arrays.
    if (index >= kShapeCount || color.a <= 0.0f) return;
    const bool opaque = color.a >= 0.999f;
    // The lengths of the first and third columns are the model's x and z scales, whatever its
    // rotation. The smaller one decides, so a 40 by 3 box stays an ordinary one.
    const bool floor =
        opaque && shape == PrimitiveShape::Box &&
        std::min(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[2]))) >= kFloorSize;
    auto& list = floor ? floors_ : opaque ? opaque_[index] : transparent_[index];
    list.push_back({model, color, glm::vec4(emission, 0.0f)});
}

// The first matching group wins, so a name with both "walk" and "attack" lunges.
glm::mat4 DrawList::PoseFor(const platform::Animator& animator) {
    const std::string_view state = animator.stateName();
    const float t = animator.normalizedTime();
    glm::mat4 pose(1.0f);
    if (NameHas(state, {"dead", "die"})) {
        // Falls back onto the ground over the first third of the clip and stays there.
        const float fall = std::clamp(t * 3.0f, 0.0f, 1.0f);
        // At t = 0.2 the fall is 0.6 complete, a tilt of 51 degrees; the clamp holds it at 85 from
        // a third onwards.
        pose = glm::rotate(pose, -glm::radians(85.0f) * fall, glm::vec3(1, 0, 0));
    } else if (NameHas(state, {"swing", "attack", "hit", "chop", "harvest", "mine", "work", "shoot"})) {
        // A lunge forward that peaks halfway through the clip, with a twist of the shoulders.
        const float lunge = std::sin(t * kTau * 0.5f);
        // glm::rotate multiplies on the right, so the lean below acts on the mesh first and this
        // twist then turns the leaning body.
        pose = glm::rotate(pose, glm::radians(-25.0f) * lunge, glm::vec3(0, 1, 0));
        pose = glm::rotate(pose, glm::radians(22.0f) * lunge, glm::vec3(1, 0, 0));
    } else if (NameHas(state, {"run", "walk", "move"})) {
        // Two steps per loop: a hop each, a sway from side to side and a lean into the stride.
        const float step = std::abs(std::sin(t * kTau));
        // The absolute sine peaks at t = 0.25 and 0.75, while the signed one below sways to
        // opposite sides on those two steps.
        pose = glm::translate(pose, glm::vec3(0.0f, 0.09f * step, 0.0f));
        pose = glm::rotate(pose, glm::radians(4.0f) * std::sin(t * kTau), glm::vec3(0, 0, 1));
        pose = glm::rotate(pose, glm::radians(8.0f), glm::vec3(1, 0, 0));
    } else if (NameHas(state, {"idle", "wait", "stand"})) {
        const float breath = std::sin(t * kTau);
        // The sides draw in as the height grows: at t = 0.25 the body is 1.025 tall and 0.99 wide.
        pose =
            glm::scale(pose, glm::vec3(1.0f - 0.01f * breath, 1.0f + 0.025f * breath, 1.0f - 0.01f * breath));
    }
    if (animator.previousStateName().empty() || animator.crossFadeWeight() >= 1.0f) return pose;
    // Through a cross-fade the pose grows from standing, so a swing does not snap in.
    const float w = std::clamp(animator.crossFadeWeight(), 0.0f, 1.0f);
    // The weights add up to 1, so the bottom row stays 0, 0, 0, 1 and the blend is still an affine
    // matrix.
    return glm::mat4(1.0f) * (1.0f - w) + pose * w;
}

// An animator that is disabled or has no controller gets no entry, so its children take the pose
// of the next posed parent above it, if there is one.
void DrawList::CollectPoses(platform::Engine& engine) {
    for (const platform::Animator* animator : engine.FindObjectsOfType<platform::Animator>()) {
        if (!animator->isActiveAndEnabled() || animator->controller() == nullptr) continue;
        const glm::mat4 place = animator->transform().localToWorldMatrix();
        // Read from right to left, this takes a world-space point into the animator's frame, poses
        // it there and brings it back. The result can therefore be applied to the world matrix of
        // any child.
        poses_.emplace_back(&animator->gameObject(), place * PoseFor(*animator) * glm::inverse(place));
    }
    std::sort(poses_.begin(), poses_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The search starts at the object itself and stops at the nearest entry, so poses of nested
// animators do not add up. The pointer refers into poses_ and is valid until that list changes.
const glm::mat4* DrawList::PoseAbove(const GameObject& object) const {
    if (poses_.empty()) return nullptr;
    for (const platform::Transform* t = &object.transform(); t; t = t->parent()) {
        const GameObject* key = &t->gameObject();
        const auto it =
            std::lower_bound(poses_.begin(), poses_.end(), key,
                             [](const auto& entry, const GameObject* k) { return entry.first < k; });
        if (it != poses_.end() && it->first == key) return &it->second;
    }
    return nullptr;
}

void DrawList::CollectShifts(platform::Engine& engine) {
    for (const platform::Rigidbody* body : engine.FindObjectsOfType<platform::Rigidbody>()) {
        if (!body->isActiveAndEnabled()) continue;
        const glm::vec3 shift = body->interpolatedPosition() - body->transform().position();
        // A body without an offset gets no entry, so the lookup goes on to a shifted parent.
        if (shift != glm::vec3(0.0f)) shifts_.emplace_back(&body->gameObject(), shift);
    }
    std::sort(shifts_.begin(), shifts_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Returns the nearest offset alone, without summing those further up.
glm::vec3 DrawList::ShiftAbove(const GameObject& object) const {
    if (shifts_.empty()) return glm::vec3(0.0f);
    for (const platform::Transform* t = &object.transform(); t; t = t->parent()) {
        const GameObject* key = &t->gameObject();
        const auto it =
            std::lower_bound(shifts_.begin(), shifts_.end(), key,
                             [](const auto& entry, const GameObject* k) { return entry.first < k; });
        if (it != shifts_.end() && it->first == key) return it->second;
    }
    return glm::vec3(0.0f);
}

void DrawList::CollectRenderers(platform::Engine& engine) {
    for (const platform::MeshRenderer* renderer : engine.FindObjectsOfType<platform::MeshRenderer>()) {
        if (!renderer->visible()) continue;
        const platform::Material* material = renderer->material();
        const glm::vec4 color = material ? material->color : kDefaultColor;
        const glm::vec3 emission = material ? material->emission : glm::vec3(0.0f);
        glm::mat4 model = renderer->meshToWorld();
        // The pose was built around the unshifted transform, so it has to be applied before the
        // shift; the other way round the body would turn about the wrong point.
        if (const glm::mat4* pose = PoseAbove(renderer->gameObject())) model = *pose * model;
        const glm::vec3 shift = ShiftAbove(renderer->gameObject());
        if (shift != glm::vec3(0.0f)) model = glm::translate(glm::mat4(1.0f), shift) * model;
        Add(model, color, emission, renderer->shape);
    }
}

void DrawList::CollectParticles(platform::Engine& engine) {
    for (const platform::ParticleEffect* effect : engine.FindObjectsOfType<platform::ParticleEffect>()) {
        if (!effect->isActiveAndEnabled()) continue;
        for (const platform::Particle& p : effect->particles()) {
            // A lifetime of zero or less counts as fully lived, which avoids dividing by zero.
            const float life = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            // Small tumbling chips that shrink away: they read as low-poly debris and need no sorting.
            const float size = p.size * (1.0f - 0.6f * life);
            glm::mat4 model = glm::translate(glm::mat4(1.0f), p.position);
            // The birth number offsets the angle, so chips of the same age do not tumble in step.
            // The axis already has length 1.
            model = glm::rotate(model, p.age * 5.0f + static_cast<float>(p.born) * 13.0f,
                                glm::vec3(0.6f, 0.8f, 0.0f));
            model = glm::scale(model, glm::vec3(size));
            Add(model, p.color, glm::vec3(p.color) * 0.25f, PrimitiveShape::Box);
            // Counts each particle of an enabled effect, even one that Add leaves out for having
            // no alpha.
            ++particles_;
        }
    }
}

void DrawList::AddCaster(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    casters_.push_back(&object);
}

void DrawList::CollectShadows(platform::Engine& engine) {
    for (platform::Rigidbody* body : engine.FindObjectsOfType<platform::Rigidbody>())
        AddCaster(body->gameObject());
    for (StackItem* item : engine.FindObjectsOfType<StackItem>())
        AddCaster(item->gameObject());
    for (platform::NavAgent* agent : engine.FindObjectsOfType<platform::NavAgent>())
        AddCaster(agent->gameObject());
    // An object with both a body and an agent was added twice. Sorting puts the copies side by
    // side for std::unique and also serves the binary search below.
    std::sort(casters_.begin(), casters_.end());
    casters_.erase(std::unique(casters_.begin(), casters_.end()), casters_.end());

    for (const GameObject* object : casters_) {
        // Whatever rides on a caster (the pile on a back) is under the carrier's shadow already.
        bool carried = false;
        // Looks at every ancestor, not just the direct parent, so a caster several levels down is
        // found too.
        for (const platform::Transform* t = object->transform().parent(); t && !carried; t = t->parent()) {
            carried = Has(casters_, &t->gameObject());
        }
        if (carried) continue;

        const glm::vec3 position = object->transform().position() + ShiftAbove(*object);
        const float height = position.y - kGroundHeight;
        // The small margin lets a caster that has sunk slightly into the ground keep its shadow.
        if (height < -0.1f) continue;
        // At a height of 1.5 the fade is 0.75; from 6 upwards it is 0 and the shadow is skipped.
        const float fade = std::clamp(1.0f - height / kShadowFadeHeight, 0.0f, 1.0f);
        if (fade <= 0.0f) continue;

        const glm::vec3 scale = object->transform().lossyScale();
        float radius = 0.4f;
        if (const auto* collider = object->GetComponent<platform::SphereCollider>()) {
            radius = collider->radius() * HorizontalScale(scale);
        } else if (const auto* agent = object->GetComponent<platform::NavAgent>()) {
            radius = agent->radius;
        } else if (const auto* mesh = object->GetComponent<platform::MeshRenderer>()) {
            radius = 0.5f * HorizontalScale(mesh->localScale * scale);
        }
        // A radius of 0.4 at height 3 becomes 0.5, then 0.575 as the shadow spreads. The limits
        // apply before the spread, so 2.6 is the upper bound.
        radius = std::clamp(radius * 1.25f, 0.12f, 2.0f) * (1.0f + 0.3f * (1.0f - fade));
        shadows_.push_back({glm::vec3(position.x, kGroundHeight, position.z), radius, fade});
    }
    // The lowest casters darken first; where shadows overlap the ground is darkened only once.
    std::stable_sort(shadows_.begin(), shadows_.end(),
                     [](const BlobShadow& a, const BlobShadow& b) { return a.strength > b.strength; });
    // Needs the sorted order: each shadow is tested only against those kept before it, which are
    // at least as strong.
    DropCoveredShadows();
}

// At strength 1, q is about 0.952 and t about 0.868, which gives a reach of about 0.91 of the
// radius.
float DrawList::ShadowReach(const BlobShadow& shadow) {
    // The window draws a shadow where strength * kShadowCentreAlpha * (1 - smoothstep(0.35, 1, d))
    // reaches kShadowLeastAlpha, d the distance from the middle over the radius.
    const float q = 1.0f - kShadowLeastAlpha / (kShadowCentreAlpha * shadow.strength);
    // Written as a negation so that a NaN ends here too. Strengths up to about 0.048 have no
    // visible part.
    if (!(q > 0.0f)) return 0.0f;
    // The inverse of 3t² - 2t³ on 0..1.
    const float t = 0.5f - std::sin(std::asin(std::clamp(1.0f - 2.0f * q, -1.0f, 1.0f)) / 3.0f);
    return (0.35f + 0.65f * t) * shadow.radius;
}

void DrawList::DropCoveredShadows() {
    // A pile of coins casts a shadow per coin, nearly all in the same place: the lowest darkens
    // the ground and the stencil keeps the others off it, so they cost the window a disc each and
    // show no more than a rim too faint to see. Only those rims, within a tenth of the radius, go.
    constexpr float kRimAllowance = 0.1f;
    coveringShadows_.clear();
    std::size_t kept = 0;
    for (const BlobShadow& shadow : shadows_) {
        const float reach = ShadowReach(shadow);
        if (reach <= 0.0f) continue;
        const glm::vec2 at(shadow.position.x, shadow.position.z);
        const bool covered =
            std::any_of(coveringShadows_.begin(), coveringShadows_.end(), [&](const glm::vec3& c) {
                // Here c.z is a reach, not a coordinate. Against a kept reach of 1.0, a shadow of
                // radius 0.5 and reach 0.457 lying 0.55 away gives 1.007 <= 1.05 and is dropped.
                return glm::length(at - glm::vec2(c)) + reach <= c.z + kRimAllowance * shadow.radius;
            });
        if (covered) continue;
        coveringShadows_.emplace_back(at, reach);
        // The write position never passes the read position, so no unread shadow is overwritten.
        shadows_[kept++] = shadow;
    }
    shadows_.resize(kept);
}

}  // namespace app
