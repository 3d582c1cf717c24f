#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/MeshRenderer.h"

namespace platform {
class Animator;
class Engine;
class GameObject;
}  // namespace platform

namespace app {

// One mesh to draw, as the GPU reads it per instance.
struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 emission;  // rgb; w unused
};

// A soft dark disc on the ground under a character or an item.
struct BlobShadow {
    glm::vec3 position;
    float radius;
    float strength;  // 0..1, fades as the caster rises
};

// What one frame shows, gathered from the engine's state without any drawing API: every visible
// MeshRenderer with its material and the procedural pose of the animator above it, the particles
// of every effect, and a blob shadow per character and loose item. Moving bodies and what they
// carry are drawn at their interpolated position (see Rigidbody::interpolatedPosition). The
// renderer draws it; tests read it.
class DrawList {
public:
    static constexpr std::size_t kShapeCount = 6;
    // Renderers without a material.
    static constexpr glm::vec4 kDefaultColor{0.8f, 0.8f, 0.8f, 1.0f};
    // Shadows are cast onto the island's top; casters below it (out at sea) cast none.
    static constexpr float kGroundHeight = 0.0f;
    static constexpr float kShadowFadeHeight = 6.0f;
    // A shadow's darkness at its middle at full strength, and the least the window draws (the
    // faint rim below it would claim the stencil from a darker neighbour).
    static constexpr float kShadowCentreAlpha = 0.42f;
    static constexpr float kShadowLeastAlpha = 0.02f;

    DrawList();

    // Replaces the list with the engine's present state. Keeps its storage from frame to frame.
    void Collect(platform::Engine& engine);

    const std::vector<MeshInstance>& opaque(platform::PrimitiveShape shape) const {
        return opaque_[static_cast<std::size_t>(shape)];
    }
    // Colours with alpha below 1: drawn after the opaque ones, blended.
    const std::vector<MeshInstance>& transparent(platform::PrimitiveShape shape) const {
        return transparent_[static_cast<std::size_t>(shape)];
    }
    // Large opaque boxes (the island's ground, wide floors): drawn with a tiled top whose colour
    // varies across it, so a big plain area still reads as ground.
    const std::vector<MeshInstance>& floors() const { return floors_; }
    static constexpr float kFloorSize = 12.0f;  // metres across, at least
    const std::vector<BlobShadow>& shadows() const { return shadows_; }
    std::size_t instanceCount() const;
    std::size_t particleCount() const { return particles_; }

    // The pose an animator state gives its object, in the object's own frame: a bob and a lean
    // while walking or running, a lunge through a swing, breathing at rest, lying down when dead.
    // The state is told by its name; unknown states stand still.
    static glm::mat4 PoseFor(const platform::Animator& animator);
    // How far from its middle the window darkens the ground under `shadow` (0: nowhere).
    static float ShadowReach(const BlobShadow& shadow);

private:
    void Clear();
    void Add(const glm::mat4& model, const glm::vec4& color, const glm::vec3& emission,
             platform::PrimitiveShape shape);
    void CollectPoses(platform::Engine& engine);
    const glm::mat4* PoseAbove(const platform::GameObject& object) const;
    void CollectShifts(platform::Engine& engine);
    // How far the nearest moving body above `object` (itself included) is drawn from its
    // transform: everything a character carries is drawn with it.
    glm::vec3 ShiftAbove(const platform::GameObject& object) const;
    void CollectRenderers(platform::Engine& engine);
    void CollectParticles(platform::Engine& engine);
    void CollectShadows(platform::Engine& engine);
    void AddCaster(platform::GameObject& object);
    void DropCoveredShadows();

    std::array<std::vector<MeshInstance>, kShapeCount> opaque_;
    std::array<std::vector<MeshInstance>, kShapeCount> transparent_;
    std::vector<MeshInstance> floors_;
    std::vector<BlobShadow> shadows_;
    std::vector<glm::vec3> coveringShadows_;  // x, z and reach of the shadows kept so far
    std::size_t particles_ = 0;
    // Posed objects, sorted by address for lookup; world-space pose matrices.
    std::vector<std::pair<const platform::GameObject*, glm::mat4>> poses_;
    std::vector<const platform::GameObject*> casters_;  // sorted by address
    // Bodies drawn between two physics steps, sorted by address, with their offset from the
    // transform.
    std::vector<std::pair<const platform::GameObject*, glm::vec3>> shifts_;
};

}  // namespace app
