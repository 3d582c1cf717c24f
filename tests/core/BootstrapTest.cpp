/*
 * Loads the Game scene in a test engine and checks what startup leaves behind in the device
 * settings, the key-value store, the analytics and the ground pile. The tests call StartGame first
 * and then reach the scene through GameManager::Instance, which is null again once the scene is
 * gone. LoadScene takes effect at once, while LoadSceneAsync is followed by a frame before its
 * result is checked.
 */
#include <algorithm>

#include "core/DebugConsoleManager.h"
#include "core/GameManager.h"
#include "core/IslandInformation.h"
#include "platform/MemoryKeyValueStore.h"
#include "stack/StackController.h"
#include "support/GameWorld.h"

namespace {

class BootstrapTest : public testing_support::GameWorld {
protected:
    // The cast to a reference throws std::bad_cast if the engine holds another kind of store.
    platform::MemoryKeyValueStore& store() {
        return dynamic_cast<platform::MemoryKeyValueStore&>(engine.store());
    }
    // Valid only while a Game scene is loaded, because Instance is dereferenced unchecked.
    StackController& groundStack() { return *GameManager::Instance->groundStack; }
    // A failed ASSERT returns from this helper only; the calling test carries on.
    void StartGame() { ASSERT_TRUE(engine.LoadScene("Game")); }
};

TEST_F(BootstrapTest, FirstStartFixesTheDeviceBuildsTheIslandAndSaves) {
    StartGame();
    ASSERT_NE(GameManager::Instance, nullptr);
    const platform::Device& device = engine.device();
    EXPECT_FALSE(device.multiTouchEnabled());
    EXPECT_TRUE(device.runInBackground());
    EXPECT_EQ(device.targetFrameRate(), 60);
    EXPECT_EQ(device.vSyncCount(), 0);

    EXPECT_EQ(GameManager::Instance->slots.size(), 16u);
    EXPECT_EQ(GameManager::Instance->crewSpawnPoints.size(), 8u);
    // Slot numbers follow child order, not names.
    const auto& slotParent = *GameManager::Instance->islandInformation->slots;
    EXPECT_EQ(GameManager::Instance->slots[3], slotParent.GetChild(3));

    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store().GetInt("login", -1), 0);
    EXPECT_TRUE(store().HasKey("SnapShot"));
    EXPECT_GE(store().flushCount(), 1);
    EXPECT_EQ(groundStack().data->itemData.size(), 10u);
    EXPECT_EQ(groundStack().items.size(), 10u);

    const auto& events = dynamic_cast<platform::AnalyticsRecorder&>(engine.analytics()).events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, platform::AnalyticsEventKind::MainMenuLoaded);
}

TEST_F(BootstrapTest, SavesWhenPausedAndWhenTheSceneEnds) {
    StartGame();
    RunFrames(2);
    // Startup flushes too, so the later counts are measured from here: one more for the pause,
    // none for resuming, one more for the scene's end.
    const int afterStart = store().flushCount();
    engine.device().NotifyPause(false);
    EXPECT_EQ(store().flushCount(), afterStart);
    engine.device().NotifyPause(true);
    EXPECT_EQ(store().flushCount(), afterStart + 1);
    engine.device().NotifyPause(false);
    EXPECT_EQ(store().flushCount(), afterStart + 1);

    ASSERT_TRUE(engine.LoadSceneAsync("Empty"));
    RunFrames(1);
    EXPECT_EQ(store().flushCount(), afterStart + 2);
    EXPECT_EQ(GameManager::Instance, nullptr);
    // The pause subscription went with the scene.
    engine.device().NotifyPause(true);
    EXPECT_EQ(store().flushCount(), afterStart + 2);
}

TEST_F(BootstrapTest, TheGroundPileShowsTheCoinsLeftAfterARestart) {
    StartGame();
    RunFrames(1);
    // Two coins in hand: with the rest they still pay the opening and its spare coins, so
    // nothing is put back.
    for (int i = 0; i < 2; ++i) {
        StackItem* coin = groundStack().TakeLastItem();
        ASSERT_NE(coin, nullptr);
        engine.Destroy(&coin->gameObject());
    }
    // The gold matches the two coins taken from the pile of ten, so the reloaded scene shows 10 -
    // 2 = 8.
    engine.assets().Var<int>("goldAmount").SetValue(2);
    RunFrames(1);
    ASSERT_TRUE(engine.LoadSceneAsync("Game"));
    RunFrames(1);
    EXPECT_EQ(groundStack().items.size(), 8u);
    EXPECT_EQ(store().GetInt("login", -1), 0);
}

TEST_F(BootstrapTest, CountingVariablesStartAtTheirInitialValuesInEveryGameScene) {
    auto& storeCount = engine.assets().Var<int>("storeCount", 0);
    // The 5 is set before loading, so reading 0 afterwards proves that the scene start reset it.
    storeCount.SetValue(5);
    StartGame();
    EXPECT_EQ(storeCount.value(), 0);
}

TEST_F(BootstrapTest, TheSixthTapShowsTheDebugOverlay) {
    StartGame();
    RunFrames(1);
    auto* console = engine.FindObjectOfType<DebugConsoleManager>();
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->canvas->activeSelf());
    // Taps 1 to 5 leave the canvas hidden, the sixth shows it and the seventh must not hide it
    // again.
    for (int tap = 1; tap <= 7; ++tap) {
        console->OnButtonClick();
        EXPECT_EQ(console->canvas->activeSelf(), tap >= 6) << "tap " << tap;
    }
}

}  // namespace
