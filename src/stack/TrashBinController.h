#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"

namespace platform {
class GameObject;
}
namespace DataManagement::Handlers {
class OnBoardingDataHandler;
}

// The trash bin's looks: a squash for every item thrown in, and the bouncing warning sign that
// first sends the player here. Taking the sign down after it showed marks the bin as used, so
// the stores stop pointing at it.
class TrashBinController : public platform::Component {
public:
    platform::GameObject* warningSignImage = nullptr;
    glm::vec3 maxScale{1.2f};
    // The bin's own scale, taken when created.
    glm::vec3 tempScale{1.0f};
    float animationDuration = 0.1f;
    DataManagement::Handlers::OnBoardingDataHandler* onBoardingDataHandler = nullptr;

    void Awake() override;

    // Out to maxScale and back to tempScale, animationDuration seconds each way.
    void PlayTrashingAnimation();
    // Shows the sign bouncing between where it rests and a local height of 1.
    void EnableWarningSign();
    void DisableWarningSign();

private:
    // The sign's resting height, so that showing it again does not start from mid-bounce.
    float signRestHeight_ = 0.0f;
};
