/*
 * Drives the visible side of combat through health variables and channels, then reads back what
 * the player would see: bar fill and fade, hurt flash, camera shake, death grading and floating
 * numbers. The first fixture builds a single unit with a bar; the later ones load scenes, so
 * settings that a scene's builders read must be changed before LoadScene. A health change or a
 * raised channel takes effect at once, while waits and fades need simulated time, so many checks
 * sit just before and just after a deadline.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/CameraShakeEffect.h"
#include "battle/DamageInfo.h"
#include "battle/DamageUIEffect.h"
#include "battle/HealthBarController.h"
#include "battle/HitInfo.h"
#include "characters/CharacterHealth.h"
#include "content/ArenaScene.h"
#include "content/CombatFeedback.h"
#include "content/CombatParts.h"
#include "content/PlayerTemplate.h"
#include "platform/CameraNoise.h"
#include "platform/Cameras.h"
#include "platform/ColorGrading.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"
#include "support/GameWorld.h"

namespace {

using platform::GameObject;

// One unit with its own health and the bar over it, as the combat parts build it.
class HealthBarTest : public testing_support::TestWorld {
protected:
    CharacterHealth* health = nullptr;
    HealthBarController* bar = nullptr;
    // Turns false once the bar's object is destroyed. A test that outlives the bar asks this
    // handle, since `bar` would then dangle.
    platform::Handle<GameObject> barObject;

    // Runs a frame at the end so the components have started before a test touches them. The
    // ASSERT leaves just this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    void Build(bool removeOnDeath = true) {
        GameObject& unit = engine.CreateObject("Unit");
        health = &unit.AddComponent<CharacterHealth>(100);
        content::AddHealthBar(unit, *health, false, removeOnDeath);
        bar = unit.GetComponentInChildren<HealthBarController>();
        ASSERT_NE(bar, nullptr);
        barObject = &bar->gameObject();
        RunFrames(1);
    }
    platform::Variable<bool>& battleMode() { return engine.assets().Var<bool>(content::kBattleModeVariable); }
    // The mode is switched before the channel is raised, so whoever hears the start already finds
    // battle mode on. EndBattle keeps the same order.
    void StartBattle() {
        battleMode().SetValue(true);
        engine.assets().Chan<>(content::kBattleStartedChannel).Raise();
    }
    void EndBattle() {
        battleMode().SetValue(false);
        engine.assets().Chan<>(content::kBattleEndedChannel).Raise();
    }
    float alpha() const { return bar->canvasGroup->alpha; }
    float front() const { return bar->frontSlider->value; }
    float back() const { return bar->backSlider->value; }
};

// The hits come 0.25 s apart, and the back slider runs a follow for each, which waits 0.5 s before
// it moves. The first starts at 0.5 s, the second at 0.75 s, and that one ends at 1.25 s. The
// samples fall at 0.45, 0.6 and 1.3 s. Were the wait restarted by the second hit, the back would
// still be full at 0.6 s.
TEST_F(HealthBarTest, TheFrontJumpsAndTheBackFollowsTheFirstHitLateAndEndsAtTheLast) {
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(bar->healthChangeEvent(), &health->health.Changed);
    StartBattle();
    health->health.SetValue(70);
    EXPECT_FLOAT_EQ(front(), 0.7f);
    RunSeconds(0.25);
    health->health.SetValue(40);
    EXPECT_FLOAT_EQ(front(), 0.4f) << "the front jumps at every hit";
    EXPECT_FLOAT_EQ(back(), 1.0f);
    RunSeconds(0.2);  // 0.45 s after the first hit
    EXPECT_FLOAT_EQ(back(), 1.0f) << "the back waits half a second";
    RunSeconds(0.15);
    EXPECT_LT(back(), 1.0f) << "and moves 0.5 s after the first hit, not the last";
    EXPECT_GT(back(), 0.4f);
    RunSeconds(0.7);  // past the end of the second follow, 1.25 s after the first hit
    EXPECT_FLOAT_EQ(back(), 0.4f);
}

TEST_F(HealthBarTest, InBattleTheBarShowsRefilledHidesAtDeathReturnsWhenWholeAndFadesAfterTheEnd) {
    // Kept through death, so the same bar can go through both falls below and the end of the
    // battle.
    ASSERT_NO_FATAL_FAILURE(Build(false));
    EXPECT_EQ(alpha(), 0.0f) << "no bars out of a battle";
    health->health.SetValue(30);
    EXPECT_EQ(alpha(), 0.0f) << "a hurt out of a battle shows nothing";
    StartBattle();
    EXPECT_EQ(health->health.value(), 100) << "the battle start refills the unit";
    EXPECT_EQ(alpha(), 1.0f);
    RunSeconds(1.0);
    EXPECT_EQ(alpha(), 1.0f);

    // Overkill: the last hit took more than was left, and the unit is dead all the same.
    struct Case {
        const char* name;
        int fall;
    } cases[] = {{"exactly 0", 0}, {"below 0", -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No frame runs between this and the checks, so the hiding happens inside the change
        // itself. At -5 the front slider must still read 0, not -0.05.
        health->health.SetValue(c.fall);
        EXPECT_EQ(alpha(), 0.0f) << "hidden at once";
        EXPECT_EQ(front(), 0.0f);
        // The wait and the fade take 0.5 s each: still hidden at 0.45 s, fully shown at 1.05 s.
        // That also leaves the bar at full alpha for the next case.
        health->health.SetValue(100);
        RunSeconds(0.45);
        EXPECT_EQ(alpha(), 0.0f) << "back at full: the bar waits half a second";
        RunSeconds(0.6);
        EXPECT_EQ(alpha(), 1.0f) << "then fades in over half a second";
    }

    health->health.SetValue(60);
    EXPECT_EQ(alpha(), 1.0f) << "a hurt unit keeps its bar";
    EndBattle();
    // At 0.95 s the one-second wait is still running; at 1.55 s the fade after it is over.
    RunSeconds(0.95);
    EXPECT_EQ(alpha(), 1.0f) << "a second after the end";
    RunSeconds(0.6);
    EXPECT_EQ(alpha(), 0.0f) << "it has faded out";
    ASSERT_TRUE(barObject) << "a bar that stays on death stays";
}

TEST_F(HealthBarTest, TheBarOfAFallenUnitGoesTwoSecondsLaterAndAWaitingFadeDoesNotBringItBack) {
    ASSERT_NO_FATAL_FAILURE(Build(true));
    StartBattle();
    // The drop to 99 makes the next line a return to full health, which is what queues a fade-in.
    health->health.SetValue(100 - 1);
    health->health.SetValue(100);  // a fade-in now waits half a second
    health->health.SetValue(-3);
    // By now the queued fade, 0.5 s of wait and 0.5 s of fading, would have brought the bar back
    // if the death had not overruled it.
    RunSeconds(1.0);
    EXPECT_EQ(alpha(), 0.0f);
    RunSeconds(0.9);
    EXPECT_TRUE(barObject);
    // A new battle begins 1.9 s after the death. It must neither refill a unit below 0 nor put off
    // the removal due at 2 s, which is checked at 2.05 s.
    EndBattle();
    StartBattle();
    EXPECT_EQ(health->health.value(), -3) << "the next battle's start raises no fallen body";
    EXPECT_EQ(alpha(), 0.0f);
    RunSeconds(0.15);
    EXPECT_FALSE(barObject) << "gone two seconds after the death";
}

// The real content, with the player character in a scene of its own.
class PlayerFeedbackTest : public testing_support::GameWorld {
protected:
    GameObject* player = nullptr;
    CharacterHealth* health = nullptr;

    void SetUp() override {
        // A fatal failure in the base set-up returns from that function alone, so it is looked for
        // before a scene is built on top of it.
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        engine.RegisterScene("Feedback", [this](platform::Engine& e) {
            player = content::BuildPlayerInGame(e, {});
            content::BuildDamageNumbers(e);
        });
        ASSERT_TRUE(engine.LoadScene("Feedback"));
        ASSERT_NE(player, nullptr);
        health = player->GetComponent<CharacterHealth>();
        ASSERT_NE(health, nullptr);
        RunFrames(2);
    }
    platform::FadeGroup& flash() {
        return *engine.Find(content::kHurtFlash)->GetComponent<platform::FadeGroup>();
    }
    platform::ColorGrading& grading() { return *engine.FindObjectOfType<platform::ColorGrading>(); }
    const content::FeedbackSettings& feedback() { return content::FeedbackSettingsOf(engine); }
    CameraShakeEffect& shake() { return *engine.FindObjectOfType<CameraShakeEffect>(); }
    // Raises the hit event without touching health, so shakes and numbers are tested apart from
    // the flash and the grading.
    void Hit(std::string_view channel, int damage, glm::vec3 at) {
        engine.assets().Chan<HitInfo>(channel).Raise(HitInfo{damage, at});
    }
    // Leaves out numbers already marked for destruction, which the search can still return until
    // they are really gone.
    std::vector<DamageInfo*> Numbers() {
        std::vector<DamageInfo*> alive;
        for (DamageInfo* info : engine.FindObjectsOfType<DamageInfo>())
            if (!info->gameObject().destroying()) alive.push_back(info);
        return alive;
    }
};

// After the hurt the samples fall at 0.19 s, inside the hold, at 0.29 s, inside the fade, and at
// 0.44 s, just past its end.
TEST_F(PlayerFeedbackTest, TheScreenFlashesRedWhenThePlayerIsHurtAndNotWhenHealed) {
    EXPECT_EQ(flash().alpha, 0.0f);
    health->health.SetValue(80);
    EXPECT_EQ(flash().alpha, 0.5f);
    RunSeconds(0.19);
    EXPECT_EQ(flash().alpha, 0.5f) << "held for 0.2 s";
    RunSeconds(0.1);
    EXPECT_GT(flash().alpha, 0.0f);
    EXPECT_LT(flash().alpha, 0.5f);
    RunSeconds(0.15);
    EXPECT_EQ(flash().alpha, 0.0f) << "gone 0.4 s after the hurt";
    health->health.SetValue(100);
    EXPECT_EQ(flash().alpha, 0.0f) << "a heal is no hurt";
    RunFrames(5);
    EXPECT_EQ(flash().alpha, 0.0f);
}

TEST_F(PlayerFeedbackTest, APlayerHitShakesTheFollowCameraAndASmallShakeReplacesIt) {
    platform::CameraNoise* noise = shake().noise();
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->amplitudeGain, 0.0f) << "still until something hits";
    const platform::Cameras& cameras = engine.System<platform::Cameras>();

    Hit(content::kPlayerHitChannel, 25, {});
    EXPECT_EQ(noise->amplitudeGain, feedback().hitShakeIntensity);
    RunFrames(3);
    EXPECT_NE(cameras.main().position, cameras.steadyPose().position) << "the view shakes";
    // Takes off the three frames already run and 0.02 s more, so it stops a little over one 60 Hz
    // frame short of the end. The two frames that follow, about 0.033 s, carry the shake past its
    // duration.
    RunSeconds(feedback().hitShakeSeconds - 3.0 / 60.0 - 0.02);
    EXPECT_EQ(noise->amplitudeGain, feedback().hitShakeIntensity);
    RunFrames(2);
    EXPECT_EQ(noise->amplitudeGain, 0.0f) << "over after its duration";
    RunFrames(1);
    EXPECT_EQ(cameras.main().position, cameras.steadyPose().position);

    Hit(content::kPlayerHitChannel, 25, {});
    RunFrames(2);
    // At 60 frames a second 0.05 s is three frames: the small shake holds after two and is over
    // after the third. The 0.3 s after that show that the replaced shake does not resume.
    shake().ShakeSmall();
    EXPECT_EQ(noise->amplitudeGain, CameraShakeEffect::kSmallIntensity);
    RunFrames(2);
    EXPECT_EQ(noise->amplitudeGain, CameraShakeEffect::kSmallIntensity);
    RunFrames(1);
    EXPECT_EQ(noise->amplitudeGain, 0.0f) << "0.05 s of the small one, and no rest of the hit shake";
    RunSeconds(0.3);
    EXPECT_EQ(noise->amplitudeGain, 0.0f);

    Hit(content::kSoldierHitChannel, 25, {});
    EXPECT_EQ(noise->amplitudeGain, 0.0f) << "the army's hits do not shake the player's view";
}

TEST_F(PlayerFeedbackTest, TheDeathGradingRisesWhileThePlayerLiesDeadAndGoesAtTheRevival) {
    platform::ColorGrading& effect = grading();
    ASSERT_NE(effect.lookupTable, nullptr);
    EXPECT_FALSE(effect.isOn());
    health->health.SetValue(40);
    RunFrames(3);
    EXPECT_FALSE(effect.isOn()) << "hurt is not dead";
    EXPECT_EQ(effect.weight(), 0.0f);

    health->health.SetValue(-5);  // an overkill is a death too
    EXPECT_TRUE(effect.isOn());
    // The tolerance of 0.02 is a little more than one frame's step in a one-second blend, 1/60.
    RunSeconds(0.5);
    EXPECT_NEAR(effect.weight(), 0.5f, 0.02f) << "blends in over a second";
    RunSeconds(0.6);
    EXPECT_EQ(effect.weight(), 1.0f);

    // The battle's end revives the player at the spawn point a second of real time later.
    engine.assets().Chan<>(content::kBattleEndedChannel).Raise();
    RunSeconds(1.05);
    ASSERT_EQ(health->health.value(), health->baseHealth.value()) << "revived";
    EXPECT_FALSE(effect.isOn());
    EXPECT_EQ(effect.weight(), 0.0f) << "the world is back in colour at once";

    health->health.SetValue(0);
    EXPECT_TRUE(effect.isOn()) << "exactly 0 is dead";
}

TEST_F(PlayerFeedbackTest, EveryHitPutsUpANumberThatRisesFadesInItsSecondHalfAndGoes) {
    const glm::vec3 at{3.0f, 0.0f, -2.0f};
    Hit(content::kSoldierHitChannel, 25, at);
    // The search gives the numbers in the order of their hits, and the checks by index below
    // depend on that.
    Hit(content::kEnemyHitChannel, 12, at + glm::vec3(1, 0, 0));
    std::vector<DamageInfo*> numbers = Numbers();
    ASSERT_EQ(numbers.size(), 2u);
    DamageInfo& dealt = *numbers[0];
    EXPECT_EQ(dealt.infoText->text, "-25");
    EXPECT_EQ(numbers[1]->infoText->text, "-12");
    EXPECT_NE(numbers[1]->infoText->color, dealt.infoText->color) << "what our side takes reads differently";
    const platform::Transform& root = dealt.transform();
    // The root carries the place and the tilt, while the text's own transform carries the growth
    // and the rise.
    EXPECT_NEAR(glm::length(root.position() - (at + feedback().damageNumberOffset)), 0.0f, 1e-5f);
    const glm::vec3 tilt = platform::ToEulerDegrees(root.rotation());
    EXPECT_NEAR(tilt.x, 50.0f, 1e-3f);
    EXPECT_NEAR(tilt.y, 0.0f, 1e-3f);
    EXPECT_NEAR(tilt.z, 0.0f, 1e-3f);
    const platform::Transform& text = dealt.infoText->transform();
    EXPECT_EQ(text.localScale(), glm::vec3(0.0f)) << "it pops up from nothing";
    EXPECT_TRUE(dealt.infoText->GetComponent<platform::Canvas>() != nullptr);

    RunSeconds(0.1);
    // Out-expo is 1 - 2^(-10t), so at t = 0.1 it gives 1 - 0.5 = 0.5; the bound of 0.45 leaves
    // some room.
    EXPECT_GT(text.localScale().x, 0.45f) << "out-expo: half the size in a tenth of the time";
    // The remaining samples are at 0.48 s, just before the fade starts, at 0.73 s, inside it, and
    // at 1.03 s, after the end.
    RunSeconds(0.38);
    EXPECT_EQ(dealt.canvasGroup->alpha, 1.0f) << "fully opaque for the first half";
    RunSeconds(0.25);
    EXPECT_GT(dealt.canvasGroup->alpha, 0.0f);
    EXPECT_LT(dealt.canvasGroup->alpha, 1.0f);
    EXPECT_GT(text.localPosition().y, 0.5f * feedback().damageNumberRise);
    RunSeconds(0.3);
    EXPECT_TRUE(Numbers().empty()) << "gone after its second";
}

// The tuning comes from the designer file: with other values there, every builder shows them.
class FeedbackTuningTest : public testing_support::GameWorld {};

TEST_F(FeedbackTuningTest, EveryPartOfTheFeedbackTakesItsValuesFromTheDesignerFile) {
    // A reference to the stored settings, so these writes are what the builders find when the
    // scene loads. The values are exact in binary, which is why plain equality works below, also
    // where a float meets a double.
    content::FeedbackSettings& tuning =
        engine.assets().Object<content::FeedbackSettings>(content::kFeedbackSettingsAsset);
    tuning.healthBarHeight = 4.0f;
    tuning.damageNumberOffset = {0.0f, 3.0f, 0.0f};
    tuning.damageNumberRise = 2.5f;
    tuning.damageNumberSeconds = 2.0f;
    tuning.hitShakeIntensity = 3.5f;
    tuning.hitShakeSeconds = 0.5f;
    tuning.deathGradingStrength = 0.25f;
    tuning.deathGradingBlendInSeconds = 0.25f;
    tuning.deathGradingBlendOutSeconds = 0.75f;
    GameObject* player = nullptr;
    engine.RegisterScene("Feedback", [&player](platform::Engine& e) {
        player = content::BuildPlayerInGame(e, {});
        content::BuildDamageNumbers(e);
    });
    ASSERT_TRUE(engine.LoadScene("Feedback"));
    ASSERT_NE(player, nullptr);
    RunFrames(2);

    const auto* bar = player->GetComponentInChildren<HealthBarController>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->transform().localPosition().y, 4.0f);
    const CameraShakeEffect& shake = *engine.FindObjectOfType<CameraShakeEffect>();
    EXPECT_EQ(shake.intensity, 3.5f);
    EXPECT_EQ(shake.duration, 0.5f);
    const platform::ColorGrading& grading = *engine.FindObjectOfType<platform::ColorGrading>();
    EXPECT_EQ(grading.blendInSeconds, 0.25);
    EXPECT_EQ(grading.blendOutSeconds, 0.75);
    // A quarter of the colour taken leaves a red far redder than the shipped grading does.
    const glm::vec3 red = grading.lookupTable->Apply({1.0f, 0.0f, 0.0f});
    // Built from a strength given here, since the stored settings now hold 0.25. Red minus green
    // measures the colour left: 1 for pure red, 0 for grey.
    const glm::vec3 shipped = content::DeathLookupTable(0.88f)->Apply({1.0f, 0.0f, 0.0f});
    EXPECT_GT(red.r - red.g, shipped.r - shipped.g + 0.3f);

    const glm::vec3 at{2.0f, 0.0f, 1.0f};
    engine.assets().Chan<HitInfo>(content::kSoldierHitChannel).Raise(HitInfo{10, at});
    const std::vector<DamageInfo*> numbers = engine.FindObjectsOfType<DamageInfo>();
    // No frame has run since the hit, so the number is made inside the raise.
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_NEAR(glm::distance(numbers[0]->transform().position(), at + glm::vec3(0.0f, 3.0f, 0.0f)), 0.0f,
                1e-5f);
    EXPECT_EQ(numbers[0]->targetY, 2.5f);
    EXPECT_EQ(numbers[0]->effectDuration, 2.0f);
}

// The arena's fight, watched: bars up over every unit, numbers at the hits, the bars of the
// fallen gone.
class ArenaFeedbackTest : public testing_support::GameWorld {};

TEST_F(ArenaFeedbackTest, BarsShowOverEveryFighterNumbersFollowHitsAndTheFallenLoseTheirBars) {
    content::ArenaSetup setup;
    setup.player = {{"Warrior", 3, {-4.0f, 0.0f}}, {"Player", 1, {-8.0f, 0.0f}}};
    setup.enemy = {{"Warrior", 2, {4.0f, 0.0f}}, {"Archer", 1, {8.0f, 0.0f}}};
    // Replaced before the scene is loaded, because the scene is built from it.
    engine.assets().Object<content::ArenaSetup>(content::kArenaSetupAsset) = setup;
    ASSERT_TRUE(engine.LoadScene(content::kArenaScene));
    RunFrames(3);
    const std::vector<HealthBarController*> bars = engine.FindObjectsOfType<HealthBarController>();
    ASSERT_EQ(bars.size(), 7u) << "three soldiers, the player character and three enemies";
    for (const HealthBarController* bar : bars)
        EXPECT_EQ(bar->canvasGroup->alpha, 1.0f) << bar->transform().parent()->gameObject().name();

    int numbersSeen = 0;
    platform::Subscription count =
        engine.assets().Chan<HitInfo>(content::kSoldierHitChannel).Subscribe([&](const HitInfo&) {
            ++numbersSeen;
        });
    const std::size_t before = engine.FindObjectsOfType<DamageInfo>().size();
    content::ArenaReferee* referee = content::FindArenaReferee(engine);
    ASSERT_NE(referee, nullptr);
    // The limit is in game time: a fight where no counted hit lands ends in the assertion after
    // the loop instead of running for ever.
    while (numbersSeen == 0 && engine.time().time < 30.0)
        RunFrames(1);
    ASSERT_GT(numbersSeen, 0);
    EXPECT_GT(engine.FindObjectsOfType<DamageInfo>().size(), before) << "a number for the hit";

    while (!referee->decided() && engine.time().time < 120.0)
        RunFrames(1);
    ASSERT_TRUE(referee->decided());
    // Longer than the two seconds a fallen unit keeps its bar, so even one felled by the deciding
    // blow has lost it by now.
    RunSeconds(2.5);
    int fallenWithBars = 0;
    for (const HealthBarController* bar : engine.FindObjectsOfType<HealthBarController>())
        if (bar->health.value() <= 0 && bar->canvasGroup->alpha > 0.0f) ++fallenWithBars;
    EXPECT_EQ(fallenWithBars, 0);
}

}  // namespace
