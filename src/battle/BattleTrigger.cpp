/*
 * Answers the player's stepping in and out of the landing zone. The collider events lead to FadeIn
 * and FadeOut, which move the panel's alpha, the marking's colour and the zone's scale over the
 * same short time. Both first kill the tweens held in the three handles, so a quick turn back does
 * not leave two of them pulling at one value. Init must have run for the sails to follow the raft
 * level and for the panel to begin hidden. A battle's start closes the zone and turns its collider
 * off, and the battle's end turns it on again.
 */
#include "battle/BattleTrigger.h"

#include "battle/BattleManager.h"
#include "characters/OwnerController.h"
#include "core/ArmyDataHandler.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/Transform.h"
#include "platform/Tweens.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

void BattleTrigger::Init(const std::shared_ptr<BattleTriggerData>& record) {
    data = record;
    if (shipLevel != nullptr) {
        shipLevelSubscription_ = shipLevel->Changed.Subscribe([this](int level) { OnShipLevelUp(level); });
        // The handler runs only when the level changes, so the sails for the present level are set
        // here.
        SetSailState(shipLevel->value());
    } else {
        SetSailState(0);
    }
    // The marking's colour outlives the scene; a new island starts with it at rest.
    if (battleAreaBackground != nullptr) battleAreaBackground->color = battleAreaDefaultColor;
    if (battleTriggerCanvas != nullptr) {
        battleTriggerCanvas->alpha = 0.0f;
        battleTriggerCanvas->gameObject().SetActive(false);
    }
}

void BattleTrigger::SetSailState(int level) {
    // At most one sail is shown: the first at level 0, the second at level 1, neither at another
    // value.
    if (level1Sail != nullptr) level1Sail->SetActive(level == 0);
    if (level2Sail != nullptr) level2Sail->SetActive(level == 1);
}

void BattleTrigger::OnShipLevelUp(int level) {
    SetSailState(level);
}

void BattleTrigger::StopAnimations() {
    panelFade_.Kill();
    areaColor_.Kill();
    areaScale_.Kill();
}

void BattleTrigger::FadeIn() {
    // A battle chosen or running: the map must not be opened a second time.
    if (BattleManager::Instance != nullptr && BattleManager::Instance->isTargetSelected) return;
    if (inBattleTrigger != nullptr) inBattleTrigger->SetValue(true);
    // A missing army handler counts as an empty army: the hint is shown and the button does not
    // respond.
    const bool noArmy = armyDataHandler == nullptr || armyDataHandler->container.list.empty();
    if (needCrewInfo != nullptr) needCrewInfo->SetActive(noArmy);
    if (battleButton != nullptr) battleButton->interactable = !noArmy;

    // Must come before the panel is activated: the completion of a closing fade switches the panel
    // off, and would hide it again after it had been opened.
    StopAnimations();
    if (battleTriggerCanvas != nullptr) {
        battleTriggerCanvas->gameObject().SetActive(true);
        panelFade_ = platform::FadeTo(*battleTriggerCanvas, 1.0f, AnimationDuration);
    }
    if (battleAreaBackground != nullptr) {
        // The lambdas capture this local pointer instead of the trigger, so each step of the tween
        // touches only the material.
        platform::Material* marking = battleAreaBackground;
        areaColor_ = engine().tweens().To<glm::vec4>(
            [marking] { return marking->color; }, [marking](const glm::vec4& c) { marking->color = c; },
            battleAreaOnEnterColor, AnimationDuration, &gameObject());
    }
    areaScale_ = engine().tweens().Scale(transform(), TargetScale, AnimationDuration);
}

void BattleTrigger::FadeOut() {
    // Unlike FadeIn, closing does not ask whether a target is selected, so the flag also falls
    // when a battle starts.
    if (inBattleTrigger != nullptr) inBattleTrigger->SetValue(false);

    StopAnimations();
    if (battleTriggerCanvas != nullptr) {
        platform::GameObject* panel = &battleTriggerCanvas->gameObject();
        // A panel already off is left alone, as when FadeIn turned the player away. One still on
        // is switched off only after its fade, or it would vanish at once.
        if (panel->activeSelf()) {
            panelFade_ = platform::FadeTo(*battleTriggerCanvas, 0.0f, AnimationDuration).OnComplete([panel] {
                panel->SetActive(false);
            });
        }
    }
    if (battleAreaBackground != nullptr) {
        platform::Material* marking = battleAreaBackground;
        areaColor_ = engine().tweens().To<glm::vec4>(
            [marking] { return marking->color; }, [marking](const glm::vec4& c) { marking->color = c; },
            battleAreaDefaultColor, AnimationDuration, &gameObject());
    }
    areaScale_ = engine().tweens().Scale(transform(), glm::vec3(1.0f), AnimationDuration);
}

void BattleTrigger::OnBattleStart() {
    // The zone is closed directly, without counting on an exit event once the collider is off.
    FadeOut();
    if (triggerCollider != nullptr) triggerCollider->SetEnabled(false);
}

void BattleTrigger::OnBattleEnd() {
    if (triggerCollider != nullptr) triggerCollider->SetEnabled(true);
}

bool BattleTrigger::IsPlayer(platform::Collider& other) {
    // Both tests must hold: the tag on the collider's own object, and an OwnerController found
    // through its parents. A tagged object without that controller does not open the panel.
    return other.gameObject().CompareTag(kPlayerTag) &&
           other.gameObject().GetComponentInParent<OwnerController>() != nullptr;
}

void BattleTrigger::OnTriggerEnter(platform::Collider& other) {
    if (IsPlayer(other)) FadeIn();
}

void BattleTrigger::OnTriggerExit(platform::Collider& other) {
    if (IsPlayer(other)) FadeOut();
}
