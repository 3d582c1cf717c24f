#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "RunIsleforge.h"
#include "ScratchFolderTest.h"
#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/DebugConsole.h"
#include "app/Recording.h"
#include "app/Replay.h"
#include "battle/BattleManager.h"
#include "content/AssetFiles.h"
#include "content/Progression.h"
#include "content/SettingsScreen.h"
#include "content/Sounds.h"
#include "core/UnlockPointDataHandler.h"
#include "core/UnlockPointObject.h"
#include "platform/Engine.h"
#include "platform/SqliteKeyValueStore.h"
#include "platform/UiElements.h"

namespace {

namespace fs = std::filesystem;
using namespace app::recording;
using app_testing::Isleforge;
using app_testing::Outcome;

class ReplayTest : public app_testing::ScratchFolderTest {
protected:
    ReplayTest() : ScratchFolderTest("isleforge-replay", AtStart::Present) {}

    std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Write(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
};

Header SmallHeader() {
    Header header;
    header.version = "0.1.0";
    header.seed = 18446744073709551615ull;
    header.scene = "Game";
    header.deviceId = "device";
    header.raise = {"openBattleMapEvent"};
    header.store = {{"SnapShot", platform::StoredValue::String("{\"Data\":{}}")},
                    {"login", platform::StoredValue::Int(-7)}};
    return header;
}

float Nan() {
    return std::numeric_limits<float>::quiet_NaN();
}

// Every kind of frame the front ends make, written and read back bit for bit.
TEST_F(ReplayTest, FramesReadBackExactlyAsWritten) {
    std::vector<FrameInput> frames;
    const auto add = [&](FrameInput frame) { frames.push_back(std::move(frame)); };
    FrameInput f;
    add(f);  // nothing held
    add(f);
    f.down = f.held = true;
    f.centre = {640.0f, 561.6f};  // the automatic player's thumb in a 1280 x 720 window
    f.pointer = f.centre;
    add(f);
    f.down = false;
    f.pointer = {f.centre.x + 0.3125f * 37.0f, f.centre.y - 0.3125f * 200.0f};  // its stick grid
    add(f);
    f.pointer = {f.centre.x + 0.1234567f, f.centre.y + 1e-3f};  // off any grid: raw bits
    add(f);
    f.pointer = {Nan(), -0.0f};
    add(f);
    f.centre = {100.0f, 200.0f};  // a mouse: whole pixels
    f.down = true;
    f.pointer = {103.0f, 190.0f};
    add(f);
    f.down = false;
    f.held = false;
    f.keys = kKeyUp | kKeyLeft;
    f.step = 0.016681;  // whole microseconds
    add(f);
    f.step = 1.0 / 30.0;  // neither: raw
    add(f);
    // A window's steps on their grid of tenths of a millisecond, by small and large changes.
    for (const double step : {0.0182, 0.0179, 0.0251, 0.5, 0.0, 1.0, 0.016667, 0.0183})
        add((f.step = step, f));
    f.step = kDefaultStep;
    f.actions = {{UiAction::Kind::Click, "3:Canvas/0:Play", ""},
                 {UiAction::Kind::Type, "1:Login/2:Name", "Ana\xc3\xafs"},
                 {UiAction::Kind::Backspace, "1:Login/2:Name", ""},
                 {UiAction::Kind::EndEdit, "1:Login/2:Name", ""},
                 {UiAction::Kind::Toggle, "0:Settings/1:Music", ""},
                 {UiAction::Kind::Slide, "0:Settings/2:Volume", "", 0.37f},
                 {UiAction::Kind::Slide, "0:Settings/2:Volume", "", 1.0f},
                 {UiAction::Kind::CloseSettings, "", ""},
                 {UiAction::Kind::SoundSetIn, "coin_pickup", ""}};
    add(f);
    f.actions.clear();
    add(f);

    const fs::path file = dir / "frames.rec";
    {
        std::string error;
        auto writer = Writer::Create(file.string(), SmallHeader(), error);
        ASSERT_TRUE(writer) << error;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (i == 2) writer->Pause(true);
            if (i == 3) writer->Pause(false);
            if (i == 4) writer->ConsoleBattle(2);
            if (i == 5) {
                writer->BetweenFrames({UiAction::Kind::OpenSettings, "", ""});
                writer->BetweenFrames({UiAction::Kind::Slide, "0:Settings/2:Volume", "", 0.0f});
                writer->BetweenFrames({UiAction::Kind::Click, "0:Settings/9:SettingsClose", ""});
            }
            writer->AddFrame(frames[i]);
        }
        writer->End(frames.size());
        ASSERT_TRUE(writer->ok());
    }
    const std::string bytes = Read(file);
    ASSERT_EQ(Check("frames.rec", bytes), "");
    Reader reader("frames.rec", bytes);
    Header header;
    ASSERT_TRUE(reader.ReadHeader(header)) << reader.error();
    EXPECT_EQ(header.seed, SmallHeader().seed);
    EXPECT_EQ(header.store, SmallHeader().store);
    EXPECT_EQ(header.raise, SmallHeader().raise);
    std::vector<bool> pauses;
    std::vector<UiAction> between;
    std::size_t index = 0;
    for (;;) {
        const Reader::Event event = reader.Next();
        if (event == Reader::Event::BetweenFrames) {
            EXPECT_EQ(index, 5u);
            between.push_back(reader.betweenFrames());
            continue;
        }
        if (event == Reader::Event::Pause) {
            pauses.push_back(reader.paused());
            continue;
        }
        if (event == Reader::Event::ConsoleBattle) {
            EXPECT_EQ(index, 4u);
            EXPECT_EQ(reader.consoleIsland(), 2u);
            continue;
        }
        if (event != Reader::Event::Frame) {
            EXPECT_EQ(event, Reader::Event::End) << reader.error();
            break;
        }
        ASSERT_LT(index, frames.size());
        SCOPED_TRACE("frame " + std::to_string(index));
        const FrameInput& want = frames[index++];
        const FrameInput& got = reader.frame();
        const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.step), std::bit_cast<std::uint64_t>(want.step));
        EXPECT_EQ(got.held, want.held);
        EXPECT_EQ(got.down, want.down);
        EXPECT_EQ(got.keys, want.keys);
        EXPECT_EQ(bits(got.centre.x), bits(want.centre.x));
        EXPECT_EQ(bits(got.centre.y), bits(want.centre.y));
        EXPECT_EQ(bits(got.pointer.x), bits(want.pointer.x));
        EXPECT_EQ(bits(got.pointer.y), bits(want.pointer.y));
        EXPECT_EQ(got.actions, want.actions);
    }
    EXPECT_EQ(index, frames.size());
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(between, (std::vector<UiAction>{{UiAction::Kind::OpenSettings, "", ""},
                                              {UiAction::Kind::Slide, "0:Settings/2:Volume", "", 0.0f},
                                              {UiAction::Kind::Click, "0:Settings/9:SettingsClose", ""}}));
}

// Files of the first format (taps and typing only) still replay; what that format did not know
// is refused in them as in a damaged file.
TEST_F(ReplayTest, FirstFormatFilesReadAndKnowOnlyWhatTheyKnew) {
    const auto make = [&](const std::vector<UiAction>& actions, const UiAction* between) {
        const fs::path file = dir / "v1.rec";
        std::string error;
        auto writer = Writer::Create(file.string(), SmallHeader(), error, 2);
        EXPECT_TRUE(writer) << error;
        if (between != nullptr) writer->BetweenFrames(*between);
        FrameInput frame;
        frame.actions = actions;
        writer->AddFrame(frame);
        writer->End(1);
        writer.reset();
        std::string bytes = Read(file);
        bytes[kMagic.size()] = 1;
        return bytes;
    };
    const std::vector<UiAction> taps = {{UiAction::Kind::Click, "0:Canvas/1:Play", ""},
                                        {UiAction::Kind::Type, "1:Login/2:Name", "Ana"}};
    const std::string old = make(taps, nullptr);
    ASSERT_EQ(Check("v1.rec", old), "");
    Reader reader("v1.rec", old);
    Header header;
    ASSERT_TRUE(reader.ReadHeader(header)) << reader.error();
    EXPECT_EQ(reader.version(), 1u);
    ASSERT_EQ(reader.Next(), Reader::Event::Frame);
    EXPECT_EQ(reader.frame().actions, taps);

    const UiAction open{UiAction::Kind::OpenSettings, "", ""};
    EXPECT_NE(Check("v1.rec", make({{UiAction::Kind::Toggle, "0:S/1:Music", ""}}, nullptr))
                  .find("ui action: unknown kind 4"),
              std::string::npos);
    EXPECT_NE(Check("v1.rec", make({}, &open)).find("record: unknown record tag 8"), std::string::npos);

    // Version 2: steps in whole microseconds by their own number, no designer files' fingerprint.
    const fs::path file = dir / "v2.rec";
    std::string error;
    Header given = SmallHeader();
    given.assets = 1234;  // not written by version 2
    auto writer = Writer::Create(file.string(), given, error, 2);
    ASSERT_TRUE(writer) << error;
    FrameInput frame;
    for (const double step : {0.016681, 0.0182, 1.0 / 30.0, 0.0182}) {
        frame.step = step;
        writer->AddFrame(frame);
    }
    writer->End(4);
    writer.reset();
    const std::string v2 = Read(file);
    ASSERT_EQ(Check("v2.rec", v2), "");
    Reader second("v2.rec", v2);
    ASSERT_TRUE(second.ReadHeader(header)) << second.error();
    EXPECT_EQ(second.version(), 2u);
    EXPECT_EQ(header.assets, 0u);
    EXPECT_EQ(header.seed, given.seed);
    for (const double step : {0.016681, 0.0182, 1.0 / 30.0, 0.0182}) {
        ASSERT_EQ(second.Next(), Reader::Event::Frame) << second.error();
        EXPECT_EQ(second.frame().step, step);
    }
}

TEST_F(ReplayTest, AnHourOfUnchangedFramesCostsAFewBytes) {
    const fs::path file = dir / "idle.rec";
    std::string error;
    auto writer = Writer::Create(file.string(), Header{}, error);
    ASSERT_TRUE(writer) << error;
    const std::uint64_t headerBytes = writer->bytes();
    FrameInput held;
    held.held = true;
    held.centre = held.pointer = {640.0f, 561.6f};
    for (int i = 0; i < 60 * 3600; ++i)
        writer->AddFrame(held);
    writer->End(60 * 3600);
    EXPECT_LT(writer->bytes() - headerBytes, 40u);
}

// A window on a busy machine: about 55 frames a second whose steps wander by a few milliseconds.
// Each frame costs its tag, its flags and one byte of step, so an hour stays under a megabyte
// even with the stick moving in every frame.
TEST_F(ReplayTest, AnHourOfAWindowsVaryingStepsStaysUnderAMegabyte) {
    const fs::path file = dir / "window.rec";
    std::string error;
    auto writer = Writer::Create(file.string(), Header{}, error);
    ASSERT_TRUE(writer) << error;
    const std::uint64_t headerBytes = writer->bytes();
    double carry = 0.0;
    std::uint32_t noise = 1;
    constexpr int kFrames = 55 * 3600;
    FrameInput frame;
    for (int i = 0; i < kFrames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double jitter = (static_cast<double>(noise >> 8) / (1u << 24) - 0.5) * 0.006;  // +-3 ms
        frame.step = QuantizedStep(1.0 / 55.0 + jitter, 1.0 / 60.0, carry);
        writer->AddFrame(frame);
    }
    writer->End(kFrames);
    const std::uint64_t bytes = writer->bytes() - headerBytes;
    EXPECT_LE(bytes, 3u * kFrames + 16u);
    // The stick's pointer moving a pixel or two every frame adds two bytes: still under 1 MB.
    EXPECT_LT(bytes + 2u * kFrames, 1'000'000u);
    writer.reset();
    ASSERT_EQ(Check("window.rec", Read(file)), "");
}

TEST(FieldsOfTest, NamesLeavesByPathAndKeepsDeepPartsWhole) {
    const auto fields = FieldsOf(R"({"a":1,"list":[{"x":"q\"}","s":{"t":[1,2]}},null],"e":{},"f":[]})");
    std::vector<std::string> paths;
    std::vector<std::string> values;
    for (const Field& field : fields) {
        paths.push_back(field.path);
        values.emplace_back(field.value);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"a", "list[0].x", "list[0].s.t", "list[1]", "e", "f"}));
    EXPECT_EQ(values, (std::vector<std::string>{"1", R"("q\"}")", "[1,2]", "null", "{}", "[]"}));
    // Not JSON, or cut short: one field, the whole text.
    for (const char* text : {"42", "plain text", R"({"a":[1,2)", ""}) {
        const auto whole = FieldsOf(text);
        ASSERT_EQ(whole.size(), 1u) << text;
        EXPECT_EQ(whole[0].value, std::string_view(text));
    }
}

TEST(QuantizedStepTest, StepsAreExactAndFollowTheWallClock) {
    double carry = 0.0;
    double game = 0.0;
    double wall = 0.0;
    // A window at 60 frames a second with a jittery clock, then a slow stretch of 25 ms frames.
    for (int i = 0; i < 600; ++i) {
        const double measured = i < 300 ? 1.0 / 60.0 + ((i % 3) - 1) * 4e-4 : 0.025 + (i % 5) * 1e-5;
        const double step = QuantizedStep(measured, 1.0 / 60.0, carry);
        if (i < 300) {
            EXPECT_EQ(step, 1.0 / 60.0) << i;
        }
        EXPECT_TRUE(step == 1.0 / 60.0 || std::round(step * 1e4) / 1e4 == step) << i;
        game += step;
        wall += measured;
        EXPECT_NEAR(game, wall, 0.0011) << i;
    }
}

// A file that is not a sound recording is refused with the file, the place and the reason, and
// no cut or changed byte makes the reader fail any other way.
TEST_F(ReplayTest, DamagedOrForeignRecordingsAreRefusedWithTheirPlaceAndReason) {
    const fs::path file = dir / "good.rec";
    {
        std::string error;
        auto writer = Writer::Create(file.string(), SmallHeader(), error);
        ASSERT_TRUE(writer) << error;
        FrameInput frame;
        frame.held = frame.down = true;
        frame.centre = {10.0f, 20.0f};
        frame.pointer = {12.0f, 25.0f};
        frame.actions = {{UiAction::Kind::Click, "0:Canvas/1:Play", ""}};
        writer->AddFrame(frame);
        writer->AddCheckpoint(1, {{"PlayerDataHandler", R"({"goldAmount":5,"level":1})"}, {"engine", "{}"}});
        writer->End(1);
    }
    const std::string good = Read(file);
    ASSERT_EQ(Check("good.rec", good), "");
    std::string version = good;
    version[kMagic.size()] = 9;
    std::string tag = good;
    tag[tag.size() - 2] = 0x77;  // the end mark's tag
    const struct {
        const char* name;
        std::string bytes;
        std::string says;
    } cases[] = {
        {"empty", "", "good.rec: at byte 0, header: not a recording of this game"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n", 8) + "rest", "at byte 0, header: not a recording"},
        {"a newer format", version, "at byte 8, format version: version 9; this build reads versions 1 to 3"},
        {"an unknown record", tag, ", record: unknown record tag 119"},
        {"cut inside the header", good.substr(0, 20), ": the file ends"},
        {"more after the end", good + "x", "end mark: bytes after the end of the recording"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = Check("good.rec", c.bytes);
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        EXPECT_EQ(problem.rfind("good.rec", 0), 0u) << problem;
    }
    // Every cut and every changed byte: an error or a shorter run, never a crash or a hang.
    for (std::size_t size = 0; size < good.size(); ++size)
        Check("good.rec", good.substr(0, size));
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::string bytes = good;
            bytes[at] = static_cast<char>(value);
            Check("good.rec", bytes);
        }
    }

    // Through the command line: exit 1 and the reason; nothing runs.
    Write(dir / "foreign.rec", "{\"Data\":{}}");
    const Outcome outcome = Isleforge({"--headless", "--replay", (dir / "foreign.rec").string()});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.err.find("foreign.rec: at byte 0, header: not a recording of this game"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(Isleforge({"--headless", "--replay", (dir / "missing.rec").string()}).code, 1);
    const Outcome unwritable = Isleforge({"--headless", "--record", (dir / "no" / "such.rec").string()});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_NE(unwritable.err.find("--record: cannot write the recording: "), std::string::npos)
        << unwritable.err;
    const Outcome mixed = Isleforge({"--headless", "--replay", file.string(), "--seed", "3"});
    EXPECT_EQ(mixed.code, 2);
    EXPECT_NE(mixed.err.find("--seed cannot go with it"), std::string::npos) << mixed.err;
}

// Taps are recorded by the path of the object; names may hold the path's separator.
TEST(ObjectPathTest, FindsTheObjectItNamesAndNothingElse) {
    platform::Engine engine;
    engine.CreateObject("Other");
    platform::GameObject& canvas = engine.CreateObject("Canvas");
    engine.CreateObject("UpgradeRow/PlayerBag", &canvas.transform());
    platform::GameObject& row = engine.CreateObject("UpgradeRow/PlayerBag", &canvas.transform());
    platform::GameObject& buy = engine.CreateObject("50%", &row.transform());
    EXPECT_EQ(app::PathOf(buy), "1:Canvas/1:UpgradeRow%2FPlayerBag/0:50%25");
    EXPECT_EQ(app::FindByPath(engine, app::PathOf(buy)), &buy);
    EXPECT_EQ(app::FindByPath(engine, "1:Canvas/0:UpgradeRow%2FPlayerBag"),
              &canvas.transform().children()[0]->gameObject());
    for (const char* wrong : {"", "1:Canvas/1:UpgradeRow/PlayerBag/0:50%", "0:Canvas", "9:Canvas",
                              "1:Canvas/x:Row", "1:Canvas/2:UpgradeRow%2FPlayerBag", "Canvas"}) {
        EXPECT_EQ(app::FindByPath(engine, wrong), nullptr) << wrong;
    }
}

// Ten minutes of the automatic player from the first screen (the terms, the name, the lobby and
// timed matches on the island: taps on buttons and the stick), replayed headless to the same
// checks at every second.
TEST_F(ReplayTest, TenMinutesOfAutoplayReplayToTheSameChecks) {
    const std::string file = (dir / "autoplay.rec").string();
    const Outcome recorded = Isleforge({"--headless", "--autoplay", "--seconds", "600", "--record", file});
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    EXPECT_NE(recorded.out.find("recorded 36000 frames into "), std::string::npos) << recorded.out;

    // The recording holds taps on the screens' buttons, not only the stick.
    Reader reader(file, Read(file));
    Header header;
    ASSERT_TRUE(reader.ReadHeader(header));
    EXPECT_TRUE(header.store.empty());  // a new game
    int taps = 0;
    for (Reader::Event e = reader.Next(); e != Reader::Event::End; e = reader.Next()) {
        ASSERT_NE(e, Reader::Event::Error) << reader.error();
        ASSERT_NE(e, Reader::Event::Eof);
        if (e == Reader::Event::Frame) taps += static_cast<int>(reader.frame().actions.size());
    }
    EXPECT_GE(taps, 3);

    std::ostringstream out;
    std::ostringstream err;
    const app::ReplayResult result = app::Replay(file, out, err);
    EXPECT_EQ(result.code, 0) << err.str();
    EXPECT_EQ(result.frames, 36000u);
    EXPECT_EQ(result.checks, 600u);
    EXPECT_EQ(err.str(), "");
}

// The recording carries the store the run started from: a replay needs neither the save folder
// nor the wall clock, even for a run that found its save damaged and kept a dated copy of it.
TEST_F(ReplayTest, ARunFromADamagedSaveReplaysWithoutTheSaveFolder) {
    const fs::path save = dir / "save";
    std::string damaged;
    ASSERT_EQ(Isleforge({"--headless", "--scene", "Game", "--autoplay", "--seconds", "30", "--save-dir",
                         save.string()})
                  .code,
              0);
    {
        auto store =
            platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(save), nullptr);
        ASSERT_TRUE(store);
        const std::string text = store->GetString("SnapShot");
        damaged = text.substr(0, text.size() / 2);
        store->SetString("SnapShot", damaged);
        ASSERT_TRUE(store->Flush());
    }
    const std::string file = (dir / "damaged.rec").string();
    const Outcome recorded = Isleforge({"--headless", "--scene", "Game", "--autoplay", "--seconds", "5",
                                        "--save-dir", save.string(), "--record", file});
    ASSERT_EQ(recorded.code, 0) << recorded.err;

    Reader reader(file, Read(file));
    Header header;
    ASSERT_TRUE(reader.ReadHeader(header)) << reader.error();
    ASSERT_FALSE(header.utcStamp.empty());
    const auto snapshot = std::find_if(header.store.begin(), header.store.end(),
                                       [](const auto& entry) { return entry.first == "SnapShot"; });
    ASSERT_NE(snapshot, header.store.end());
    EXPECT_EQ(snapshot->second.stringValue, damaged) << "the damaged text, as the run found it";
    {
        auto store =
            platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(save), nullptr);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->HasKey("SnapShot.bad." + header.utcStamp));
    }

    fs::remove_all(save);
    std::ostringstream out;
    std::ostringstream err;
    const app::ReplayResult result = app::Replay(file, out, err);
    EXPECT_EQ(result.code, 0) << err.str();
    EXPECT_EQ(result.checks, 5u);
    EXPECT_FALSE(fs::exists(save));
}

// The debug console's battle shortcut, taken between two frames of a recorded run, is taken at
// the same place in the replay: the battle and what follows it replay to the same checks.
TEST_F(ReplayTest, TheConsolesBattleShortcutReplaysBetweenTheSameFrames) {
    const std::string file = (dir / "shortcut.rec").string();
    {
        platform::Services services = platform::Services::Headless(5);
        app::RunOptions options;
        options.scene = "Game";
        std::string error;
        auto recorder = app::Recorder::Start(file, app::CaptureHeader(services, options), error);
        ASSERT_TRUE(recorder) << error;
        platform::Engine engine(std::move(services));
        std::ostringstream err;
        ASSERT_EQ(app::PrepareRun(engine, options, err), 0) << err.str();
        for (int frame = 1; frame <= 600; ++frame) {
            engine.Tick(1.0 / 60.0);
            recorder->AfterFrame(engine);
            if (frame == 100) {
                ASSERT_TRUE(app::DebugConsole::StartBattle(0));
            }
        }
        ASSERT_TRUE(BattleManager::Instance != nullptr && BattleManager::Instance->BattleRunning());
        ASSERT_TRUE(recorder->Finish(error)) << error;
    }
    std::ostringstream out;
    std::ostringstream err;
    const app::ReplayResult result = app::Replay(file, out, err);
    EXPECT_EQ(result.code, 0) << err.str();
    EXPECT_EQ(result.checks, 10u);
}

// Records `frames` frames of the island (seed 5): `between` runs after each frame, before the next
// (where the window's pause menu takes its presses), `during` in each frame's input phase (where
// the front ends' presses land); both get the frame's number.
using FrameStep = std::function<void(platform::Engine&, std::uint64_t)>;
void RecordIsland(const std::string& file, std::uint64_t frames, bool autoplay,
                  const std::function<void(platform::Engine&)>& start, const FrameStep& between,
                  const FrameStep& during) {
    platform::Services services = platform::Services::Headless(5);
    app::RunOptions options;
    options.scene = "Game";
    std::string error;
    auto recorder = app::Recorder::Start(file, app::CaptureHeader(services, options), error);
    ASSERT_TRUE(recorder) << error;
    platform::Engine engine(std::move(services));
    std::ostringstream err;
    ASSERT_EQ(app::PrepareRun(engine, options, err), 0) << err.str();
    if (autoplay) engine.System<app::AutoPlayer>();
    if (start) start(engine);
    if (during) {
        engine.AddFrameHook(platform::FramePhase::Input,
                            [&engine, &during] { during(engine, engine.time().frameCount); });
    }
    for (std::uint64_t frame = 1; frame <= frames; ++frame) {
        engine.Tick(1.0 / 60.0);
        recorder->AfterFrame(engine);
        if (between) between(engine, frame);
    }
    ASSERT_TRUE(recorder->Finish(error)) << error;
}

// The settings screen changes the stored settings: opened from the pause menu, its switches and
// volume set over it between two frames, then set and closed with Escape inside a frame, as the
// window does each. Recorded as presses they replay; made behind the recording's back (as the
// window once did) the replay stops at the next check and names the stored key.
TEST_F(ReplayTest, TheSettingsScreensPressesReplayWhereverTheyWereMade) {
    const std::string file = (dir / "settings.rec").string();
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "recorded" : "unrecorded");
        const FrameStep between = [recorded](platform::Engine& engine, std::uint64_t frame) {
            if (frame != 100) return;
            const app::ui_actions::BetweenFrames paused;
            if (recorded) {
                app::ui_actions::OpenSettings(engine);
            } else {
                content::OpenSettings(engine);
            }
            content::SettingsScreen* screen = content::ShownSettings(engine);
            ASSERT_NE(screen, nullptr);
            if (recorded) {
                ASSERT_TRUE(app::ui_actions::Flip(*screen->music));
                ASSERT_TRUE(app::ui_actions::Slide(*screen->volume, 0.3f));
                ASSERT_TRUE(app::ui_actions::Flip(*screen->vibration));
            } else {
                ASSERT_TRUE(screen->music->Click());
                ASSERT_TRUE(screen->volume->DragTo(0.3f));
                ASSERT_TRUE(screen->vibration->Click());
            }
        };
        const FrameStep during = [recorded](platform::Engine& engine, std::uint64_t frame) {
            content::SettingsScreen* screen = content::ShownSettings(engine);
            if (frame == 200 && screen != nullptr) {
                ASSERT_TRUE(recorded ? app::ui_actions::Flip(*screen->sound) : screen->sound->Click());
                ASSERT_TRUE(recorded ? app::ui_actions::Slide(*screen->volume, 0.85f)
                                     : screen->volume->DragTo(0.85f));
                if (recorded)
                    app::ui_actions::CloseSettings(*screen);
                else
                    screen->Hide();
            }
        };
        RecordIsland(file, 600, false, {}, between, during);
        if (HasFatalFailure()) return;
        std::ostringstream out;
        std::ostringstream err;
        const app::ReplayResult result = app::Replay(file, out, err);
        if (recorded) {
            EXPECT_EQ(result.code, 0) << err.str();
            EXPECT_EQ(result.checks, 10u);
        } else {
            EXPECT_EQ(result.code, app::kReplayDivergedExitCode) << err.str();
            EXPECT_EQ(result.divergedAt, 120u) << err.str();
            EXPECT_EQ(result.part, "store:settings") << err.str();
        }
    }
    // A recorded switch that is not there to take the press stops the replay at once.
    {
        std::string error;
        auto writer =
            Writer::Create((dir / "stray.rec").string(), Header{"", 0, 5, "Game", "", "", "", {}, {}}, error);
        ASSERT_TRUE(writer) << error;
        writer->BetweenFrames({UiAction::Kind::Toggle, "0:NoSuchObject", ""});
        writer->AddFrame(FrameInput{});
        writer->End(1);
    }
    std::ostringstream out;
    std::ostringstream err;
    const app::ReplayResult stray = app::Replay((dir / "stray.rec").string(), out, err);
    EXPECT_EQ(stray.code, app::kReplayDivergedExitCode);
    EXPECT_NE(err.str().find("the recorded switch 0:NoSuchObject finds no switch there"), std::string::npos)
        << err.str();
}

// The window's sound sets come in seconds after the start, in the frames their clips are done;
// a headless run has them at once. Sounds asked for before their set is in start later (or not
// at all), and their choice of clip draws from the game's random numbers, so the replay holds
// each set back until the frame it came in.
TEST_F(ReplayTest, SoundSetsComingInLateReplayInTheFramesTheyCame) {
    const std::string file = (dir / "sounds.rec").string();
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "recorded" : "unrecorded");
        std::vector<std::string> keys;
        const auto start = [&keys, recorded](platform::Engine& engine) {
            content::SoundBank* bank = content::FindSoundBank(engine);
            ASSERT_NE(bank, nullptr);
            for (auto& [key, clips] : bank->clips) {
                clips->ready = false;
                if (recorded) app::ui_actions::SoundSetWaiting(key);
                keys.push_back(key);
            }
        };
        // Half the sets in after four seconds, the rest after nine.
        const FrameStep during = [&keys, recorded](platform::Engine& engine, std::uint64_t frame) {
            if (frame != 240 && frame != 540) return;
            content::SoundBank* bank = content::FindSoundBank(engine);
            const std::size_t from = frame == 240 ? 0 : keys.size() / 2;
            const std::size_t to = frame == 240 ? keys.size() / 2 : keys.size();
            for (std::size_t i = from; i < to; ++i) {
                bank->clips.find(keys[i])->second->ready = true;
                if (recorded) app::ui_actions::SoundSetIn(keys[i]);
            }
        };
        RecordIsland(file, 1200, true, start, {}, during);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(keys.empty());
        std::ostringstream out;
        std::ostringstream err;
        const app::ReplayResult result = app::Replay(file, out, err);
        if (recorded) {
            EXPECT_EQ(result.code, 0) << err.str();
            EXPECT_EQ(result.checks, 20u);
        } else {
            // Not only the sounds: the island itself goes another way.
            EXPECT_EQ(result.code, app::kReplayDivergedExitCode) << err.str();
            EXPECT_NE(result.part, "engine") << err.str();
        }
    }
}

// The frame at which the recorded game (seed 1, the island on its own, the automatic player)
// first opens the unlock point of `name`, played on its own without any recording.
std::uint64_t FrameThePointOpens(const std::string& name) {
    platform::Engine engine(platform::Services::Headless(1));
    app::RunOptions options;
    options.scene = "Game";
    std::ostringstream err;
    EXPECT_EQ(app::PrepareRun(engine, options, err), 0) << err.str();
    engine.System<app::AutoPlayer>();
    auto* points =
        engine.assets().Find<DataManagement::Handlers::UnlockPointDataHandler>("UnlockPointDataHandler");
    EXPECT_NE(points, nullptr);
    for (std::uint64_t frame = 1; frame <= 3600 && points != nullptr; ++frame) {
        engine.Tick(1.0 / 60.0);
        for (const auto& point : points->container.list) {
            if (point->name == name) return frame;
        }
    }
    return 0;
}

// A designer's change to one rule (the second store's price, 18 gold, becomes 20) replayed
// against a recording of the game before it: the replay stops at the first check after the
// point with that price opens and names the handler and the field that hold the price.
TEST_F(ReplayTest, AChangedRuleStopsAtTheFirstCheckThatDiffersAndNamesHandlerAndField) {
    const std::string file = (dir / "island.rec").string();
    const Outcome recorded =
        Isleforge({"--headless", "--scene", "Game", "--autoplay", "--seconds", "60", "--record", file});
    ASSERT_EQ(recorded.code, 0) << recorded.err;

    const fs::path assets = dir / "assets";
    fs::copy(content::AssetsDir(), assets, fs::copy_options::recursive);
    std::string points = Read(assets / "unlock_points.json");
    const std::string from = R"("slotID": 5, "unlockGoldAmount": 18,)";
    ASSERT_NE(points.find(from), std::string::npos);
    points.replace(points.find(from), from.size(), R"("slotID": 5, "unlockGoldAmount": 20,)");
    Write(assets / "unlock_points.json", points);

    const std::uint64_t opens = FrameThePointOpens("store_2");
    ASSERT_GT(opens, 0u);
    const std::uint64_t firstCheckAfter = (opens + 59) / 60 * 60;

    const fs::path original = content::AssetsDir();
    content::UseAssetsDir(assets);
    std::ostringstream out;
    std::ostringstream err;
    const app::ReplayResult result = app::Replay(file, out, err);
    content::UseAssetsDir(original);

    EXPECT_EQ(result.code, app::kReplayDivergedExitCode);
    EXPECT_EQ(result.part, "UnlockPointDataHandler") << err.str();
    EXPECT_EQ(result.field, "list[0].unlockGoldAmount") << err.str();
    EXPECT_EQ(result.divergedAt, firstCheckAfter) << err.str();
    EXPECT_NE(err.str().find("went another way at frame " + std::to_string(firstCheckAfter)),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("the replay has 20"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(
                  "isleforge: --replay: the designer files differ from the recording's: that may be why"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(err.str().find("the build differs"), std::string::npos) << err.str();

    // The unchanged game replays the same recording to its end.
    std::ostringstream out2;
    std::ostringstream err2;
    EXPECT_EQ(app::Replay(file, out2, err2).code, 0) << err2.str();
}

// A start that fails (an unknown scene, bad designer files) leaves the file --record names as
// it was, an earlier recording kept whole, and no partial file beside it.
TEST_F(ReplayTest, AStartThatFailsLeavesTheEarlierRecordingAsItWas) {
    const fs::path file = dir / "kept.rec";
    ASSERT_EQ(Isleforge({"--headless", "--seconds", "2", "--record", file.string()}).code, 0);
    const std::string earlier = Read(file);
    ASSERT_EQ(Check("kept.rec", earlier), "");

    const fs::path broken = dir / "assets";
    fs::copy(content::AssetsDir(), broken, fs::copy_options::recursive);
    Write(broken / "unlock_points.json", "{");
    const fs::path original = content::AssetsDir();
    const struct {
        const char* name;
        std::vector<std::string> args;
        fs::path assets;
        const char* says;
    } cases[] = {
        {"an unknown scene",
         {"--headless", "--scene", "Nowhere", "--record", file.string()},
         original,
         "unknown scene"},
        {"bad designer files", {"--headless", "--record", file.string()}, broken, "bad game content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The command line finds its designer files by itself; the variable names the folder.
        if (c.assets != original) setenv("ISLEFORGE_ASSETS", c.assets.c_str(), 1);
        const Outcome outcome = Isleforge(c.args);
        unsetenv("ISLEFORGE_ASSETS");
        content::UseAssetsDir(original);
        EXPECT_NE(outcome.code, 0);
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out.find("recorded "), std::string::npos) << outcome.out;
        EXPECT_EQ(Read(file), earlier);
        EXPECT_FALSE(fs::exists(dir / "kept.rec.partial"));
    }

    // A recording of no frame at all (the header of a run that never ran) is refused.
    const fs::path stub = dir / "stub.rec";
    {
        std::string error;
        auto writer = Writer::Create(stub.string(), SmallHeader(), error);
        ASSERT_TRUE(writer) << error;
        writer->End(0);
    }
    EXPECT_NE(Check("stub.rec", Read(stub)).find("stub.rec: the recording holds no frame"),
              std::string::npos);
    const std::string header = Read(stub).substr(0, Read(stub).size() - 2);  // without its end mark
    EXPECT_NE(Check("stub.rec", header).find("holds no frame"), std::string::npos);
    const Outcome replayed = Isleforge({"--headless", "--replay", stub.string()});
    EXPECT_EQ(replayed.code, 1);
    EXPECT_NE(replayed.err.find("holds no frame"), std::string::npos) << replayed.err;
    EXPECT_EQ(replayed.out.find("all 0 checks"), std::string::npos) << replayed.out;
}

// A recording cut anywhere (a run that died mid-write, a full disk, `head -c N`) replays up to
// its last complete record and says where it stops; the check before the cut is the last one
// verified. A file damaged in the middle is still refused whole.
TEST_F(ReplayTest, ACutRecordingReplaysUpToItsLastCompleteRecord) {
    const fs::path file = dir / "whole.rec";
    ASSERT_EQ(Isleforge({"--headless", "--autoplay", "--seconds", "12", "--record", file.string()}).code, 0);
    const std::string whole = Read(file);
    // Where each check's record ends and where each record starts.
    std::vector<std::size_t> checkEnds;
    std::vector<std::size_t> checkStarts;
    {
        Reader reader("whole.rec", whole);
        Header header;
        ASSERT_TRUE(reader.ReadHeader(header));
        for (;;) {
            const std::size_t before = reader.offset();
            const Reader::Event event = reader.Next();
            ASSERT_NE(event, Reader::Event::Error) << reader.error();
            if (event == Reader::Event::End) break;
            if (event == Reader::Event::Check) {
                checkEnds.push_back(reader.offset());
                checkStarts.push_back(before);
            }
        }
    }
    ASSERT_EQ(checkEnds.size(), 12u);
    // Inside a check's record (just after its tag, and a byte before its end), inside the end
    // mark, and between two records.
    const std::size_t cuts[] = {checkStarts[3] + 1, checkEnds[6] - 1, whole.size() - 1, checkEnds[8]};
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const fs::path cutFile = dir / "cut.rec";
        Write(cutFile, whole.substr(0, cut));
        const std::uint64_t verified = static_cast<std::uint64_t>(
            std::count_if(checkEnds.begin(), checkEnds.end(), [cut](std::size_t end) { return end <= cut; }));
        std::ostringstream out;
        std::ostringstream err;
        const app::ReplayResult result = app::Replay(cutFile.string(), out, err);
        EXPECT_EQ(result.code, 0) << err.str();
        EXPECT_EQ(result.checks, verified) << err.str();
        EXPECT_NE(
            err.str().find(", the check of second " + std::to_string(verified) + " the last one verified"),
            std::string::npos)
            << err.str();
        if (cut != checkEnds[8]) {
            EXPECT_NE(err.str().find("is cut short inside a record at byte "), std::string::npos)
                << err.str();
        }
        EXPECT_NE(out.str().find("(up to where the file stops)"), std::string::npos) << out.str();
    }
    // A record damaged in the middle: refused before anything runs.
    std::string damaged = whole;
    damaged[checkStarts[5]] = 0x77;
    EXPECT_NE(Check("whole.rec", damaged)
                  .find("at byte " + std::to_string(checkStarts[5]) + ", record: unknown record tag 119"),
              std::string::npos);
    Write(dir / "damaged.rec", damaged);
    EXPECT_EQ(Isleforge({"--headless", "--replay", (dir / "damaged.rec").string()}).code, 1);
}

// What is not a plain file, or is far larger than a recording can be, is refused unread.
TEST_F(ReplayTest, ReplayRefusesWhatIsNotARecordingsFileBeforeReadingIt) {
    fs::create_directory(dir / "folder.rec");
    const fs::path fifo = dir / "pipe.rec";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = dir / "huge.rec";
    Write(huge, std::string(kMagic));
    fs::resize_file(huge, app::kLargestRecording + 1);  // sparse: nothing is written
    const struct {
        fs::path file;
        const char* says;
    } cases[] = {
        {dir / "folder.rec", "it is a folder"},
        {fifo, "it is not a regular file"},  // reading it would wait for a writer forever
        {huge, "more than a recording can be"},
        {dir / "missing.rec", "no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const Outcome outcome = Isleforge({"--headless", "--replay", c.file.string()});
        EXPECT_EQ(outcome.code, 1);
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    }
}

// The build's own rule changed in code (the second store's price, 18 gold, becomes 20, once the
// designer files are read): the replay stops at the first check after that point opens and
// names the handler and field. The designer files are the recording's, so only another build
// is named as a suspect, and only when the recording says it came from one.
TEST_F(ReplayTest, ARuleChangedInCodeStopsAtTheRightFrameAndNamesHandlerAndField) {
    const fs::path file = dir / "island.rec";
    ASSERT_EQ(Isleforge({"--headless", "--scene", "Game", "--autoplay", "--seconds", "60", "--record",
                         file.string()})
                  .code,
              0);
    const std::uint64_t firstCheckAfter = (FrameThePointOpens("store_2") + 59) / 60 * 60;
    ASSERT_GT(firstCheckAfter, 0u);
    const auto dearer = [](platform::Engine& engine) {
        auto* point = engine.assets().Find<UnlockPointObject>(std::string(content::kUnlockPointAssetPrefix) +
                                                              "store_2");
        ASSERT_NE(point, nullptr);
        ASSERT_EQ(point->data->unlockGoldAmount, 18);
        point->data->unlockGoldAmount = 20;
    };
    const std::string builds[] = {std::string(app::BuildVersion()), "0.0.9+other"};
    for (const std::string& build : builds) {
        SCOPED_TRACE(build);
        // The recording as another build would have made it: the same run, its version renamed.
        std::string bytes = Read(file);
        Reader reader("island.rec", bytes);
        Header header;
        ASSERT_TRUE(reader.ReadHeader(header));
        const std::string own = std::string(app::BuildVersion());
        const std::size_t at = bytes.find(own);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at - 1, own.size() + 1, std::string(1, static_cast<char>(build.size())) + build);
        Write(dir / "as-built.rec", bytes);

        std::ostringstream out;
        std::ostringstream err;
        const app::ReplayResult result = app::Replay((dir / "as-built.rec").string(), out, err, dearer);
        EXPECT_EQ(result.code, app::kReplayDivergedExitCode) << err.str();
        EXPECT_EQ(result.part, "UnlockPointDataHandler") << err.str();
        EXPECT_EQ(result.field, "list[0].unlockGoldAmount") << err.str();
        EXPECT_EQ(result.divergedAt, firstCheckAfter) << err.str();
        EXPECT_NE(err.str().find("the replay has 20"), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("the designer files differ"), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find(
                      "the build differs from the recording's (isleforge 0.0.9+other): that may be why") !=
                      std::string::npos,
                  build != own)
            << err.str();
    }
}

// A replay stopped before the end of its file (in the window: closed, Quit, F5) says at which
// frame and does not pass for one that went the recorded way.
TEST_F(ReplayTest, AReplayStoppedBeforeTheFilesEndSaysWhereAndFails) {
    const fs::path file = dir / "short.rec";
    ASSERT_EQ(Isleforge({"--headless", "--seconds", "5", "--record", file.string()}).code, 0);
    for (const int frames : {100, 300}) {
        SCOPED_TRACE(frames);
        std::ostringstream out;
        std::ostringstream err;
        app::ReplaySession session;
        ASSERT_TRUE(session.Open(file.string(), err)) << err.str();
        int failedFlushes = 0;
        platform::Engine engine(session.MakeServices(failedFlushes));
        session.Attach(engine);
        ASSERT_EQ(app::PrepareRun(engine, session.runOptions(), err), 0) << err.str();
        int ran = 0;
        while (ran < frames) {
            const std::optional<double> step = session.BeforeFrame(engine);
            if (!step) break;
            engine.Tick(*step);
            ++ran;
            if (!session.AfterFrame(engine)) break;
        }
        session.Summarise(out);
        if (frames < 300) {
            EXPECT_EQ(session.result.code, app::kReplayStoppedExitCode);
            EXPECT_NE(err.str().find("stopped at frame 100, before the end of " + file.string()),
                      std::string::npos)
                << err.str();
            EXPECT_EQ(out.str().find("as recorded"), std::string::npos) << out.str();
        } else {
            EXPECT_EQ(session.result.code, 0) << err.str();
            EXPECT_NE(out.str().find("replay: 300 frames, all 5 checks as recorded\n"), std::string::npos)
                << out.str();
        }
    }
}

}  // namespace
