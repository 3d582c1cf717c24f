/*
 * Turns pointer and key events into one direction and press state per frame. Events change only
 * the live fields; BeginFrame copies them into the frame's snapshot, taking the stick while a
 * pointer is held and the keys otherwise. Scripted calls go through the same pointer functions.
 */
#include "platform/Input.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace platform {

namespace {

bool IsValid(const JoystickSettings& settings) {
    // StickDirection divides by the radius, so zero must be refused; a NaN dead zone fails both
    // comparisons.
    return std::isfinite(settings.radius) && settings.radius > 0.0f && settings.deadZone >= 0.0f &&
           settings.deadZone < 1.0f;
}

}  // namespace

Input::Input(JoystickSettings settings) {
    SetSettings(settings);
}

bool Input::SetSettings(JoystickSettings settings) {
    if (!IsValid(settings))
        return false;
    settings_ = settings;
    return true;
}

void Input::PointerDown(glm::vec2 screenPos) {
    centre_ = screenPos;
    pointer_ = screenPos;
    held_ = true;
    pressedSinceFrame_ = true;
}

void Input::PointerMove(glm::vec2 screenPos) {
    pointer_ = screenPos;
}

void Input::PointerUp() {
    // The press flag stays set, so a quick tap still reaches the next frame.
    held_ = false;
}

void Input::SetKeys(bool up, bool down, bool left, bool right) {
    keyUp_ = up;
    keyDown_ = down;
    keyLeft_ = left;
    keyRight_ = right;
}

void Input::BeginFrame() {
    frame_.downThisFrame = pressedSinceFrame_;
    pressedSinceFrame_ = false;
    frame_.held = held_;
    frame_.centre = centre_;
    frame_.pointer = pointer_;
    frame_.direction = held_ ? StickDirection() : KeyDirection();
}

void Input::Hold(glm::vec2 direction) {
    if (!held_)
        PointerDown(scriptedPress_.value_or(centre_));
    // The inverse of StickDirection: at radius 80, (0, 1) puts the pointer 80 pixels above the
    // centre.
    PointerMove(centre_ + glm::vec2(direction.x, -direction.y) * settings_.radius);
}

void Input::Tap() {
    PointerDown(scriptedPress_.value_or(centre_));
    PointerUp();
}

glm::vec2 Input::StickDirection() const {
    const glm::vec2 offset = (pointer_ - centre_) / settings_.radius;
    const glm::vec2 stick(offset.x, -offset.y);  // screen y grows downward
    const float length = glm::length(stick);
    if (!(length > settings_.deadZone))
        return glm::vec2(0.0f);
    // At radius 80, a 40 pixel drag gives length 0.5 and a 160 pixel drag gives 1.
    return length > 1.0f ? stick / length : stick;
}

glm::vec2 Input::KeyDirection() const {
    const glm::vec2 keys(static_cast<float>(keyRight_) - static_cast<float>(keyLeft_),
                         static_cast<float>(keyUp_) - static_cast<float>(keyDown_));
    const float length = glm::length(keys);
    return length > 0.0f ? keys / length : keys;
}

}  // namespace platform
