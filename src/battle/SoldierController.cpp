#include "battle/SoldierController.h"

#include "battle/ArmyController.h"
#include "core/ArmyDataHandler.h"
#include "core/GameManager.h"
#include "platform/Engine.h"
#include "platform/Handle.h"
#include "platform/NavAgent.h"
#include "platform/Transform.h"
#include "platform/Tweens.h"

void SoldierController::Start() {
    if (battleEndEvent != nullptr)
        battleEndSubscription_ = battleEndEvent->Subscribe([this] { OnBattleEnded(); });
    if (platform::Variable<int>* variable = health.variable())
        healthSubscription_ =
            variable->Changed.Subscribe([this](const int& value) { OnHealthChange(value); });
}

void SoldierController::OnDestroy() {
    battleEndSubscription_.Reset();
    healthSubscription_.Reset();
}

ArmyController* SoldierController::Army() const {
    if (army != nullptr) return army;
    return GameManager::Instance != nullptr
               ? dynamic_cast<ArmyController*>(GameManager::Instance->armyController)
               : nullptr;
}

void SoldierController::OnSpawn() {
    ArmyController* const roster = Army();
    // A second call would put the same soldier in the saved army twice.
    if (roster == nullptr || spawned_) return;
    spawned_ = true;
    const std::shared_ptr<SoldierData> handed = data;
    const glm::vec3 stand = roster->GetStandPosition(*this, data);
    if (data == handed) {
        // Not taken: a soldier outside the saved army would be lost at the next start anyway.
        if (roster->dataHandler != nullptr && handed != nullptr) roster->dataHandler->Remove(handed);
        dead_ = true;
        // Not at once: the generator still holds the soldier it has just handed over.
        const platform::Handle<platform::GameObject> self(&gameObject());
        engine().After(0.0, [self] {
            if (self) self->engine().Destroy(self.get());
        });
        return;
    }
    StartRoutine(MoveToPositionRoutine(stand));
}

void SoldierController::OnBattleStarted(const glm::vec3& position) {
    // A walk to the home stand still under way (a recruit, or the walk after a start) would send
    // the soldier back across the sea once it ended, and its stand turn would fight the combat's.
    // So would the walk home of a battle that ended less than a second ago.
    returnHome_.Cancel();
    StopAllRoutines();
    engine().tweens().Kill(&transform());
    PlaceAt(position);
    // The walk was stopped before it could say the soldier stands.
    SetSpeed(0.0f);
}

void SoldierController::OnBattleEnded() {
    returnHome_ = engine().After(
        kReturnDelay,
        [this] {
            if (dead_ || health.value() <= 0 || data == nullptr) return;
            ArmyController* const roster = Army();
            if (roster == nullptr) return;
            PlaceAt(roster->SpawnPoint());
            StartRoutine(MoveToPositionRoutine(roster->GetStandPosition(data->index)));
        },
        platform::Clock::Game, &gameObject());
}

void SoldierController::OnHealthChange(int currentHealth) {
    if (currentHealth > 0 || dead_) return;
    // Once only: health can keep falling while the body lies there.
    dead_ = true;
    if (ArmyController* const roster = Army()) roster->RemoveSoldierFromArmy(data);
    engine().Destroy(&gameObject(), kDestroyDelay);
}

platform::Routine SoldierController::GoToStandPosition(glm::vec3 standPosition) {
    co_await MoveToPositionRoutine(standPosition);
    glm::vec3 angles = platform::ToEulerDegrees(transform().rotation());
    angles.y = kStandYaw;
    engine().tweens().Rotate(transform(), platform::EulerDegrees(angles), kStandTurnSeconds);
}

platform::Routine SoldierController::MoveToPositionRoutine(glm::vec3 position) {
    co_await WaitUntilPathCompleted();
    if (agent == nullptr) {
        PlaceAt(position);
        co_return;
    }
    if (!agent->SetDestination(position)) {
        // Soldiers restored at start-up are sent off before the island's walkable surface is
        // built on the first frame.
        co_await platform::NextFrame();
        if (!agent->SetDestination(position)) {
            // Still nothing to walk on: stand there all the same.
            PlaceAt(position);
            co_return;
        }
    }
    co_await WaitUntilPathCompleted();
}

platform::Routine SoldierController::WaitUntilPathCompleted() {
    SetSpeed(1.0f);
    if (agent != nullptr) {
        platform::NavAgent* const walker = agent;
        co_await platform::WaitUntil([walker] { return !walker->pathPending(); });
        co_await platform::WaitUntil(
            [walker] { return walker->remainingDistance() <= walker->stoppingDistance; });
        co_await platform::WaitUntil(
            [walker] { return !walker->hasPath() || walker->velocity() == glm::vec3(0.0f); });
    }
    SetSpeed(0.0f);
}

void SoldierController::PlaceAt(const glm::vec3& position) {
    if (agent != nullptr) {
        agent->Warp(position);
    } else {
        transform().SetPosition(position);
    }
}

void SoldierController::SetSpeed(float value) {
    if (animator != nullptr) animator->SetFloat(SpeedAnimationKey, value);
}
