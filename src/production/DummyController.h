#pragma once

#include "platform/Component.h"
#include "platform/DelayedCalls.h"

namespace platform {
class Animator;
class FadeGroup;
class NavAgent;
class Transform;
}  // namespace platform

namespace Production {

// The recruit figure of a soldier generator: it walks from the station's base to its stand and
// waits there under the price sign until it is paid for.
class DummyController : public platform::Component {
public:
    // The figure; its object is the figure shown and hidden.
    platform::NavAgent* figureAgent = nullptr;
    // Triggers "Run" and "Idle".
    platform::Animator* animator = nullptr;
    platform::Transform* standPosition = nullptr;
    platform::Transform* basePosition = nullptr;
    // The price sign; its alpha shows or hides it.
    platform::FadeGroup* hireCanvas = nullptr;

    // Shows the figure at the base and sends it to the stand; the sign fades in a second (real
    // time) later, when it has arrived.
    void MoveToStand();
    // Hides the figure and the sign at once.
    void Reset();

    // Whether the figure is shown.
    bool IsShown() const;

private:
    platform::DelayedCall arrive_;
};

}  // namespace Production
