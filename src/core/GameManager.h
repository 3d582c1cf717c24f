#pragma once

#include <functional>
#include <vector>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

namespace DataManagement {
class DataManager;
class IslandSlots;
namespace Handlers {
class OnBoardingDataHandler;
}
}  // namespace DataManagement
namespace platform {
class Transform;
}
class ArmyRoster;
class IslandInformation;
class StackController;

// The bootstrap of the game scene: fixes the device settings, reads the island layout, starts
// the snapshot store (which rebuilds the island), places the army and the loose gold, and saves
// when the app is paused and when the scene ends.
class GameManager : public platform::Component {
public:
    // The bootstrap of the current game scene.
    static GameManager* Instance;

    IslandInformation* islandInformation = nullptr;
    DataManagement::DataManager* dataManager = nullptr;
    ArmyRoster* armyController = nullptr;  // none until the island has an army roster
    StackController* groundStack = nullptr;
    std::vector<platform::Transform*> crewSpawnPoints;
    std::vector<platform::Transform*> slots;
    DataManagement::Handlers::OnBoardingDataHandler* onBoardingDataHandler = nullptr;

    // Where the data handlers find this scene's slots and spawn points (they outlive the scene).
    DataManagement::IslandSlots* islandSlots = nullptr;
    // The counting variables, back to their initial values before the store rebuilds the island
    // (stores, open unlock points, soldiers and bots count themselves up as they are created).
    std::vector<platform::Variable<int>*> countingVariables;
    // Runs once the store has rebuilt the island and before the loose gold is laid out: the
    // designer data's checks of a restored island (a level that fits the stations standing, an
    // opening that can still be paid). May be empty.
    std::function<void()> afterRestore;

    // The start-up runs before any other object of the scene.
    int ExecutionOrder() const override { return -1000; }
    void Awake() override;
    void OnDestroy() override;

    void Save();

private:
    void OnPause(bool paused);

    platform::Subscription pauseSubscription_;
};
