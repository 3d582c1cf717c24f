#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "core/ArmyRoster.h"
#include "core/PlayerRecords.h"
#include "platform/Channel.h"
#include "platform/Component.h"

namespace DataManagement::Handlers {
class ArmyDataHandler;
}
namespace platform {
class Transform;
}
class SoldierController;

// The army waiting on the home island: the live roster in index order, one stand position per
// place, and the announcement that the army is full. Lives on the game scene's bootstrap object.
//
// The roster and the army handler's saved list always hold the same records in the same order,
// and every record's index is its place in both; a save therefore always restores the army as
// it stands.
class ArmyController : public platform::Component, public ArmyRoster {
public:
    // Where restored soldiers appear at start and survivors reappear after a battle.
    platform::Transform* spawnPosition = nullptr;
    DataManagement::Handlers::ArmyDataHandler* dataHandler = nullptr;
    // One per army place: their number is the army's capacity.
    std::vector<platform::Transform*> standPositions;
    // True when the roster reaches capacity, false when a soldier leaves a full army.
    platform::Channel<bool>* isArmyFullEvent = nullptr;

    std::vector<std::shared_ptr<SoldierData>> soldiers;
    // From the moment the roster reached capacity until the next removal.
    bool isArmyFull = false;

    bool IsArmyFull() const { return soldiers.size() == standPositions.size(); }

    void Init() override { InitializeArmy(); }
    bool ArmyIsFull() const override { return isArmyFull; }

    // Places the soldiers the army handler restored and sends them to their stands.
    void InitializeArmy();

    // A new recruit: a fresh record of `data`'s kind takes the next place in the roster and the
    // saved list, and becomes the soldier's record. A full army takes nobody: the recruit keeps
    // its record, is not saved, and is sent to the spawn position.
    glm::vec3 GetStandPosition(SoldierController& soldierController,
                               const std::shared_ptr<SoldierData>& data);
    // A restored soldier, already in the saved list: joins the roster at its index.
    glm::vec3 GetStandPosition(const std::shared_ptr<SoldierData>& soldierData);
    // Where stand `index` is; registers nothing. Beyond the stands: the spawn point.
    glm::vec3 GetStandPosition(int index) const;

    void AddSoldierToArmy(const std::shared_ptr<SoldierData>& soldier);
    // A soldier that died: out of the roster and the saved list, the others renumbered to close
    // ranks. A record that is not the one at its index (already removed, or never registered)
    // changes nothing.
    void RemoveSoldierFromArmy(const std::shared_ptr<SoldierData>& soldier);

    // Where spawnPosition is (the roster's own place when it has none).
    glm::vec3 SpawnPoint() const;
};
