#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "platform/Cameras.h"

namespace app {

// The matrices of one frame's view: the engine's camera pose seen through a window of the given
// size in pixels. The engine's axes are left-handed (x right, y up, z forward), so the view keeps
// +x on the right of the screen when looking along +z.
class CameraView {
public:
    static constexpr float kNear = 0.1f;
    static constexpr float kFar = 600.0f;

    CameraView() = default;
    CameraView(const platform::CameraPose& pose, glm::vec2 viewportPixels);

    // An overview of the island for scenes without a camera view of their own.
    static platform::CameraPose Overview();

    const glm::mat4& view() const { return view_; }
    const glm::mat4& projection() const { return projection_; }
    const glm::mat4& viewProjection() const { return viewProjection_; }
    const glm::vec3& position() const { return position_; }
    const glm::vec3& forward() const { return forward_; }
    glm::vec2 viewport() const { return viewport_; }

    struct ScreenPoint {
        glm::vec2 pixels;  // x right, y down, from the window's top-left corner
        float distance;    // along the view direction, metres
    };
    // None for points behind the camera or closer than the near plane.
    std::optional<ScreenPoint> WorldToScreen(const glm::vec3& world) const;
    // An arrow towards a point that is not on screen: its tip, where the line from the middle of
    // the view towards the point leaves `frame` (window pixels, around the middle: the window
    // less the margins and the panels at its edges), and the direction it points (unit, x right,
    // y down). None when the point is on screen. A point behind the camera is pointed at the way
    // a player would turn.
    struct EdgeArrow {
        glm::vec2 tip;
        glm::vec2 direction;
    };
    std::optional<EdgeArrow> EdgeArrowTowards(const glm::vec3& world, glm::vec2 frameMin,
                                              glm::vec2 frameMax) const;
    // How many pixels a metre spans, across the view, at `distance` metres.
    float PixelsPerMetreAt(float distance) const;
    // False only when the sphere lies wholly outside the view (the renderer skips it).
    bool SphereVisible(const glm::vec3& centre, float radius) const;
    // Where the view through a point of the screen (-1..1 across, -1..1 up) meets the level
    // plane at `height`; none when it looks level or away from it.
    std::optional<glm::vec3> PointOnLevel(glm::vec2 screen, float height) const;

private:
    glm::mat4 view_{1.0f};
    glm::mat4 projection_{1.0f};
    glm::mat4 viewProjection_{1.0f};
    glm::mat4 inverseViewProjection_{1.0f};
    glm::vec3 position_{0.0f};
    glm::vec3 forward_{0.0f, 0.0f, 1.0f};
    glm::vec2 viewport_{1.0f};
    float tanHalfFov_ = 0.5f;
    glm::vec4 planes_[6]{};  // inward-facing: left, right, bottom, top, near, far
};

}  // namespace app
