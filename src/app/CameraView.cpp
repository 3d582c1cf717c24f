#include "app/CameraView.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Transform.h"

namespace app {

CameraView::CameraView(const platform::CameraPose& pose, glm::vec2 viewportPixels)
    : position_(pose.position), viewport_(glm::max(viewportPixels, glm::vec2(1.0f))) {
    const glm::quat rotation = glm::normalize(pose.rotation);
    forward_ = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    view_ = glm::lookAtLH(pose.position, pose.position + forward_, up);
    const float fov = glm::radians(std::clamp(pose.fieldOfView, 1.0f, 170.0f));
    tanHalfFov_ = std::tan(fov * 0.5f);
    projection_ = glm::perspectiveLH_NO(fov, viewport_.x / viewport_.y, kNear, kFar);
    viewProjection_ = projection_ * view_;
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
    return ScreenPoint{{(ndc.x * 0.5f + 0.5f) * viewport_.x, (0.5f - ndc.y * 0.5f) * viewport_.y}, distance};
}

float CameraView::PixelsPerMetreAt(float distance) const {
    return viewport_.y / (2.0f * std::max(distance, kNear) * tanHalfFov_);
}

}  // namespace app
