/*
 * Walks a figure to its stand and fades in a sign when it should have arrived. MoveToStand starts
 * the walk afresh, arrival being a fixed real-time delay rather than a check of the figure's
 * position, and Reset hides everything at once. Both cancel an arrival still pending, so a call
 * left from an earlier walk cannot show the sign at the wrong moment.
 */
#include "production/DummyController.h"

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/NavAgent.h"
#include "platform/Transform.h"
#include "platform/Tweens.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

namespace Production {

namespace {

constexpr double kArriveDelay = 1.0;  // real time
constexpr double kSignFade = 0.2;
// Without a walkable surface under the station (a bare test scene) the figure is carried to its
// stand over the same second.
constexpr double kCarryDuration = 1.0;

}  // namespace

void DummyController::MoveToStand() {
    if (figureAgent != nullptr) {
        platform::GameObject& figure = figureAgent->gameObject();
        const glm::vec3 base =
            basePosition != nullptr ? basePosition->position() : figure.transform().position();
        // A carry left from an earlier call would go on pulling the figure away from the base.
        engine().tweens().Kill(&figure.transform());
        figure.transform().SetPosition(base);
        figure.SetActive(true);
        figureAgent->Warp(base);
        if (standPosition != nullptr && !figureAgent->SetDestination(standPosition->position()))
            engine().tweens().Move(figure.transform(), standPosition->position(), kCarryDuration);
    }
    if (animator != nullptr) animator->SetTrigger("Run");
    arrive_.Cancel();
    arrive_ = engine().After(
        kArriveDelay,
        [this] {
            if (hireCanvas != nullptr) {
                engine().tweens().Kill(hireCanvas);
                platform::FadeTo(*hireCanvas, 1.0f, kSignFade);
            }
            if (animator != nullptr) animator->SetTrigger("Idle");
        },
        platform::Clock::Real, &gameObject());
}

void DummyController::Reset() {
    // Without this, an arrival still pending would fade the sign in again after it was hidden.
    arrive_.Cancel();
    if (hireCanvas != nullptr) {
        // A fade still running would overwrite the alpha set next.
        engine().tweens().Kill(hireCanvas);
        hireCanvas->alpha = 0.0f;
    }
    if (figureAgent != nullptr) {
        engine().tweens().Kill(&figureAgent->transform());
        figureAgent->gameObject().SetActive(false);
    }
}

bool DummyController::IsShown() const {
    return figureAgent != nullptr && figureAgent->gameObject().activeSelf();
}

}  // namespace Production
