/*
 * Links a component to its object and engine; the accessors go through gameObject_, so it must be
 * set before they are used. SetEnabled stores the flag first and then has the engine act on it,
 * while routines are started and stopped through the engine's scheduler with this component as
 * owner.
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace platform {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so a component not yet awake or on an inactive object keeps the
    // choice without the engine being called now.
    if (!awoken_ || destroying_ || !gameObject_->activeInHierarchy()) return;
    if (enabled) {
        engine().EnableComponent(*this);
    } else {
        engine().DisableComponent(*this);
    }
}

bool Component::CanRunRoutines() const {
    return !destroying_ && !gameObject_->destroying() && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return engine().routines().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& routine) { engine().routines().Stop(routine); }

void Component::StopAllRoutines() { engine().routines().StopAllOf(this); }

}  // namespace platform
