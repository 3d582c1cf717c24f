#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundController.h"
#include "audio/SoundKeys.h"
#include "audio/SoundManager.h"
#include "content/AudioSettingsStore.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "content/FrameScreens.h"
#include "content/GameScene.h"
#include "content/SettingsScreen.h"
#include "frame/FrameWorld.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/Services.h"
#include "platform/UiElements.h"
#include "support/StoreCopy.h"

namespace {

using content::AudioSettingVariables;

constexpr const char* kDefaultsText = R"({"music":true,"sound":true,"vibration":true,"masterVolume":1.0})";

// The settings screen on the real content: what its controls do to the shared variables and to
// the store, and what the next start of the game finds.
class SettingsTest : public frame_testing::FrameWorld {
protected:
    AudioSettingVariables vars() { return content::AudioSettingsOf(engine.assets()); }

    template <class T>
    static T& Control(platform::Engine& on, std::string_view name) {
        platform::GameObject* object = on.Find(name);
        if (object == nullptr || object->GetComponent<T>() == nullptr) {
            ADD_FAILURE() << "no active " << name;
            throw std::runtime_error("no control");
        }
        return *object->GetComponent<T>();
    }

    static const std::vector<std::string>& Console(platform::Engine& on) {
        return on.assets().Object<std::vector<std::string>>(content::kDebugConsoleAsset);
    }
};

TEST_F(SettingsTest, TheSwitchesAndTheVolumeAreStoredAtEachChangeAndHoldAtTheNextStart) {
    engine.store().SetInt("match_count", 1);  // the lobby waits
    ASSERT_TRUE(engine.LoadScene(content::kLobbyScene));
    RunFrames(1);
    EXPECT_FALSE(engine.store().HasKey(content::kAudioSettingsKey)) << "nothing to store before a change";
    ASSERT_TRUE(Tap(content::kLobbySettingsButton));
    ASSERT_TRUE(Shows(content::kSettingsScreen));

    // Each step is a player's touch; the store holds the result before the next one.
    const struct {
        const char* touch;
        std::function<bool()> act;
        const char* stored;
    } steps[] = {
        {"music off", [&] { return Control<platform::Toggle>(engine, content::kMusicToggle).Click(); },
         R"({"music":false,"sound":true,"vibration":true,"masterVolume":1.0})"},
        {"vibration off",
         [&] { return Control<platform::Toggle>(engine, content::kVibrationToggle).Click(); },
         R"({"music":false,"sound":true,"vibration":false,"masterVolume":1.0})"},
        // Eighteen steps of 1%: stored as the player saw it, not as 0.17999999.
        {"volume dragged low",
         [&] { return Control<platform::Slider>(engine, content::kVolumeSlider).DragTo(0.183f); },
         R"({"music":false,"sound":true,"vibration":false,"masterVolume":0.18})"},
        {"sound off and on again",
         [&] {
             auto& sound = Control<platform::Toggle>(engine, content::kSoundToggle);
             return sound.Click() && sound.Click();
         },
         R"({"music":false,"sound":true,"vibration":false,"masterVolume":0.18})"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.touch);
        ASSERT_TRUE(step.act());
        EXPECT_EQ(engine.store().GetString(content::kAudioSettingsKey), step.stored);
    }
    EXPECT_FALSE(vars().music->value());
    EXPECT_TRUE(vars().sound->value());
    EXPECT_FALSE(vars().vibration->value());
    EXPECT_FLOAT_EQ(vars().masterVolume->value(), 0.18f);
    EXPECT_EQ(Control<platform::Text>(engine, content::kVolumeText).text, "18%");
    ASSERT_TRUE(Tap(content::kSettingsCloseButton));
    EXPECT_FALSE(Shows(content::kSettingsScreen));
    EXPECT_TRUE(Shows(content::kLobbyPlayButton));

    // The next start, on what this one left on the disk: the settings hold before any scene.
    platform::Engine next{platform::Services::Headless(3)};
    testing_support::CopyStore(engine.store(), next.store());
    content::ContentError error;
    ASSERT_TRUE(content::Register(next, error)) << error.Describe();
    const AudioSettingVariables restored = content::AudioSettingsOf(next.assets());
    EXPECT_FALSE(restored.music->value());
    EXPECT_TRUE(restored.sound->value());
    EXPECT_FALSE(restored.vibration->value());
    EXPECT_FLOAT_EQ(restored.masterVolume->value(), 0.18f);
    EXPECT_TRUE(Console(next).empty());
    EXPECT_FALSE(next.store().HasKey("settings.bad"));

    // And the island's screen shows them so.
    ASSERT_TRUE(next.LoadScene(content::kGameScene));
    next.Tick(kFrame);
    content::OpenSettings(next);
    EXPECT_FALSE(Control<platform::Toggle>(next, content::kMusicToggle).isOn());
    EXPECT_TRUE(Control<platform::Toggle>(next, content::kSoundToggle).isOn());
    EXPECT_FALSE(Control<platform::Toggle>(next, content::kVibrationToggle).isOn());
    EXPECT_FLOAT_EQ(Control<platform::Slider>(next, content::kVolumeSlider).value, 0.18f);
    EXPECT_EQ(Control<platform::Text>(next, content::kVolumeText).text, "18%");
}

// The first screens have no feedback dispatcher, yet the music switch works there as on the
// island: the sea music plays while it is on, stops when it goes off, comes back (once) when it
// goes on, and the island that follows does not start it a second time.
TEST_F(SettingsTest, TheMusicSwitchWorksOnTheFirstScreens) {
    const auto seaMusic = [] {
        int playing = 0;
        for (SoundController* sound : SoundManager::ActiveSounds())
            playing += sound->key == kSeaMusicKey && !sound->IsSilenced() ? 1 : 0;
        return playing;
    };
    engine.store().SetInt("match_count", 1);  // the lobby waits
    vars().music->SetValue(false);
    ASSERT_TRUE(engine.LoadScene(content::kLoginScene));
    RunFrames(3);
    EXPECT_EQ(seaMusic(), 0) << "switched off";
    vars().music->SetValue(true);
    RunFrames(3);
    EXPECT_EQ(seaMusic(), 1) << "switched on at the login";

    ASSERT_TRUE(engine.LoadScene(content::kLobbyScene));
    RunFrames(3);
    EXPECT_EQ(seaMusic(), 1) << "plays on into the lobby, not twice";
    content::OpenSettings(engine);
    auto& toggle = Control<platform::Toggle>(engine, content::kMusicToggle);
    ASSERT_TRUE(toggle.Click());
    RunFrames(1);
    EXPECT_EQ(seaMusic(), 0) << "the lobby's switch stops it";
    ASSERT_TRUE(toggle.Click());
    vars().music->SetValue(false);
    vars().music->SetValue(true);
    RunFrames(3);
    EXPECT_EQ(seaMusic(), 1) << "and brings it back once";

    ASSERT_TRUE(engine.LoadScene(content::kGameScene));
    RunFrames(3);
    EXPECT_EQ(seaMusic(), 1) << "the island finds it playing";
}

// A lobby reached with the music on plays it from its first frame, before any match.
TEST_F(SettingsTest, TheLobbyPlaysTheSeaMusicBeforeTheFirstMatch) {
    engine.store().SetInt("match_count", 1);
    ASSERT_TRUE(engine.LoadScene(content::kLobbyScene));
    RunFrames(3);
    EXPECT_NE(SoundManager::GetSound(kSeaMusicKey), nullptr);
}

// What reaches the disk: the writes of the last flush and nothing after it.
class FlushedStore final : public platform::KeyValueStore {
public:
    explicit FlushedStore(platform::MemoryKeyValueStore& disk) : disk_(disk) {}
    bool HasKey(std::string_view key) const override { return live_.HasKey(key); }
    std::optional<platform::StoredValue> Get(std::string_view key) const override { return live_.Get(key); }
    std::vector<platform::StoredEntry> Entries() const override { return live_.Entries(); }
    void SetInt(std::string_view key, int value) override { live_.SetInt(key, value); }
    void SetString(std::string_view key, std::string_view value) override { live_.SetString(key, value); }
    void DeleteKey(std::string_view key) override { live_.DeleteKey(key); }
    void DeleteAll() override { live_.DeleteAll(); }
    bool Flush() override {
        disk_.DeleteAll();
        testing_support::CopyStore(live_, disk_);
        return disk_.Flush();
    }

private:
    platform::MemoryKeyValueStore live_;
    platform::MemoryKeyValueStore& disk_;
};

// A drag of the volume moves it in 1% steps, one a frame: the store is written a few times a
// second, not at every step, and the last value reaches the disk a moment after the drag, or
// when the game ends in the middle of it.
TEST_F(SettingsTest, ADraggedVolumeIsWrittenAFewTimesASecondAndItsLastValueForSure) {
    const auto stored = [](const platform::KeyValueStore& store) {
        return store.GetString(content::kAudioSettingsKey);
    };
    const std::string atZero = R"({"music":true,"sound":true,"vibration":true,"masterVolume":0.0})";
    for (const bool quitMidDrag : {false, true}) {
        SCOPED_TRACE(quitMidDrag ? "quit mid-drag" : "drag to the end");
        platform::MemoryKeyValueStore disk;
        {
            platform::Services services = platform::Services::Headless(3);
            services.store = std::make_unique<FlushedStore>(disk);
            platform::Engine game{std::move(services)};
            content::ContentError error;
            ASSERT_TRUE(content::Register(game, error)) << error.Describe();
            game.store().SetInt("match_count", 1);  // the lobby waits
            ASSERT_TRUE(game.LoadScene(content::kLobbyScene));
            game.Tick(kFrame);
            content::OpenSettings(game);
            auto& slider = Control<platform::Slider>(game, content::kVolumeSlider);
            const int before = disk.flushCount();
            for (int step = 99; step >= 0; --step) {  // 100 frames, 1.67 s
                ASSERT_TRUE(slider.DragTo(static_cast<float>(step) / 100.0f));
                game.Tick(kFrame);
            }
            const int flushes = disk.flushCount() - before;
            EXPECT_GE(flushes, 3) << "it is written while it is dragged";
            EXPECT_LE(flushes, 9) << "a few times a second, not once per step";
            if (!quitMidDrag) {
                for (int frame = 0; frame < 15; ++frame)  // a quarter of a second
                    game.Tick(kFrame);
                EXPECT_EQ(stored(disk), atZero);
                EXPECT_EQ(disk.flushCount() - before, flushes + 1) << "then once more, and not again";
                for (int frame = 0; frame < 60; ++frame)
                    game.Tick(kFrame);
                EXPECT_EQ(disk.flushCount() - before, flushes + 1);
            }
        }
        EXPECT_EQ(stored(disk), atZero);
    }
}

// The screen and the variables stay one: a change from elsewhere shows on the open screen, and a
// hidden screen's controls take no touch.
TEST_F(SettingsTest, TheScreenFollowsTheVariablesAndOnlyAShownOneTakesTouches) {
    ASSERT_TRUE(engine.LoadScene(content::kGameScene));
    RunFrames(1);
    content::SettingsScreen& screen = content::OpenSettings(engine);
    EXPECT_EQ(&content::OpenSettings(engine), &screen) << "one screen per scene";
    vars().music->SetValue(false);
    vars().masterVolume->SetValue(0.2f);
    EXPECT_FALSE(screen.music->isOn());
    EXPECT_FLOAT_EQ(screen.volume->value, 0.2f);
    EXPECT_EQ(screen.volumeText->text, "20%");
    EXPECT_EQ(engine.store().GetString(content::kAudioSettingsKey),
              R"({"music":false,"sound":true,"vibration":true,"masterVolume":0.2})");

    screen.Hide();
    EXPECT_EQ(content::ShownSettings(engine), nullptr);
    EXPECT_FALSE(screen.sound->Click());
    EXPECT_FALSE(screen.volume->DragTo(0.0f));
    EXPECT_TRUE(vars().sound->value());
    EXPECT_FLOAT_EQ(vars().masterVolume->value(), 0.2f);

    // The channel the lobby's button raises opens it over any scene.
    engine.assets().Chan<>(content::kOpenSettingsChannel).Raise();
    EXPECT_EQ(content::ShownSettings(engine), &screen);
}

// A stored entry the game cannot use never stops it and is never lost: it is kept as it was under
// "settings.bad", the defaults are used and stored in its place, and one line says so. The next
// start reads the defaults and says nothing.
TEST_F(SettingsTest, ADamagedEntryIsKeptAsideAndTheDefaultsAreUsed) {
    struct Case {
        const char* name;
        std::function<void(platform::KeyValueStore&)> store;
        const char* reason;  // empty: the entry is read
    };
    const Case cases[] = {
        {"not JSON", [](auto& s) { s.SetString("settings", R"({"music":fal)"); }, "settings: not valid JSON"},
        {"a number", [](auto& s) { s.SetInt("settings", 7); }, "settings: stored as a number"},
        {"not an object", [](auto& s) { s.SetString("settings", "[false]"); }, "settings: not a JSON object"},
        {"a member missing",
         [](auto& s) { s.SetString("settings", R"({"music":false,"sound":false,"vibration":false})"); },
         "settings: no member \"masterVolume\""},
        {"a switch of the wrong type",
         [](auto& s) {
             s.SetString("settings", R"({"music":"off","sound":true,"vibration":true,"masterVolume":0.5})");
         },
         "settings: music"},
        {"a volume beyond full",
         [](auto& s) {
             s.SetString("settings", R"({"music":false,"sound":true,"vibration":true,"masterVolume":1.5})");
         },
         "settings: masterVolume 1.5 is outside 0..1"},
        {"a negative volume",
         [](auto& s) {
             s.SetString("settings", R"({"music":false,"sound":true,"vibration":true,"masterVolume":-0.1})");
         },
         "settings: masterVolume -0.1 is outside 0..1"},
        {"an earlier damaged copy is kept too",
         [](auto& s) {
             s.SetString("settings.bad", "older");
             s.SetString("settings", "[]");
         },
         "settings: not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Engine run{platform::Services::Headless(5)};
        c.store(run.store());
        const auto stored = run.store().Get("settings");
        const bool hadCopy = run.store().HasKey("settings.bad");
        testing::internal::CaptureStderr();
        content::ContentError error;
        ASSERT_TRUE(content::Register(run, error)) << error.Describe();
        const std::string said = testing::internal::GetCapturedStderr();

        const AudioSettingVariables vars = content::AudioSettingsOf(run.assets());
        EXPECT_TRUE(vars.music->value());
        EXPECT_TRUE(vars.sound->value());
        EXPECT_TRUE(vars.vibration->value());
        EXPECT_FLOAT_EQ(vars.masterVolume->value(), 1.0f);
        const std::string copy = hadCopy ? "settings.bad.2" : "settings.bad";
        const auto kept = run.store().Get(copy);
        ASSERT_TRUE(kept.has_value()) << "kept as " << copy;
        EXPECT_EQ(kept->kind, stored->kind);
        EXPECT_EQ(kept->stringValue, stored->stringValue);
        EXPECT_EQ(kept->intValue, stored->intValue);
        if (hadCopy) {
            EXPECT_EQ(run.store().GetString("settings.bad"), "older");
        }
        EXPECT_EQ(run.store().GetString("settings"), kDefaultsText) << "the defaults in its place";

        const std::string line = std::string("the saved settings could not be read (") + c.reason;
        EXPECT_NE(said.find("isleforge: " + line), std::string::npos) << said;
        EXPECT_NE(said.find("kept them as " + copy + " and used the defaults"), std::string::npos) << said;
        ASSERT_EQ(Console(run).size(), 1u);
        EXPECT_EQ(Console(run)[0].rfind(line, 0), 0u) << Console(run)[0];

        // Once: the next start finds the defaults.
        platform::Engine next{platform::Services::Headless(5)};
        testing_support::CopyStore(run.store(), next.store());
        testing::internal::CaptureStderr();
        ASSERT_TRUE(content::Register(next, error)) << error.Describe();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(Console(next).empty());
        EXPECT_FALSE(next.store().HasKey(hadCopy ? "settings.bad.3" : "settings.bad.2"));
    }
}

// Members a later game may add are passed over; what the game knows is read.
TEST_F(SettingsTest, AnEntryWithMembersTheGameDoesNotKnowIsRead) {
    platform::Engine run{platform::Services::Headless(5)};
    run.store().SetString(
        "settings", R"({"music":false,"sound":false,"vibration":true,"masterVolume":0,"language":"fr"})");
    content::ContentError error;
    ASSERT_TRUE(content::Register(run, error)) << error.Describe();
    const AudioSettingVariables vars = content::AudioSettingsOf(run.assets());
    EXPECT_FALSE(vars.music->value());
    EXPECT_FALSE(vars.sound->value());
    EXPECT_TRUE(vars.vibration->value());
    EXPECT_FLOAT_EQ(vars.masterVolume->value(), 0.0f);
    EXPECT_FALSE(run.store().HasKey("settings.bad"));
    EXPECT_TRUE(Console(run).empty());
}

}  // namespace
