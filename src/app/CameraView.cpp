/*
 * Turns a camera pose and a window size into one frame's matrices, then answers questions about
 * them in pixels and metres. The constructor derives everything once and the queries only read it,
 * so a moved camera or resized window needs a new object. World points go through the combined
 * matrix to the screen, and its inverse carries screen points back into the world.
 */
#include "app/CameraView.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Transform.h"

namespace app {

// The one-pixel minimum keeps a zero-sized window from dividing by zero in the aspect ratio.
CameraView::CameraView(const platform::CameraPose& pose, glm::vec2 viewportPixels)
    : position_(pose.position), viewport_(glm::max(viewportPixels, glm::vec2(1.0f))) {
    const glm::quat rotation = glm::normalize(pose.rotation);
    forward_ = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    view_ = glm::lookAtLH(pose.position, pose.position + forward_, up);
    // At 0 degrees the projection would divide by a zero tangent, and at 180 the tangent blows up.
    const float fov = glm::radians(std::clamp(pose.fieldOfView, 1.0f, 170.0f));
    tanHalfFov_ = std::tan(fov * 0.5f);
    projection_ = glm::perspectiveLH_NO(fov, viewport_.x / viewport_.y, kNear, kFar);
    viewProjection_ = projection_ * view_;
    inverseViewProjection_ = glm::inverse(viewProjection_);
    // The clip volume's sides, read off the rows of the matrix; normalised so a plane's value at
    // a point is its distance.
    const glm::mat4 m = glm::transpose(viewProjection_);
    // A point is inside while -w <= x, y, z <= w, so each side is the w row plus or minus another.
    // The near plane relies on the -1..1 depth of perspectiveLH_NO.
    const glm::vec4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                 m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (int i = 0; i < 6; ++i)
        planes_[i] = planes[i] / glm::length(glm::vec3(planes[i]));
}

bool CameraView::SphereVisible(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& plane : planes_) {
        // Conservative: a sphere just past a corner can be outside the view and still pass.
        if (glm::dot(glm::vec3(plane), centre) + plane.w < -radius) return false;
    }
    return true;
}

platform::CameraPose CameraView::Overview() {
    platform::CameraPose pose;
    pose.position = {0.0f, 48.0f, -62.0f};
    pose.rotation = platform::LookRotation(glm::vec3(0.0f, 0.0f, 4.0f) - pose.position);
    pose.fieldOfView = 45.0f;
    return pose;
}

std::optional<CameraView::ScreenPoint> CameraView::WorldToScreen(const glm::vec3& world) const {
    const glm::vec4 clip = viewProjection_ * glm::vec4(world, 1.0f);
    const float distance = glm::dot(world - position_, forward_);
    if (clip.w <= 1e-6f || distance < kNear) return std::nullopt;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // In an 800x600 window, (0.5, 0.5) lands at pixel (600, 150), since y flips.
    return ScreenPoint{{(ndc.x * 0.5f + 0.5f) * viewport_.x, (0.5f - ndc.y * 0.5f) * viewport_.y}, distance};
}

std::optional<CameraView::EdgeArrow> CameraView::EdgeArrowTowards(const glm::vec3& world, glm::vec2 frameMin,
                                                                  glm::vec2 frameMax) const {
    const glm::vec4 clip = viewProjection_ * glm::vec4(world, 1.0f);
    const bool behind = clip.w <= 1e-6f;
    if (!behind) {
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        if (std::abs(ndc.x) <= 1.0f && std::abs(ndc.y) <= 1.0f) return std::nullopt;
    }
    // Seen from behind, the projection mirrors through the centre: undo it.
    const glm::vec2 away = glm::vec2(clip) / std::max(std::abs(clip.w), 1e-6f);
    glm::vec2 pixels(away.x * viewport_.x * 0.5f, -away.y * viewport_.y * 0.5f);
    if (glm::dot(pixels, pixels) < 1e-8f) pixels = {0.0f, 1.0f};  // straight behind: down the screen
    const glm::vec2 centre = viewport_ * 0.5f;
    // Stretching the frame to include the centre keeps the scale below from going negative.
    const glm::vec2 low = glm::min(frameMin, centre);
    const glm::vec2 high = glm::max(frameMax, centre);
    float fit = 1e30f;
    for (int axis = 0; axis < 2; ++axis) {
        // The nearest side wins: from 400 with the side at 780 and an offset of 800, fit is 0.475.
        if (pixels[axis] > 1e-6f) fit = std::min(fit, (high[axis] - centre[axis]) / pixels[axis]);
        if (pixels[axis] < -1e-6f) fit = std::min(fit, (low[axis] - centre[axis]) / pixels[axis]);
    }
    return EdgeArrow{centre + pixels * fit, glm::normalize(pixels)};
}

std::optional<glm::vec3> CameraView::PointOnLevel(glm::vec2 screen, float height) const {
    const glm::vec4 nearPoint = inverseViewProjection_ * glm::vec4(screen, -1.0f, 1.0f);
    const glm::vec4 farPoint = inverseViewProjection_ * glm::vec4(screen, 1.0f, 1.0f);
    const glm::vec3 from = glm::vec3(nearPoint) / nearPoint.w;
    const glm::vec3 direction = glm::vec3(farPoint) / farPoint.w - from;
    if (std::abs(direction.y) < 1e-6f) return std::nullopt;
    const float t = (height - from.y) / direction.y;
    // Negative means the level lies behind the near plane; values above 1, past the far plane, are
    // accepted.
    if (t < 0.0f) return std::nullopt;
    return from + direction * t;
}

float CameraView::PixelsPerMetreAt(float distance) const {
    // The view is 2 * distance * tan(half angle) metres high: 600 pixels at 90 degrees and 10 m
    // give 30.
    return viewport_.y / (2.0f * std::max(distance, kNear) * tanHalfFov_);
}

}  // namespace app
