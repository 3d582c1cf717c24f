/*
 * Plays sounds by key through SoundManager and checks, frame by frame, which controllers are
 * active, how loud and how high they sound, and when they go. A typical test registers a set with
 * AddSoundSet, plays its key, runs the frame the set needs to arrive, then reads the active list
 * or the controller handed to the creation callback. The first play of a key is therefore a
 * different case from later ones, which start in the call. Effects and music share the keyed calls
 * but differ in repeats and late starts. The last two tests build their own engine instead of
 * using the fixture's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundController.h"
#include "audio/SoundItem.h"
#include "audio/SoundManager.h"
#include "audio/SoundParent.h"
#include "audio/SoundSets.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Transform.h"
#include "support/TestWorld.h"

namespace {

using testing_support::AddSoundSet;
using testing_support::SetSound;

class SoundManagerTest : public testing_support::TestWorld {
protected:
    // Names of the instances built from sets registered with `&made`, in the order they were
    // built. Its size tells how many were ever created, while Active tells how many are on the
    // list now.
    std::vector<std::string> made;

    // Counts list entries, so a killed sound still counts until the frame that takes it off the
    // list has run.
    int Active(std::string_view key) const {
        int count = 0;
        for (SoundController* sound : SoundManager::ActiveSounds())
            count += sound->key == key ? 1 : 0;
        return count;
    }
    // Plays `key` once and runs the frame its set needs to arrive.
    SoundController* PlayLoaded(std::string_view key, float pitchRange = 0.0f) {
        // The callback writes to this local, so the helper is only for sets that can arrive within
        // one frame. A key that starts nothing gives null, which callers check before they use the
        // result.
        SoundController* played = nullptr;
        SoundManager::PlaySoundEffect(key, pitchRange, {}, [&played](SoundController& s) { played = &s; });
        // Once the set is loaded the callback has already run, and no frame passes. Repeated calls
        // in a loop then all happen at the same engine time.
        if (played == nullptr) RunFrames(1);
        return played;
    }
};

TEST_F(SoundManagerTest, TheFirstPlayOfAKeyStartsAFrameLaterUnderThePersistentHolderAndLaterPlaysInTheCall) {
    AddSoundSet(engine, "chop", 1, {}, &made);
    SoundController* created = nullptr;
    SoundManager::PlaySoundEffect("chop", 0.0f, {}, [&created](SoundController& s) { created = &s; });
    EXPECT_EQ(created, nullptr) << "the set loads first";
    EXPECT_EQ(SoundManager::GetSound("chop"), nullptr);
    RunFrames(1);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(SoundManager::GetSound("chop"), created);
    EXPECT_EQ(created->key, "chop");
    EXPECT_TRUE(created->source->isPlaying());
    platform::Transform* holder = created->transform().parent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->gameObject().name(), "SoundParent");
    EXPECT_TRUE(holder->gameObject().persistent());
    EXPECT_EQ(created->transform().localPosition(), glm::vec3(0.0f));

    // The second play goes through the other path: the set is there, so the callback fires before
    // PlaySoundEffect returns, with no frame in between.
    SoundController* second = nullptr;
    SoundManager::PlaySoundEffect("chop", 0.0f, {}, [&second](SoundController& s) { second = &s; });
    ASSERT_NE(second, nullptr) << "a loaded set plays in the call";
    EXPECT_EQ(&second->transform().parent()->gameObject(), &holder->gameObject()) << "one holder";
    EXPECT_EQ(Active("chop"), 2);
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(SoundManagerTest, TwoPlaysBeforeTheLoadBothStartAndASetStillBeingMadeIsWaitedFor) {
    SoundItem* set = AddSoundSet(engine, "coin", 2);
    bool ready = false;
    // The gate reads the local flag on each call, so the test decides when the set counts as made.
    // Five frames with the flag down show that the plays wait for the gate and not just for one
    // frame.
    set->ready = [&ready] { return ready; };
    SoundManager::PlaySoundEffect("coin");
    SoundManager::PlaySoundEffect("coin");
    RunFrames(5);
    EXPECT_EQ(Active("coin"), 0) << "the clips are not made yet";
    ready = true;
    RunFrames(1);
    EXPECT_EQ(Active("coin"), 2);
}

TEST_F(SoundManagerTest, AnEffectWhoseSetArrivesLongAfterItWasAskedForIsDroppedAndMusicStillStarts) {
    for (const char* key : {"burst", "song"}) {
        SoundItem* set = AddSoundSet(engine, key, 1, {.seconds = 30.0});
        // Holds both sets back until two seconds of real time have passed. The clips last 30 s, so
        // a song that starts at about 2 s is still playing when the test looks at 2.5 s.
        set->ready = [this] { return engine.time().realTime > 2.0; };
    }
    for (int i = 0; i < 10; ++i)
        SoundManager::PlaySoundEffect("burst");
    SoundManager::PlayMusic("song");
    RunSeconds(2.5);
    EXPECT_EQ(Active("burst"), 0) << "not ten chops at once, two seconds late";
    EXPECT_EQ(Active("song"), 1);
    // The ten early plays are gone for good, but the set itself did load: this new play needs no
    // frame.
    SoundManager::PlaySoundEffect("burst");
    EXPECT_EQ(Active("burst"), 1) << "once made, the set plays in the call";
}

TEST_F(SoundManagerTest, AFinishedSoundLeavesTheListCallsItsCallbackOnceAndIsDestroyed) {
    AddSoundSet(engine, "short", 1, {.seconds = 0.5});
    AddSoundSet(engine, "loop", 1, {.seconds = 0.5, .loop = true});
    int finished = 0;
    // The third argument is called when the sound finishes, the fourth when it is created; here
    // only the finish is counted.
    SoundManager::PlaySoundEffect("short", 0.0f, [&finished](SoundController&) { ++finished; }, {});
    SoundManager::PlaySoundEffect("loop");
    RunFrames(1);
    // A handle turns false once its object is destroyed, which a plain pointer could not show. It
    // is taken while the sound still plays, because GetSound gives null for a key with nothing
    // active.
    platform::Handle<platform::GameObject> instance = &SoundManager::GetSound("short")->gameObject();
    // The clip lasts 0.5 s: at 0.4 s the sound must still be listed, and 0.2 s later, at 0.6 s, it
    // must be gone.
    RunSeconds(0.4);
    EXPECT_EQ(Active("short"), 1);
    RunSeconds(0.2);
    EXPECT_EQ(Active("short"), 0) << "its clip has ended";
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(instance);
    // Two more seconds are four further clip lengths, enough to show a second callback or a loop
    // that ends by mistake.
    RunSeconds(2.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Active("loop"), 1) << "a loop plays on";
}

// The five draws: two templates alternate unless five draws in a row repeat the last one
// (1 in 32), three almost always change; one template is always used and records nothing.
TEST_F(SoundManagerTest, TheChoiceAvoidsTheTemplatePlayedLastForItsKey) {
    // The share is an upper bound with room for chance. With two templates a repeat needs five
    // equal draws, 1/32, so about 63 of 2000 plays against a limit of 120; with three it is 1/243,
    // about 8 against 20.
    struct Case {
        int templates;
        double maxRepeatShare;
    };
    for (const Case c : {Case{2, 0.06}, Case{3, 0.01}}) {
        SCOPED_TRACE(c.templates);
        const std::string key = "set" + std::to_string(c.templates);
        AddSoundSet(engine, key, c.templates);
        std::map<std::string, int> uses;
        std::string last;
        int repeats = 0;
        constexpr int kPlays = 2000;
        for (int i = 0; i < kPlays; ++i) {
            SoundController* sound = PlayLoaded(key);
            ASSERT_NE(sound, nullptr);
            const std::string name = sound->gameObject().name();
            // `last` starts empty and no instance has an empty name, so the first play cannot
            // count as a repeat.
            repeats += name == last ? 1 : 0;
            ++uses[name];
            last = name;
            sound->Kill();
        }
        EXPECT_LE(repeats, kPlays * c.maxRepeatShare);
        EXPECT_GT(repeats, 0) << "the fifth draw is kept even when it repeats";
        ASSERT_EQ(uses.size(), static_cast<std::size_t>(c.templates));
        // Avoiding repeats must not starve a template: each needs more than half its even share,
        // which is over 500 of 2000 plays with two templates and over 333 with three.
        for (const auto& [name, count] : uses)
            EXPECT_GT(count, kPlays / c.templates / 2) << name;
    }

    SoundItem* one = AddSoundSet(engine, "one", 1);
    // ChooseItem is called directly with a record owned by the test, so what it writes there can
    // be inspected.
    LastPlayedIndex lastPlayed;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(SoundParent::ChooseItem(*one, "one", lastPlayed, engine.random()), one->items[0]);
    EXPECT_TRUE(lastPlayed.empty());
}

TEST_F(SoundManagerTest, TheLastPlayedTemplateIsKeptPerKey) {
    // The set is registered as "pair" but chosen from under the keys "a" and "b": the key passed
    // to ChooseItem only selects the entry in the record.
    SoundItem* set = AddSoundSet(engine, "pair", 2);
    LastPlayedIndex lastPlayed;
    const platform::Template* first = SoundParent::ChooseItem(*set, "a", lastPlayed, engine.random());
    // Another key's record does not steer "a".
    lastPlayed["b"] = first == set->items[0] ? 1 : 0;
    int repeats = 0;
    const platform::Template* previous = first;
    for (int i = 0; i < 200; ++i) {
        const platform::Template* next = SoundParent::ChooseItem(*set, "a", lastPlayed, engine.random());
        repeats += next == previous ? 1 : 0;
        previous = next;
    }
    // At 1 in 32, 200 draws repeat about 6 times. A choice that ignored the last one would repeat
    // about 100 times, far over the limit.
    EXPECT_LT(repeats, 20);
    // One entry written by ChooseItem for "a" and the one set by hand for "b".
    EXPECT_EQ(lastPlayed.size(), 2u);
}

// The key the game asks for may have no set, or an empty one: nothing plays, nothing breaks, and
// the key is reported once.
TEST_F(SoundManagerTest, AKeyWithoutASetOrWithAnEmptyOnePlaysNothingAndIsReportedOnce) {
    AddSoundSet(engine, "empty", 0);
    std::vector<std::string> console;
    SoundManager::ReportTo(engine, &console);
    for (const char* key : {"missing", "empty"}) {
        SCOPED_TRACE(key);
        // Emptied for each key, so that the size checked below counts the reports of this key
        // alone.
        console.clear();
        bool created = false;
        testing::internal::CaptureStderr();
        // Three rounds of an effect and a music call make six requests for the key, spread over
        // frames, and together they may leave only one report.
        for (int i = 0; i < 3; ++i) {
            SoundManager::PlaySoundEffect(key, 0.0f, {}, [&created](SoundController&) { created = true; });
            SoundManager::PlayMusic(key);
            RunFrames(2);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(created);
        EXPECT_EQ(Active(key), 0);
        ASSERT_EQ(console.size(), 1u);
        EXPECT_NE(console[0].find(std::string("\"") + key + "\""), std::string::npos) << console[0];
        // The same text goes to both places; stderr adds the program's prefix and a line end.
        EXPECT_EQ(err, "isleforge: " + console[0] + "\n");
    }
    // A set that arrives later is found.
    AddSoundSet(engine, "missing", 1);
    SoundManager::PlaySoundEffect("missing");
    RunFrames(1);
    EXPECT_EQ(Active("missing"), 1);
    // The engine belongs to the fixture and outlives the local `console`, so the pointer is taken
    // back before the vector goes out of scope.
    SoundManager::ReportTo(engine, nullptr);
}

TEST_F(SoundManagerTest, MusicIsNeverStartedTwiceNotEvenWhileItLoadsOrFadesOut) {
    AddSoundSet(engine, "tune", 2, {.seconds = 60.0, .loop = true}, &made);
    SoundManager::PlayMusic("tune");
    SoundManager::PlayMusic("tune");
    RunFrames(1);
    SoundManager::PlayMusic("tune");
    EXPECT_EQ(Active("tune"), 1);
    // From volume 1 at 1 per second the fade takes a full second. The check after 0.5 s falls in
    // the middle of it, the one after 1.1 s past its end.
    SoundManager::SetVolumeLevel("tune", 0.0f, 1.0f);
    RunSeconds(0.5);
    SoundManager::PlayMusic("tune");
    EXPECT_EQ(Active("tune"), 1) << "fading out still counts as playing";
    RunSeconds(0.6);
    EXPECT_EQ(Active("tune"), 0) << "a fade to 0 ends it";
    SoundManager::PlayMusic("tune");
    EXPECT_EQ(Active("tune"), 1) << "and it may start again";
    // Five PlayMusic calls so far have made two instances: one for the first start and one after
    // the fade ended.
    EXPECT_EQ(made.size(), 2u);
    // Effects of the same key are not held back.
    SoundManager::PlaySoundEffect("tune");
    EXPECT_EQ(Active("tune"), 2);
    // Killed is over, even before the frame it leaves the list in.
    SoundManager::Kill("tune");
    // The two killed sounds are still on the list here, yet they do not block the new start. The
    // next frame removes them and leaves only the new one.
    SoundManager::PlayMusic("tune");
    RunFrames(1);
    EXPECT_EQ(Active("tune"), 1);
}

TEST_F(SoundManagerTest, FadesMoveAtTheirSpeedToAShareOfTheFullVolume) {
    AddSoundSet(engine, "wave", 1, {.seconds = 30.0, .volume = 0.8f});
    SoundController* sound = PlayLoaded("wave");
    ASSERT_NE(sound, nullptr);
    // The level is a share of the full volume, but the speed is in volume per second: the target
    // is 0.5 × 0.8 = 0.4, and 0.1 s at 2 per second takes 0.2 off, giving 0.6.
    SoundManager::SetVolumeLevel("wave", 0.5f, 2.0f);
    RunSeconds(0.1);
    EXPECT_NEAR(sound->source->volume(), 0.6f, 1e-4f);
    RunSeconds(0.1);
    EXPECT_NEAR(sound->source->volume(), 0.4f, 1e-4f) << "0.8 × 0.5 at 2 per second takes 0.2 s";
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(sound->source->volume(), 0.4f);
    EXPECT_EQ(SoundManager::GetSound("wave"), sound) << "a level above 0 keeps it playing";
    // The share still refers to 0.8 and not to the present 0.4. The way back is 0.4 long and takes
    // 0.1 s at 4 per second.
    SoundManager::SetVolumeLevel("wave", 1.0f, 4.0f);
    RunSeconds(0.1);
    EXPECT_FLOAT_EQ(sound->source->volume(), 0.8f) << "back to the full volume, never above";

    // Stop fades at the speed last set; Kill silences at once and ends on the next frame.
    SoundManager::StopSound("wave");
    // The speed is still 4 from the call before, so 0.1 s brings 0.8 down to 0.4 and another 0.1 s
    // would reach 0; the wait of 0.2 s that follows leaves a margin.
    RunSeconds(0.1);
    EXPECT_NEAR(sound->source->volume(), 0.4f, 1e-4f);
    RunSeconds(0.2);
    EXPECT_EQ(SoundManager::GetSound("wave"), nullptr);

    // The faded sound has ended, so the old pointer must not be used again and is replaced by a
    // new play.
    sound = PlayLoaded("wave");
    SoundManager::Kill("wave");
    EXPECT_EQ(sound->source->volume(), 0.0f);
    RunFrames(1);
    EXPECT_EQ(SoundManager::GetSound("wave"), nullptr);
    SoundManager::Kill("wave");  // nothing left to kill
    SoundManager::Kill("never");
}

TEST_F(SoundManagerTest, KeyedOperationsReachEverySoundOfTheKeyAndNoOther) {
    AddSoundSet(engine, "a", 1, {.seconds = 30.0});
    AddSoundSet(engine, "b", 1, {.seconds = 30.0});
    SoundController* a1 = PlayLoaded("a");
    SoundController* a2 = PlayLoaded("a");
    SoundController* b = PlayLoaded("b");
    SoundManager::Kill("a");
    // Read before the next frame runs, while the killed controllers still exist. The volume of 1
    // for the other key is the default of SetSound.
    EXPECT_EQ(a1->source->volume(), 0.0f);
    EXPECT_EQ(a2->source->volume(), 0.0f);
    EXPECT_EQ(b->source->volume(), 1.0f);
    RunFrames(1);
    ASSERT_EQ(SoundManager::ActiveSounds().size(), 1u);
    EXPECT_EQ(SoundManager::ActiveSounds()[0], b);
}

// What a keyed call does to a play whose set is still loading: a kill, a stop or a fade to 0
// drops it; a fade to a share of the volume has it start at that share, not at full volume.
TEST_F(SoundManagerTest, AKeyedCallReachesAPlayStillLoading) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> call;
        float startVolume;  // < 0: dropped
        float target;
    };
    const std::vector<Case> cases = {
        {"kill", [](const std::string& k) { SoundManager::Kill(k); }, -1.0f, 0.0f},
        {"stop", [](const std::string& k) { SoundManager::StopSound(k); }, -1.0f, 0.0f},
        {"fade to 0", [](const std::string& k) { SoundManager::SetVolumeLevel(k, 0.0f, 2.0f); }, -1.0f, 0.0f},
        {"fade to a half", [](const std::string& k) { SoundManager::SetVolumeLevel(k, 0.5f, 2.0f); }, 0.4f,
         0.4f},
        {"two fades, the last counts",
         [](const std::string& k) {
             // Levels replace each other and do not multiply: the result is 0.75 × 0.8 = 0.6,
             // where chained shares would give 0.25 × 0.75 × 0.8 = 0.15.
             SoundManager::SetVolumeLevel(k, 0.25f, 2.0f);
             SoundManager::SetVolumeLevel(k, 0.75f, 2.0f);
         },
         0.6f, 0.6f},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh key each time, so that its set always has to load.
        const std::string key = "late" + std::to_string(++round);
        AddSoundSet(engine, key, 1, {.seconds = 30.0, .volume = 0.8f});
        SoundController* started = nullptr;
        // PlayMusic takes the creation callback as its second argument, so `started` stays null if
        // the waiting play is dropped.
        SoundManager::PlayMusic(key, [&started](SoundController& s) { started = &s; });
        ASSERT_EQ(started, nullptr) << "still loading";
        c.call(key);
        RunFrames(2);
        if (c.startVolume < 0.0f) {
            EXPECT_EQ(started, nullptr);
            EXPECT_EQ(Active(key), 0);
        } else {
            ASSERT_NE(started, nullptr);
            EXPECT_NEAR(started->source->volume(), c.startVolume, 1e-6f);
            // The target equals the starting volume, so the sound begins where the fade would have
            // ended and does not move towards it.
            EXPECT_NEAR(started->volumeTarget(), c.target, 1e-6f);
            EXPECT_FLOAT_EQ(started->fullVolume(), 0.8f) << "a later fade still counts from full";
        }
        // All cases share one engine, so each has to leave its key silent.
        SoundManager::Kill(key);
        RunFrames(1);
        ASSERT_EQ(Active(key), 0);
    }
}

TEST_F(SoundManagerTest, ThePitchOffsetStaysInItsRangeAndNoRangeLeavesThePitch) {
    AddSoundSet(engine, "pitch", 1, {.seconds = 30.0, .pitch = 1.2f});
    // Both start far outside any pitch expected here, so the first play replaces them.
    float low = 10.0f;
    float high = -10.0f;
    for (int i = 0; i < 200; ++i) {
        SoundController* sound = PlayLoaded("pitch", 0.1f);
        low = std::min(low, sound->source->pitch());
        high = std::max(high, sound->source->pitch());
        sound->Kill();
    }
    // A range of 0.1 around the template's 1.2 allows 1.1 to 1.3, with a little slack for float
    // rounding. The next two checks make sure the offset really spreads both ways and is not stuck
    // near 1.2.
    EXPECT_GE(low, 1.1f - 1e-5f);
    EXPECT_LE(high, 1.3f + 1e-5f);
    EXPECT_LT(low, 1.15f);
    EXPECT_GT(high, 1.25f);
    EXPECT_FLOAT_EQ(PlayLoaded("pitch", 0.0f)->source->pitch(), 1.2f);
}

TEST_F(SoundManagerTest, AControllerInHandPlaysWhatItWasMadeFromUnderItsKey) {
    AddSoundSet(engine, "bell", 1, {.seconds = 30.0}, &made);
    SoundController* first = PlayLoaded("bell");
    SoundManager::PlaySoundEffect(*first);
    EXPECT_EQ(Active("bell"), 2);
    // The overload for a controller keeps the music rule: two sounds of this key are active, so
    // nothing new is made.
    SoundManager::PlayMusic(*first);
    EXPECT_EQ(Active("bell"), 2) << "its key is playing";
    EXPECT_EQ(made.size(), 2u);
    // One made by hand knows no template: nothing to play.
    SoundController& hand = engine.CreateObject("hand").AddComponent<SoundController>();
    // The key alone is not enough: a set is registered under "bell", but this controller did not
    // come from a template.
    hand.key = "bell";
    SoundManager::PlaySoundEffect(hand);
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(SoundManagerTest, SoundsPlayOnAcrossASceneChange) {
    AddSoundSet(engine, "sea", 1, {.seconds = 60.0, .loop = true});
    engine.RegisterScene("One", [](platform::Engine&) {});
    engine.RegisterScene("Two", [](platform::Engine&) {});
    // A first scene is loaded before the sound starts, so that the second load is a real change of
    // scene with the sound running.
    ASSERT_TRUE(engine.LoadScene("One"));
    SoundController* sound = PlayLoaded("sea");
    ASSERT_TRUE(engine.LoadScene("Two"));
    RunFrames(2);
    EXPECT_EQ(SoundManager::GetSound("sea"), sound);
    EXPECT_TRUE(sound->source->isPlaying());
}

// The sound state belongs to its engine: an engine that ends with sounds playing and loads
// pending leaves nothing behind for the next one, which starts with no sounds, no holder, no
// cache and no reports.
TEST(SoundStateTest, EveryEngineStartsWithFreshSoundState) {
    // The runs register one, two and three templates in turn, and each must still make exactly one
    // instance and one report.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // Before the engine, so they outlive it.
        std::vector<std::string> made;
        std::vector<std::string> console;
        platform::Engine engine;
        EXPECT_TRUE(SoundManager::ActiveSounds().empty());
        EXPECT_EQ(engine.Find("SoundParent"), nullptr);
        SoundManager::ReportTo(engine, &console);
        // Each run registers a set with a different number of templates under the same key: a
        // cache left from the last engine would hand out its templates.
        AddSoundSet(engine, "sea", run + 1, {.seconds = 60.0, .loop = true}, &made);
        SoundManager::PlayMusic("sea");
        SoundManager::PlaySoundEffect("nothing");
        engine.Tick(1.0 / 60.0);
        engine.Tick(1.0 / 60.0);
        ASSERT_NE(SoundManager::GetSound("sea"), nullptr);
        EXPECT_EQ(made.size(), 1u);
        EXPECT_EQ(console.size(), 1u) << "reported anew in each engine";
        // The set is loaded by now, so this starts at once and the engine ends with two sounds
        // playing and one play waiting.
        SoundManager::PlaySoundEffect("sea");
        SoundManager::PlaySoundEffect("later");  // still loading when the engine ends
    }
}

}  // namespace

namespace {

// In the game, the report of a sound without a set reaches the debug console's list as well.
TEST(SoundReportTest, TheGameReportsASoundWithoutASetInTheDebugConsole) {
    platform::Engine engine;
    content::ContentError error;
    ASSERT_TRUE(content::Register(engine, error)) << error.Describe();
    const auto& console = engine.assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset);
    // Registering the game's content may already have put lines in this list, so the test checks
    // that it grows by one and not its total size.
    const std::size_t before = console.size();
    testing::internal::CaptureStderr();
    SoundManager::PlaySoundEffect("no_such_sound");
    engine.Tick(1.0 / 60.0);
    engine.Tick(1.0 / 60.0);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(console.size(), before + 1);
    EXPECT_NE(console.back().find("\"no_such_sound\""), std::string::npos) << console.back();
}

}  // namespace
