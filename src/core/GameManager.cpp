/*
 * Awake runs the scene's start-up in a fixed order; pausing and destruction both end in Save. The
 * slots and spawn points go to islandSlots before dataManager's Init, because handlers look them
 * up there while they rebuild the island.
 */
#include "core/GameManager.h"

#include "core/ArmyRoster.h"
#include "core/DataManager.h"
#include "core/IslandInformation.h"
#include "core/IslandSlots.h"
#include "core/OnBoardingDataHandler.h"
#include "platform/Engine.h"
#include "stack/StackController.h"

GameManager* GameManager::Instance = nullptr;

void GameManager::Awake() {
    Instance = this;

    platform::Device& device = engine().device();
    device.SetMultiTouchEnabled(false);
    device.SetRunInBackground(true);
    device.SetTargetFrameRate(60);
    device.SetVSyncCount(0);

    if (islandInformation) {
        crewSpawnPoints = islandInformation->GetCrewSpawnPoints();
        slots = islandInformation->GetSlots();
    }
    if (islandSlots) {
        islandSlots->SetCrewSpawnPoints(crewSpawnPoints);
        islandSlots->SetSlots(slots);
    }

    for (platform::Variable<int>* counter : countingVariables)
        counter->Reset();
    if (dataManager) dataManager->Init();
    if (afterRestore) afterRestore();
    if (armyController) armyController->Init();
    if (groundStack && onBoardingDataHandler) groundStack->Init(onBoardingDataHandler->data.groundGoldStack);
    engine().analytics().MainMenuLoaded();

    // Subscribed last, so no pause can save the island while it is still being restored.
    pauseSubscription_ = device.pauseChanged.Subscribe([this](bool paused) { OnPause(paused); });
}

void GameManager::OnPause(bool paused) {
    if (paused) Save();
}

void GameManager::OnDestroy() {
    // The callback holds this, so the subscription ends before the object does.
    pauseSubscription_.Reset();
    Save();
    // Another manager's Awake may already have replaced Instance; that one must stay.
    if (Instance == this) Instance = nullptr;
}

void GameManager::Save() {
    if (dataManager) dataManager->Save();
}
