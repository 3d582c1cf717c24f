/*
 * Checks that the first touch after a start is announced once on its channel, reported once to
 * analytics, and fades the intro screen out. SetUp registers the templates and the scene, and
 * StartGame loads that scene, more than once in a test if needed. The counts belong to the fixture
 * and the engine, so they carry on over a reload, while the first-touch state belongs to the
 * loaded objects and begins anew.
 */
#include "characters/DragToMoveScreen.h"
#include "characters/OwnerController.h"
#include "content/ItemTemplates.h"
#include "content/PlayerTemplate.h"
#include "platform/Analytics.h"
#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "support/TestWorld.h"

namespace {

// A scene holding nothing but the player's part of the game, loaded as often as a test likes.
class FirstTouchTest : public testing_support::TestWorld {
protected:
    int raised = 0;
    platform::Subscription counter;

    void SetUp() override {
        content::RegisterItemTemplates(engine);
        content::ContentError error;
        ASSERT_TRUE(content::RegisterPlayer(engine, error)) << error.Describe();
        engine.RegisterScene("PlayerOnly", [](platform::Engine& e) { content::BuildPlayerInGame(e, {}); });
        // The channel is an asset and not part of the scene, so this one subscription also hears
        // the touches after a second StartGame.
        counter = engine.assets().Chan<>(content::kFirstTimeClickChannel).Subscribe([this] { ++raised; });
    }
    void StartGame() {
        ASSERT_TRUE(engine.LoadScene("PlayerOnly"));
        RunFrames(1);
    }
    int GameplayStartedReports() {
        int count = 0;
        // Casting to a reference throws if the engine uses another kind of analytics, so a wrong
        // setup cannot pass for a count of zero. Events are not told apart by start.
        for (const auto& event : dynamic_cast<platform::AnalyticsRecorder&>(engine.analytics()).events()) {
            count += event.kind == platform::AnalyticsEventKind::GameplayStarted ? 1 : 0;
        }
        return count;
    }
};

TEST_F(FirstTouchTest, OnlyTheFirstTouchOfEachStartIsReported) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    RunFrames(10);
    EXPECT_EQ(raised, 0) << "no touch yet";
    engine.input().Tap();
    RunFrames(1);
    EXPECT_EQ(raised, 1);
    engine.input().Tap();
    RunFrames(1);
    engine.input().Hold({0.0f, 1.0f});
    RunFrames(3);
    engine.input().Release();
    EXPECT_EQ(raised, 1) << "later touches are not";

    ASSERT_NO_FATAL_FAILURE(StartGame());
    // The reload brings a new OwnerController, whose flag is unset again although the old one had
    // seen its touch.
    EXPECT_FALSE(engine.FindObjectOfType<OwnerController>()->isFirstTimeClick());
    engine.input().Tap();
    RunFrames(1);
    EXPECT_EQ(raised, 2) << "a new start reports its first touch again";
}

TEST_F(FirstTouchTest, SteeringWithTheKeysCountsAsTheFirstTouch) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    // A handle turns false once its object is destroyed, where a plain pointer would dangle.
    const platform::Handle<platform::GameObject> intro(engine.Find(content::kIntroScreen));
    ASSERT_TRUE(intro);
    engine.input().SetKeys(false, false, true, false);
    RunFrames(1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(GameplayStartedReports(), 1);
    // Two seconds have to outlast the intro's fade, or the screen would still be there.
    RunSeconds(2.0);
    engine.input().SetKeys(false, false, false, false);
    EXPECT_FALSE(intro) << "the hint is gone";
    engine.input().Tap();
    RunFrames(1);
    EXPECT_EQ(raised, 1);
}

TEST_F(FirstTouchTest, TheFirstTouchFadesTheIntroScreenOutAndReportsGameplay) {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    platform::GameObject* screen = engine.Find(content::kIntroScreen);
    ASSERT_NE(screen, nullptr);
    const platform::Handle<platform::GameObject> intro(screen);
    auto* group = screen->GetComponent<platform::FadeGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_FALSE(group->blocksInput) << "the touch must reach the stick";

    // The duration is read from the settings asset, so the checks at half and full time keep
    // fitting when it is changed.
    const double fade =
        engine.assets().Find<content::PlayerSettings>(content::kPlayerSettingsAsset)->introFadeDuration;
    engine.input().Hold({1.0f, 0.0f});
    RunFrames(1);
    EXPECT_EQ(GameplayStartedReports(), 1);
    RunSeconds(fade / 2);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    // The extra frame leaves room for rounding and for the destruction at the end of the fade.
    // From here on group may point to a destroyed component, so only the handle is used.
    RunSeconds(fade / 2 + kFrame);
    EXPECT_FALSE(intro) << "destroyed once faded out";

    engine.input().Release();
    engine.input().Tap();
    RunFrames(2);
    EXPECT_EQ(GameplayStartedReports(), 1);
}

}  // namespace
