/*
 * Drives a dispatcher through the channels, switches and direct calls it reacts to, and checks the
 * feedback: sounds started, haptic pulses, a camera shake and the state of two music tracks. A
 * test calls CreateManager, clears the records, raises an event and compares the records at once
 * or after some frames. SoundManager holds the sounds outside the dispatcher, so music can outlast
 * one and has to be killed or faded where a case needs a fresh start. The table of reactions is
 * followed by the throttles, the delayed win sound and the end of a dispatcher's life.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/HapticManager.h"
#include "audio/SoundController.h"
#include "audio/SoundKeys.h"
#include "audio/SoundManager.h"
#include "audio/SoundSets.h"
#include "battle/CameraShakeEffect.h"
#include "platform/CameraNoise.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Haptics.h"
#include "stack/StackItem.h"
#include "stack/StackItemData.h"
#include "support/TestWorld.h"

namespace {

using platform::HapticPattern;
using Patterns = std::vector<HapticPattern>;
using Keys = std::vector<std::string>;

// One dispatcher with every field connected to the fixture's channels and switches, a camera
// shake, and a one-template set for every key the game plays, loaded before the dispatcher's
// first frame so that each sound starts in the reaction's own call. `made` lists every sound
// instance made, by key, in order.
class HapticManagerTest : public testing_support::TestWorld {
public:  // the table's raisers reach them through a reference to the fixture
    platform::Channel<bool> battleMode;
    platform::Channel<int> unlockEvent;
    platform::Channel<StackItem*> itemTransferEvent;
    platform::Channel<std::string> onResourceCollect;
    platform::Channel<> unlockTriggerEvent, battleStartEvent, battleEndEvent, victoryEvent, sinkEvent,
        crewGenerateEvent, orderCompleteEvent, receiveDamageEvent, killEvent, deathEvent, arrowShootEvent,
        enemyDeathEvent;
    HitChannel hitEvent, crewHitEvent;
    platform::Channel<StackItem*> generateItemEvent;
    platform::Variable<bool> music{"music", true};
    platform::Variable<bool> sound{"sound", true};
    platform::Variable<bool> vibration{"vibration", true};

    std::vector<std::string> made;
    CameraShakeEffect* shake = nullptr;
    // Null when there is no dispatcher to clean up; a test that destroys it must reset this, or
    // TearDown would use the old pointer. TearDown destroys it while the channels it points to
    // still exist, since they go away with the fixture.
    HapticManager* manager = nullptr;

    void SetUp() override {
        for (std::string_view key : kPlayedSoundKeys) {
            // Music is long and looped so that it cannot run out by itself during a test and pass
            // for one that was cut or faded.
            const bool isMusic = key == kSeaMusicKey || key == kBattleMusicKey;
            testing_support::AddSoundSet(engine, key, 1, {.seconds = isMusic ? 120.0 : 1.0, .loop = isMusic},
                                         &made);
            SoundManager::LoadResource(key, [](const platform::Template*) {});
        }
        platform::GameObject& camera = engine.CreateObject("Camera");
        camera.AddComponent<platform::CameraNoise>();
        shake = &camera.AddComponent<CameraShakeEffect>();
        RunFrames(1);
        made.clear();
    }
    void TearDown() override {
        if (manager != nullptr) engine.Destroy(&manager->gameObject());
    }

    // Wires the fields between AddComponent and the first frame, because the dispatcher goes to
    // work on that frame. With the music switch on, it starts the sea music then, unless that is
    // already playing, and the start is recorded in made. Tests that compare the list clear it
    // afterwards.
    void CreateManager() {
        manager = &engine.CreateObject("HapticManager").AddComponent<HapticManager>();
        manager->cameraShake = shake;
        manager->battleMode = &battleMode;
        manager->unlockEvent = &unlockEvent;
        manager->itemTransferEvent = &itemTransferEvent;
        manager->onResourceCollect = &onResourceCollect;
        manager->unlockTriggerEvent = &unlockTriggerEvent;
        manager->battleStartEvent = &battleStartEvent;
        manager->battleEndEvent = &battleEndEvent;
        manager->victoryEvent = &victoryEvent;
        manager->sinkEvent = &sinkEvent;
        manager->crewGenerateEvent = &crewGenerateEvent;
        manager->orderCompleteEvent = &orderCompleteEvent;
        manager->receiveDamageEvent = &receiveDamageEvent;
        manager->killEvent = &killEvent;
        manager->deathEvent = &deathEvent;
        manager->arrowShootEvent = &arrowShootEvent;
        manager->hitEvent = &hitEvent;
        manager->crewHitEvent = &crewHitEvent;
        manager->generateItemEvent = &generateItemEvent;
        manager->enemyDeathEvent = &enemyDeathEvent;
        manager->music = &music;
        manager->sound = &sound;
        manager->vibration = &vibration;
        RunFrames(1);
    }

    // The cast holds as long as the test world gives the engine a recorder for its haptics.
    platform::HapticsRecorder& haptics() { return static_cast<platform::HapticsRecorder&>(engine.haptics()); }
    // Reduces each instance's name to the key of its set, keeping order and repeats, so an
    // expected list also catches a sound that starts twice.
    Keys Made() const {
        Keys keys;
        for (const std::string& name : made)
            keys.push_back(testing_support::KeyOf(name));
        return keys;
    }
    void ClearRecords() {
        made.clear();
        haptics().Clear();
    }
    bool Playing(std::string_view key) const { return SoundManager::GetSound(key) != nullptr; }

    StackItem* Item(const std::string& type) {
        auto& item = engine.CreateObject(type).AddComponent<StackItem>();
        item.data = std::make_shared<StackItemData>();
        item.data->type = type;
        return &item;
    }
};

TEST_F(HapticManagerTest, OnItsFirstFrameTheSeaMusicStartsWithTheMusicSwitchOn) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        music.SetValue(on);
        // Rules out music left from earlier: a dispatcher that finds the sea music playing does
        // not start it again, and the list would stay empty.
        SoundManager::Kill(kSeaMusicKey);
        RunFrames(1);
        ClearRecords();
        manager = &engine.CreateObject("HapticManager").AddComponent<HapticManager>();
        manager->music = &music;
        EXPECT_TRUE(made.empty()) << "not before its first frame";
        RunFrames(1);
        EXPECT_EQ(Made(), on ? Keys{"sea_music"} : Keys{});
        engine.Destroy(&manager->gameObject());
        RunFrames(1);
        manager = nullptr;
    }
}

// Every reaction of the table under every setting of the three switches: sounds follow the sound
// switch, pulses the vibration switch, starting the battle music the music switch, the shake
// none. Fading the battle music is gated by nothing: with music switched off mid-battle it must
// still end.
TEST_F(HapticManagerTest, EveryReactionGivesItsFeedbackGatedByItsSwitch) {
    // One row: what to raise, and the feedback expected with the switches on. The flags default to
    // false, so a row that stops after its pulses also states that nothing shakes and the battle
    // music is left alone.
    struct Case {
        const char* name;
        std::function<void(HapticManagerTest&)> raise;
        Keys sounds;
        Patterns pulses;
        bool shakes = false;
        bool startsBattleMusic = false;
        bool fadesBattleMusic = false;
    };
    const HitInfo hit{};
    // Types are matched exactly: "wood" in lower case shakes the camera but gives no sound or
    // pulse, the same as Metal or Fish. The collect rows shake whatever the type, while the
    // transfers do not. A null item is accepted without feedback, and the kill channel is
    // connected yet silent. Rows look up the manager when they run, since it does not exist yet
    // here.
    const std::vector<Case> cases = {
        {"unlock trigger", [](auto& t) { t.unlockTriggerEvent.Raise(); }, {}, {HapticPattern::Selection}},
        {"collect Wood",
         [](auto& t) { t.onResourceCollect.Raise("Wood"); },
         {"wood_hit"},
         {HapticPattern::Selection},
         true},
        {"collect Stone",
         [](auto& t) { t.onResourceCollect.Raise("Stone"); },
         {"metal_hit"},
         {HapticPattern::Selection},
         true},
        {"collect Corn",
         [](auto& t) { t.onResourceCollect.Raise("Corn"); },
         {"corn_hit"},
         {HapticPattern::Selection},
         true},
        {"collect Metal", [](auto& t) { t.onResourceCollect.Raise("Metal"); }, {}, {}, true},
        {"collect Fish", [](auto& t) { t.onResourceCollect.Raise("Fish"); }, {}, {}, true},
        {"collect wood", [](auto& t) { t.onResourceCollect.Raise("wood"); }, {}, {}, true},
        {"transfer Wood",
         [](auto& t) { t.itemTransferEvent.Raise(t.Item("Wood")); },
         {"wood_take"},
         {HapticPattern::Selection}},
        {"transfer Stone",
         [](auto& t) { t.itemTransferEvent.Raise(t.Item("Stone")); },
         {"metal_take"},
         {HapticPattern::Selection}},
        {"transfer Corn",
         [](auto& t) { t.itemTransferEvent.Raise(t.Item("Corn")); },
         {"corn_take"},
         {HapticPattern::Selection}},
        {"transfer Gold",
         [](auto& t) { t.itemTransferEvent.Raise(t.Item("Gold")); },
         {"gold_take"},
         {HapticPattern::Selection}},
        {"transfer Metal", [](auto& t) { t.itemTransferEvent.Raise(t.Item("Metal")); }, {}, {}},
        {"transfer Fish", [](auto& t) { t.itemTransferEvent.Raise(t.Item("Fish")); }, {}, {}},
        {"transfer nothing", [](auto& t) { t.itemTransferEvent.Raise(nullptr); }, {}, {}},
        {"generate Wood", [](auto& t) { t.generateItemEvent.Raise(t.Item("Wood")); }, {"wood_factory"}, {}},
        {"generate Metal", [](auto& t) { t.generateItemEvent.Raise(t.Item("Metal")); }, {"wood_factory"}, {}},
        {"generate Fish", [](auto& t) { t.generateItemEvent.Raise(t.Item("Fish")); }, {"fish_factory"}, {}},
        {"generate WeaponBox", [](auto& t) { t.generateItemEvent.Raise(t.Item("WeaponBox")); }, {}, {}},
        {"unlock a slot", [](auto& t) { t.unlockEvent.Raise(3); }, {"unlock_slot"}, {HapticPattern::Success}},
        {"enter the trigger", [](auto& t) { t.battleMode.Raise(true); }, {}, {HapticPattern::MediumImpact}},
        {"leave the trigger", [](auto& t) { t.battleMode.Raise(false); }, {}, {}},
        {"battle start",
         [](auto& t) { t.battleStartEvent.Raise(); },
         {"charge"},
         {HapticPattern::Success},
         false,
         true},
        {"battle end", [](auto& t) { t.battleEndEvent.Raise(); }, {}, {}, false, false, true},
        {"victory",
         [](auto& t) { t.victoryEvent.Raise(); },
         {},
         {HapticPattern::Success},
         false,
         false,
         true},
        {"sink", [](auto& t) { t.sinkEvent.Raise(); }, {"enemy_ship_sink"}, {HapticPattern::Warning}},
        {"player hit", [hit](auto& t) { t.hitEvent.Raise(hit); }, {"hit"}, {HapticPattern::Selection}},
        {"crew hit", [hit](auto& t) { t.crewHitEvent.Raise(hit); }, {"hit"}, {}},
        {"arrow", [](auto& t) { t.arrowShootEvent.Raise(); }, {"arrow_shoot"}, {}},
        {"order complete",
         [](auto& t) { t.orderCompleteEvent.Raise(); },
         {"order_complete"},
         {HapticPattern::Selection}},
        {"crew joins",
         [](auto& t) { t.crewGenerateEvent.Raise(); },
         {"order_complete"},
         {HapticPattern::Selection}},
        {"damage", [](auto& t) { t.receiveDamageEvent.Raise(); }, {"hurt"}, {}},
        {"enemy death", [](auto& t) { t.enemyDeathEvent.Raise(); }, {"kill"}, {}},
        {"death", [](auto& t) { t.deathEvent.Raise(); }, {"die"}, {}},
        {"kill channel", [](auto& t) { t.killEvent.Raise(); }, {}, {}},
        {"health to 0",
         [](auto& t) {
             // The new health comes first and the old one second, passed straight to the method
             // and not through a channel. Reaching 0 gives a Failure pulse in place of the Warning
             // for a loss, and fades the battle music.
             t.manager->OnHealthChange({0, 30});
         },
         {},
         {HapticPattern::Failure},
         false,
         false,
         true},
        {"health below 0",
         [](auto& t) {
             // A blow that overshoots to -5 must count as reaching 0, not as an ordinary loss.
             t.manager->OnHealthChange({-5, 30});
         },
         {},
         {HapticPattern::Failure},
         false,
         false,
         true},
        {"health down",
         [](auto& t) {
             t.manager->OnHealthChange({20, 30});
         },
         {},
         {HapticPattern::Warning}},
        {"health same",
         [](auto& t) {
             t.manager->OnHealthChange({30, 30});
         },
         {},
         {}},
        {"health up",
         [](auto& t) {
             t.manager->OnHealthChange({40, 30});
         },
         {},
         {}},
    };
    // One dispatcher serves the whole table, so throttles, shake and music carry over from run to
    // run, and the steps in the loop bring them back to a known state.
    CreateManager();
    for (const Case& c : cases) {
        // The low three bits are the switches: 5, for example, is music and vibration on with
        // sound off.
        for (int switches = 0; switches < 8; ++switches) {
            const bool musicOn = (switches & 1) != 0;
            const bool soundOn = (switches & 2) != 0;
            const bool vibrationOn = (switches & 4) != 0;
            SCOPED_TRACE(std::string(c.name) + (musicOn ? " music" : "") + (soundOn ? " sound" : "") +
                         (vibrationOn ? " vibration" : ""));
            music.SetValue(musicOn);
            sound.SetValue(soundOn);
            vibration.SetValue(vibrationOn);
            // Every case starts with the battle music playing at full volume, or, where the case
            // starts it, without it; and past both throttles.
            SoundManager::Kill(kBattleMusicKey);
            // Half a second outlasts the 0.1 s throttles and also the 0.2 s wait for the win sound
            // after a victory. A late win lands here and is wiped by ClearRecords instead of
            // counting in the next run, as is a sea music start caused by the music switch.
            RunSeconds(0.5);
            // Played directly, whatever the music switch says, so that there is a track to fade.
            // Thanks to the Kill above it is a new one, whose target was not left at 0 by an
            // earlier fade.
            if (!c.startsBattleMusic) SoundManager::PlayMusic(kBattleMusicKey);
            RunFrames(1);
            // A shake left from the run before would pass for this one's, so frames run until its
            // timer is out.
            while (shake->shakeTimer() > 0.0f)
                RunFrames(1);
            ClearRecords();

            c.raise(*this);

            Keys sounds = soundOn ? c.sounds : Keys{};
            // The music starts after the charge, so it goes last. It follows its own switch: with
            // sound off and music on, the list is just battle_music.
            if (c.startsBattleMusic && musicOn) sounds.push_back("battle_music");
            // No frame runs between the raise and this check, so the feedback must come within the
            // call. That is why the victory row lists no sound: its win comes later.
            EXPECT_EQ(Made(), sounds);
            EXPECT_EQ(haptics().played(), vibrationOn ? c.pulses : Patterns{});
            EXPECT_EQ(shake->shakeTimer() > 0.0f, c.shakes);
            SoundController* battleMusic = SoundManager::GetSound(kBattleMusicKey);
            // Left out for the battle start, where no track exists if the music switch is off.
            if (!c.startsBattleMusic) {
                ASSERT_NE(battleMusic, nullptr);
                EXPECT_EQ(battleMusic->volumeTarget(), c.fadesBattleMusic ? 0.0f : 1.0f);
            }
        }
    }
}

TEST_F(HapticManagerTest, TheMusicSwitchStartsAndCutsOnlyTheSeaMusic) {
    CreateManager();
    ASSERT_TRUE(Playing(kSeaMusicKey));
    battleStartEvent.Raise();
    ASSERT_TRUE(Playing(kBattleMusicKey));
    music.SetValue(false);
    // The cut is looked for after a frame, while switching on starts the sea music within the
    // call, as the check after SetValue(true) shows.
    RunFrames(1);
    EXPECT_FALSE(Playing(kSeaMusicKey));
    EXPECT_TRUE(Playing(kBattleMusicKey)) << "the battle music plays on until it is faded";
    ClearRecords();
    music.SetValue(true);
    EXPECT_EQ(Made(), Keys{"sea_music"});
    battleStartEvent.Raise();
    EXPECT_EQ(Made(), (Keys{"sea_music", "charge"})) << "the battle music is not started twice";
    battleEndEvent.Raise();
    // Long enough for the fade to reach silence, after which GetSound no longer finds the track.
    RunSeconds(1.1);
    EXPECT_FALSE(Playing(kBattleMusicKey)) << "a fade to silence ends it";
    EXPECT_TRUE(Playing(kSeaMusicKey));
    // Off and on again within one frame: the sea music comes back.
    music.SetValue(false);
    music.SetValue(true);
    RunFrames(1);
    EXPECT_TRUE(Playing(kSeaMusicKey));
}

TEST_F(HapticManagerTest, GoldCoinsGiveFeedbackOnlyMoreThanATenthOfASecondApart) {
    CreateManager();
    RunSeconds(1.0);
    ClearRecords();
    // Ten coins 0.04 s apart: the 1st, 4th, 7th and 10th.
    std::vector<int> heard;
    // The coins come at 0, 0.04, 0.08 and 0.12 s, and the fourth is the first to be more than 0.1
    // s after one that sounded. Silenced coins do not restart the wait; if they did, this stream
    // would be quiet after its first coin.
    for (int coin = 1; coin <= 10; ++coin) {
        const std::size_t before = made.size();
        itemTransferEvent.Raise(Item("Gold"));
        if (made.size() > before) heard.push_back(coin);
        engine.Tick(0.04);
    }
    EXPECT_EQ(heard, (std::vector<int>{1, 4, 7, 10}));
    EXPECT_EQ(haptics().Count(HapticPattern::Selection), 4u);

    // Exactly 0.1 s later is still too early; a little after it is not.
    RunSeconds(1.0);
    ClearRecords();
    itemTransferEvent.Raise(Item("Gold"));
    RunFrames(6);  // 0.1 s
    itemTransferEvent.Raise(Item("Gold"));
    EXPECT_EQ(made.size(), 1u);
    RunFrames(1);
    itemTransferEvent.Raise(Item("Gold"));
    EXPECT_EQ(made.size(), 2u);
    // Other items are not throttled, nor do they touch the gold clock.
    itemTransferEvent.Raise(Item("Wood"));
    itemTransferEvent.Raise(Item("Wood"));
    EXPECT_EQ(Made(), (Keys{"gold_take", "gold_take", "wood_take", "wood_take"}));
}

TEST_F(HapticManagerTest, HitsAndArrowsShareOneThrottle) {
    CreateManager();
    RunSeconds(9.0);
    const HitInfo hit{};
    // A player hit at t silences an arrow at t + 0.05 s; an arrow at t + 0.11 s sounds and then
    // silences the crew's hit 0.1 s later (exactly) but not one after that.
    ClearRecords();
    // Counted from this hit, the arrows come at 0.05 and 0.11 s and the later hits at 0.21 and
    // 0.22 s. Those at 0, 0.11 and 0.22 sound. The arrow at 0.11 is just 0.06 s after the silenced
    // one, so a silenced event must leave the clock alone.
    hitEvent.Raise(hit);
    engine.Tick(0.05);
    arrowShootEvent.Raise();
    engine.Tick(0.06);
    arrowShootEvent.Raise();
    engine.Tick(0.1);
    crewHitEvent.Raise(hit);
    // This player's hit falls within the throttle too and gives neither sound nor pulse. The
    // single pulse expected below is that of the first hit.
    hitEvent.Raise(hit);
    engine.Tick(0.01);
    crewHitEvent.Raise(hit);
    EXPECT_EQ(Made(), (Keys{"hit", "arrow_shoot", "hit"}));
    EXPECT_EQ(haptics().played(), Patterns{HapticPattern::Selection}) << "only the player's hit pulses";
}

TEST_F(HapticManagerTest, ThrottlesKeepTheirTimeWithTheFeedbackSwitchedOff) {
    CreateManager();
    RunSeconds(1.0);
    for (const bool gold : {false, true}) {
        SCOPED_TRACE(gold ? "gold" : "hits");
        RunSeconds(1.0);
        sound.SetValue(false);
        vibration.SetValue(false);
        const auto raise = [&] {
            if (gold)
                itemTransferEvent.Raise(Item("Gold"));
            else
                arrowShootEvent.Raise();
        };
        // Raised with both switches off: it gives no feedback, yet it starts the throttle.
        raise();
        sound.SetValue(true);
        vibration.SetValue(true);
        ClearRecords();
        engine.Tick(0.05);
        raise();
        EXPECT_TRUE(made.empty()) << "the silent one still counted";
        // Now 0.11 s after the silent first event, and so past the wait. The second, at 0.05 s,
        // was throttled and did not extend it.
        engine.Tick(0.06);
        raise();
        EXPECT_EQ(made.size(), 1u);
    }
}

TEST_F(HapticManagerTest, TheWinSoundsAFifthOfASecondLaterOnTheRealClockEvenWithSoundSwitchedOffMeanwhile) {
    CreateManager();
    ClearRecords();
    // The game clock is stopped: only real time brings the win.
    engine.SetTimeScale(0.0);
    // The sound switch is read at the moment of victory, when it is on. Turning it off right
    // afterwards must not cancel the win already on its way.
    victoryEvent.Raise();
    sound.SetValue(false);
    // Eleven frames of a sixtieth of a second make about 0.183 s, just short of the delay.
    RunFrames(11);
    EXPECT_TRUE(made.empty());
    RunFrames(1);  // 0.2 s
    EXPECT_EQ(Made(), Keys{"win"});

    ClearRecords();
    victoryEvent.Raise();
    RunFrames(30);
    EXPECT_TRUE(made.empty()) << "sound off at the victory: no win";
    engine.SetTimeScale(1.0);
}

TEST_F(HapticManagerTest, ADestroyedDispatcherHearsNothingAndTheNextOneSubscribesAfresh) {
    CreateManager();
    engine.Destroy(&manager->gameObject());
    RunFrames(1);
    manager = nullptr;
    ClearRecords();
    orderCompleteEvent.Raise();
    unlockEvent.Raise(1);
    // With no dispatcher listening, switching off does not cut the sea music and switching on does
    // not start a second one.
    music.SetValue(false);
    music.SetValue(true);
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(haptics().played().empty());
    EXPECT_TRUE(Playing(kSeaMusicKey)) << "the music outlives the scene's dispatcher";

    CreateManager();
    EXPECT_TRUE(made.empty()) << "the sea music already plays";
    // Two entries after this would mean that the first dispatcher was still subscribed.
    orderCompleteEvent.Raise();
    EXPECT_EQ(Made(), Keys{"order_complete"});
    EXPECT_EQ(haptics().played(), Patterns{HapticPattern::Selection});
}

// A scene that ends mid-battle (the match over, a reload, the way to the lobby) takes its battle
// music with it, whatever the music switch says; the sea music plays on into the next scene.
TEST_F(HapticManagerTest, ADispatcherThatEndsMidBattleFadesTheBattleMusicOut) {
    for (const bool musicOnAtTheEnd : {true, false}) {
        SCOPED_TRACE(musicOnAtTheEnd ? "music on" : "music switched off mid-battle");
        music.SetValue(true);
        CreateManager();
        battleStartEvent.Raise();
        ASSERT_TRUE(Playing(kBattleMusicKey));
        music.SetValue(musicOnAtTheEnd);
        // No frame runs between the switch and the destruction, so the sea music's cut must hold
        // without the dispatcher. The battle music's fade, too, has to run to its end with none
        // there.
        engine.Destroy(&manager->gameObject());
        manager = nullptr;
        RunSeconds(1.1);
        EXPECT_FALSE(Playing(kBattleMusicKey));
        EXPECT_EQ(Playing(kSeaMusicKey), musicOnAtTheEnd);
    }
}

// With the music switched off during a battle, each way a battle ends still fades its music out.
TEST_F(HapticManagerTest, EveryBattleEndFadesTheBattleMusicWithMusicSwitchedOff) {
    const std::vector<std::pair<const char*, std::function<void(HapticManagerTest&)>>> ends = {
        {"battle end", [](auto& t) { t.battleEndEvent.Raise(); }},
        {"victory", [](auto& t) { t.victoryEvent.Raise(); }},
        {"health to 0",
         [](auto& t) {
             t.manager->OnHealthChange({0, 30});
         }},
    };
    CreateManager();
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        // Has to be on for the start, as battle music does not begin with the switch off. The
        // check that ended the previous pass saw the old track gone, so a new one starts here.
        music.SetValue(true);
        battleStartEvent.Raise();
        ASSERT_TRUE(Playing(kBattleMusicKey));
        // Switching off does not stop the battle music itself, so without the fade from the
        // battle's end the looped track would play on.
        music.SetValue(false);
        end(*this);
        RunSeconds(1.1);
        EXPECT_FALSE(Playing(kBattleMusicKey));
    }
}

}  // namespace
