#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "core/RecordOwner.h"
#include "core/StationRecords.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Tween.h"
#include "platform/Variable.h"

namespace platform {
class Button;
class Collider;
class FadeGroup;
class GameObject;
struct Material;
}  // namespace platform
namespace DataManagement::Handlers {
class ArmyDataHandler;
}

// The raft landing from which the player sails out. Standing in its zone opens the panel with the
// battle button, or with the hint to recruit soldiers first while the army is empty; the sails on
// the raft follow the raft's level.
class BattleTrigger : public platform::Component, public RecordOwner<BattleTriggerData> {
public:
    static constexpr const char* kPlayerTag = "Player";
    // The zone object while the player stands in it, and the length of every fade and scale.
    static inline const glm::vec3 TargetScale{1.1f, 1.0f, 1.1f};
    static constexpr float AnimationDuration = 0.15f;

    platform::Variable<int>* shipLevel = nullptr;
    platform::FadeGroup* battleTriggerCanvas = nullptr;  // the panel
    platform::Button* battleButton = nullptr;
    // The zone's floor marking. Its colour is the marking's own: nothing else may show it.
    platform::Material* battleAreaBackground = nullptr;
    glm::vec4 battleAreaDefaultColor{1.0f};
    glm::vec4 battleAreaOnEnterColor{1.0f};
    platform::GameObject* needCrewInfo = nullptr;
    platform::Collider* triggerCollider = nullptr;
    platform::Variable<bool>* inBattleTrigger = nullptr;
    platform::GameObject* level1Sail = nullptr;  // the raft at level 0
    platform::GameObject* level2Sail = nullptr;  // the raft at level 1
    DataManagement::Handlers::ArmyDataHandler* armyDataHandler = nullptr;

    // The record is kept, not read: the station has nothing of its own to save.
    std::shared_ptr<BattleTriggerData> data;

    void Init(const std::shared_ptr<BattleTriggerData>& record) override;
    void SetSailState(int level);
    void OnShipLevelUp(int level);
    void FadeIn();
    void FadeOut();
    // Bound to the battle-started and battle-ended channels.
    void OnBattleStart();
    void OnBattleEnd();

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    static bool IsPlayer(platform::Collider& other);
    void StopAnimations();

    platform::Subscription shipLevelSubscription_;
    platform::TweenHandle panelFade_;
    platform::TweenHandle areaColor_;
    platform::TweenHandle areaScale_;
};
