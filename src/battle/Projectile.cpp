/*
 * Carries an arrow to a target that may move. Throw stores the start, the target and the callback;
 * Update then places the arrow by the elapsed share of flyDuration, runs the callback on arrival
 * and destroys the object.
 */
#include "battle/Projectile.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Time.h"

void Projectile::Throw(platform::GameObject* currentTarget, std::function<void(platform::GameObject*)> hit) {
    StartTime = engine().time().time;
    _target = currentTarget;
    startPosition = transform().position();
    startRotation = transform().rotation();
    _hit = std::move(hit);
    _flying = true;
    if (onArrowShoot != nullptr) onArrowShoot->Raise();
}

void Projectile::Place(float t, const glm::vec3& target) {
    // From 20 units away, a curve value of 1.5 lifts the arrow by 1.5 * 20 / 10 = 3 above the
    // straight line.
    const float height = angle.Evaluate(t) * glm::distance(startPosition, target) / 10.0f;
    const glm::vec3 aim = target + glm::vec3(0.0f, kAimHeight, 0.0f);
    const glm::vec3 position = glm::mix(startPosition, aim, t) + glm::vec3(0.0f, height, 0.0f);
    transform().SetPosition(position);
    transform().LookAt(target);
}

void Projectile::Update() {
    if (!_flying) return;
    platform::GameObject* target = _target.get();
    if (target == nullptr) {
        _flying = false;
        engine().Destroy(&gameObject());
        return;
    }
    const double now = engine().time().time;
    const bool arrived = flyDuration <= 0.0f || platform::Elapsed(StartTime, flyDuration, now);
    // A flyDuration of zero or less counts as arrived at once, so the division is never reached
    // with it.
    const float t =
        arrived ? 1.0f : std::clamp(static_cast<float>((now - StartTime) / flyDuration), 0.0f, 1.0f);
    Place(t, target->transform().position());
    if (!arrived) return;
    _flying = false;
    if (_hit) _hit(target);
    engine().Destroy(&gameObject());
}
