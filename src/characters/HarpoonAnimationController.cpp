/*
 * Passes the harpoon clip's events on to two optional parts; an event whose part is not bound
 * passes without effect.
 */
#include "characters/HarpoonAnimationController.h"

#include "platform/GameObject.h"
#include "platform/ParticleEffect.h"

void HarpoonAnimationController::SetWoodActive() {
    if (woodPlaceholder != nullptr) woodPlaceholder->SetActive(true);
}

void HarpoonAnimationController::SetWoodInactive() {
    if (woodPlaceholder != nullptr) woodPlaceholder->SetActive(false);
}

void HarpoonAnimationController::PlayParticle() {
    if (smokeParticle != nullptr) smokeParticle->Play();
}
