/*
 * Turns an object to the main camera in LateUpdate through a handle taken once in Start; while
 * that handle yields no object, the rotation stays as it is.
 */
#include "characters/LookAtCameraConstraint.h"

#include "platform/Cameras.h"
#include "platform/Engine.h"
#include "platform/Transform.h"

platform::Transform* LookAtCameraConstraint::camera() const {
    platform::GameObject* object = camera_.get();
    return object != nullptr ? &object->transform() : nullptr;
}

void LookAtCameraConstraint::Start() {
    camera_ = engine().System<platform::Cameras>().mainCameraObject();
}

void LookAtCameraConstraint::LateUpdate() {
    if (const platform::Transform* watcher = camera()) transform().LookAt(watcher->position());
}
