#pragma once

#include <glm/glm.hpp>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

namespace platform {
class Transform;
}

// Lifts a full sign by a fixed step per upgrade level, so it stays above a stack that grows with
// its upgrades.
class CalculateMaxSignPosition : public platform::Component {
public:
    platform::Transform* target = nullptr;
    // The upgrade level the sign follows.
    platform::Variable<int>* upgradeIndex = nullptr;
    float stepOffset = 0.0f;
    // The sign's local position at level 0, taken when created.
    glm::vec3 _baseLocalPosition{0.0f};

    void Awake() override;
    // Change handler of upgradeIndex. Reads the variable itself, not the argument.
    void OnUpgradeStackIndex(int currentIndex);

private:
    void Place();

    platform::Subscription upgradeSubscription_;
};
