#pragma once

#include "battle/ChapterInfo.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/ValueRef.h"

namespace platform {
class Button;
class Canvas;
class GameObject;
class Image;
class Transform;
}  // namespace platform
namespace DataManagement::Handlers {
class ChapterDataHandler;
}
class DummyEnemyInfo;
class IEnemyInfoPanel;

// One island of the battle map ("Island/DummyIsland"): the enemy island of map place `index`,
// with its danger and reward, a cross once it is beaten, and the tap that starts the battle.
class EnemyInfoHandler : public platform::Component {
public:
    IEnemyInfoPanel* defaultInfoPanel = nullptr;
    platform::GameObject* crossObject = nullptr;  // the cross of the current look
    platform::Channel<>* closeBattleMapEvent = nullptr;
    float animationDuration = 0.3f;  // each half of the selection circle's animation
    platform::Image* circleImage = nullptr;
    platform::Transform* shipParent = nullptr;
    platform::ValueRef<int> shipLevel;
    int index = 0;
    DataManagement::Handlers::ChapterDataHandler* chapterDataHandler = nullptr;
    // The tap; it takes no touch while the island is beaten.
    platform::Button* button = nullptr;

    // The look is chosen when the island is created, and again when the raft grows.
    void Awake() override;
    void OnDestroy() override;

    void SetInfo(const IslandInfo& info);
    // Loads "DummyIslands/" + the raft level in place of the look there was.
    void UpdateShipVisuals();
    // The tap: a battle on the island, unless it is beaten already.
    void StartBattle();
    void StartBattleProgress();
    void ShowSelectionCircle();
    // The circle has filled: the map may close.
    void BattleStart();

    bool IsDefeated() const;
    const IslandInfo& islandInfo() const { return _islandInfo; }
    DummyEnemyInfo* currentShip() const { return _currentShip.get(); }

private:
    platform::GameObject* _cross = nullptr;
    platform::Canvas* _checkCanvas = nullptr;
    platform::Handle<DummyEnemyInfo> _currentShip;
    IslandInfo _islandInfo;
    bool _selecting = false;  // a second tap while the circle fills starts no second battle
    platform::Subscription levelSubscription_;
};
