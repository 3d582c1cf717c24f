/*
 * Small components that react to health changes or to the battle zone, each working alone through
 * its own subscription. Three listen to a health variable from Start on: a drop raises an event,
 * and a value of zero or less plays the death or turns a collider off after a delay. The fourth
 * shows armour pieces on entering the battle zone and hides them on leaving it or after a battle.
 */
#include "battle/CombatReactors.h"

#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ParticleEffect.h"
#include "platform/Templates.h"

void HurtEventReceiver::Start() {
    // A health reference with no variable behind it has no changes to report, so the component
    // then stays idle.
    if (platform::Variable<int>* variable = health.variable()) {
        subscription_ = variable->ChangedWithHistory.Subscribe([this](int now, int before) {
            // Going from 10 to 7 raises the event, going from 7 to 10 does not; the drop that
            // kills counts as a hurt too.
            if (now < before && hurtEvent != nullptr) hurtEvent->Raise();
        });
    }
}

void DeathController::Start() {
    if (platform::Variable<int>* variable = health.variable()) {
        subscription_ = variable->Changed.Subscribe([this](int value) { OnHealthChange(value); });
    }
}

void DeathController::OnHealthChange(int value) {
    if (value > 0) return;
    if (animator != nullptr) animator->SetBool("dead", true);
    if (deathParticle == nullptr) return;
    platform::GameObject* effect = engine().Instantiate(*deathParticle);
    if (effect == nullptr) return;
    const glm::vec3 at =
        particleSpawnPoint != nullptr ? particleSpawnPoint->position() : transform().position();
    // The effect is moved before Play, so its particles start at the spawn point, or at this
    // object when no point is set.
    effect->transform().SetPosition(at);
    if (auto* particles = effect->GetComponent<platform::ParticleEffect>()) particles->Play();
}

void DeactiveCollider::Start() {
    if (platform::Variable<int>* variable = healthValue.variable()) {
        subscription_ = variable->Changed.Subscribe([this](int value) { OnHealthChange(value); });
    }
}

void DeactiveCollider::OnHealthChange(int value) {
    // While a switch-off is pending, further changes at or below zero are ignored, so they cannot
    // push the delay back.
    if (value > 0 || collider == nullptr || pending_.IsPending()) return;
    // The collider may be removed within the two seconds, apart from its object.
    const platform::Handle<platform::Collider> target(collider);
    pending_ = engine().After(
        kDelay,
        [target] {
            if (platform::Collider* still = target.get()) still->SetEnabled(false);
        },
        platform::Clock::Game, &gameObject());
}

void ArmorHandler::ShowArmor(bool shown) {
    for (platform::GameObject* piece : armor) {
        if (piece != nullptr) piece->SetActive(shown);
    }
}

void ArmorHandler::Start() {
    if (battleEndEvent == nullptr) return;
    subscription_ = battleEndEvent->Subscribe([this] {
        // Drops a hide left from an earlier battle end, so the delay counts from the latest one.
        pendingHide_.Cancel();
        if (hideDelay <= 0.0) {
            ShowArmor(false);
            return;
        }
        pendingHide_ = engine().After(
            hideDelay, [this] { ShowArmor(false); }, platform::Clock::Game, this);
    });
}

void ArmorHandler::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag(kBattleTriggerTag)) return;
    // Stepping into the zone again before the delay has run out keeps the armour on; otherwise the
    // old hide would still strip it.
    pendingHide_.Cancel();
    ShowArmor(true);
}

void ArmorHandler::OnTriggerExit(platform::Collider& other) {
    // Leaving the zone during a battle keeps the armour on. With no battle flag set, leaving hides
    // it every time.
    if (other.gameObject().CompareTag(kBattleTriggerTag) &&
        (isBattleMode == nullptr || !isBattleMode->value()))
        ShowArmor(false);
}
