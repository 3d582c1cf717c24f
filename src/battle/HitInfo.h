#pragma once

#include <glm/glm.hpp>

#include "platform/Channel.h"

// One landed strike or arrow: what it took off and where the struck unit stood. Made fresh for
// every hit.
struct HitInfo {
    int damage = 0;
    glm::vec3 position{0.0f};
};

// The hit channels carry one of these per hit (the feedback tells whose hit it was by the channel).
using HitChannel = platform::Channel<HitInfo>;
