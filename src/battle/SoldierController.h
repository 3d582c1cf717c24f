#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "battle/CloudController.h"
#include "core/ArmyRoster.h"
#include "core/PlayerRecords.h"
#include "core/RecordOwner.h"
#include "platform/Animator.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/DelayedCalls.h"
#include "platform/Routine.h"
#include "platform/ValueRef.h"

namespace platform {
class NavAgent;
}
class ArmyController;

// One soldier of the army: walks to its stand after recruitment or a restart, is put onto the
// enemy island when a battle starts, comes home after it, and leaves the army when it dies.
class SoldierController : public platform::Component, public SoldierSpawn, public RecordOwner<SoldierData> {
public:
    // The battle-ended channel.
    platform::Channel<>* battleEndEvent = nullptr;
    std::shared_ptr<SoldierData> data;
    platform::NavAgent* agent = nullptr;
    // Float "speed": 1 while walking, 0 while standing.
    platform::Animator* animator = nullptr;
    // This soldier's own current health.
    platform::ValueRef<int> health;
    // The army it belongs to; when unset, the one on the game scene's bootstrap.
    ArmyController* army = nullptr;

    static constexpr int SpeedAnimationKey = platform::Animator::StringToHash("speed");
    // The heading restored soldiers turn to once at their stand, and how long the turn takes.
    static constexpr float kStandYaw = -130.0f;
    static constexpr double kStandTurnSeconds = 1.0;
    // From the battle's end to the return home (once the clouds cover the way), and from death to
    // the object's end.
    static constexpr double kReturnDelay = CloudController::kCloseSeconds;
    static constexpr double kDestroyDelay = 2.0;

    void Init(const std::shared_ptr<SoldierData>& soldierData) override { data = soldierData; }

    // Right after a generator placed the new soldier: it joins the army and walks to its stand,
    // keeping the heading it walks in with. When the army is already full it is not taken: its
    // kind's count goes down again and the soldier goes away.
    void OnSpawn() override;
    // Put straight onto `position` (no walking); a walk home still under way ends here.
    void OnBattleStarted(const glm::vec3& position);
    // One second later a living soldier reappears at the army's spawn position and walks to the
    // stand of its index, which deaths in the battle may have moved up.
    void OnBattleEnded();
    // At 0 or below the soldier leaves the army for good; its object goes 2 s later.
    void OnHealthChange(int currentHealth);

    platform::Routine GoToStandPosition(glm::vec3 standPosition);
    // Lets any current walk finish first, then walks to `position`.
    platform::Routine MoveToPositionRoutine(glm::vec3 position);
    platform::Routine WaitUntilPathCompleted();

    // Moves the soldier (and its agent) to `position` at once.
    void PlaceAt(const glm::vec3& position);
    ArmyController* Army() const;

    void Start() override;
    void OnDestroy() override;

private:
    void SetSpeed(float value);

    platform::Subscription battleEndSubscription_;
    platform::Subscription healthSubscription_;
    bool dead_ = false;
    bool spawned_ = false;              // a recruit joins the army once
    platform::DelayedCall returnHome_;  // the walk home after a battle, until it starts
};
