#pragma once

#include <glm/glm.hpp>

#include "battle/HitInfo.h"
#include "platform/Component.h"

namespace platform {
struct Template;
}

// Puts a floating number up at every hit heard on hitEvent.
class DamageInfoManager : public platform::Component {
public:
    // The numbers lean back towards the camera looking down at the field.
    static constexpr float kTiltDegrees = 50.0f;

    HitChannel* hitEvent = nullptr;
    glm::vec3 positionOffset{0.0f};
    const platform::Template* damageInfoTemplate = nullptr;  // carries a DamageInfo

    void Start() override;
    void OnDestroy() override;
    void OnHit(const HitInfo& hitInfo);

private:
    platform::Subscription subscription_;
};
