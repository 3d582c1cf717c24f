#pragma once

#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Curve.h"
#include "platform/Handle.h"

// An arrow in flight: from where it was thrown to 1.5 above its target in flyDuration seconds,
// raised along the way by the angle curve times a tenth of the distance, following a target that
// moves. A target destroyed in flight takes the arrow with it, without a hit.
class Projectile : public platform::Component {
public:
    static constexpr float kAimHeight = 1.5f;

    float flyDuration = 1.0f;
    platform::Curve angle;
    platform::Channel<>* onArrowShoot = nullptr;

    double StartTime = 0.0;
    glm::vec3 startPosition{0.0f};
    glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};

    void Throw(platform::GameObject* currentTarget, std::function<void(platform::GameObject*)> hit);
    bool isFlying() const { return _flying; }

    void Update() override;

private:
    void Place(float t, const glm::vec3& target);

    platform::Handle<platform::GameObject> _target;
    std::function<void(platform::GameObject*)> _hit;
    bool _flying = false;
};
