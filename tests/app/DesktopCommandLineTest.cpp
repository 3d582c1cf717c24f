/*
 * Runs the game through Isleforge() with command-line arguments and judges it by exit code, error
 * text and what is left in the scratch folder. That folder doubles as the save folder, so a run
 * that opened the save when it should not shows up as extra files. ScopedEnv fixes SDL's display
 * and sound choices for one scope, so it has to be declared before the run it steers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunIsleforge.h"
#include "ScopedEnv.h"
#include "ScratchFolderTest.h"
#include "platform/Analytics.h"
#include "platform/SqliteKeyValueStore.h"

namespace {

namespace fs = std::filesystem;
using app_testing::Isleforge;
using app_testing::Outcome;
using app_testing::ScopedEnv;

class DesktopCommandLineTest : public app_testing::ScratchFolderTest {
protected:
    // The folder has to exist from the start: one case passes it as a screenshot path that is a
    // folder, and fs::is_empty throws on a missing path.
    DesktopCommandLineTest() : ScratchFolderTest("isleforge-desktop-cli", AtStart::Present) {}
};

TEST_F(DesktopCommandLineTest, WindowOptionsAreRefusedBeforeAnythingRuns) {
    const std::string save = dir.string();
    // Code 2 goes with options that contradict each other, code 1 with a screenshot path that
    // cannot be written.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string inErr;
    } cases[] = {
        {{"--headless", "--screenshot", "x.png"}, 2, "--headless excludes --screenshot"},
        {{"--headless", "--stats"}, 2, "--headless excludes --stats"},
        {{"--screenshot", (dir / "missing" / "x.png").string(), "--save-dir", save}, 1, "does not exist"},
        {{"--screenshot", save, "--save-dir", save}, 1, "is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const Outcome outcome = Isleforge(c.args);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_NE(outcome.err.find(c.inErr), std::string::npos) << outcome.err;
        // This matters most in the third case: the screenshot's missing parent folder must be
        // reported, not created.
        EXPECT_FALSE(fs::exists(dir / "missing"));
    }
}

TEST_F(DesktopCommandLineTest, WithoutADisplayTheGameSaysSoAndLeavesTheSaveAlone) {
    const ScopedEnv noDisplay("DISPLAY", nullptr);
    const ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    const fs::path missing = dir / "not-made-yet";
    // Left to itself, SDL falls back on a driver that draws unseen; that must not count as a display.
    for (const char* driver : {"x11", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(driver ? driver : "SDL's own choice");
        const ScopedEnv asked("SDL_VIDEODRIVER", driver);
        // `missing` lies inside `dir`, so the one emptiness check below serves both passes: if the
        // second run made its save folder, `dir` would no longer be empty.
        for (const fs::path& save : {dir, missing}) {
            const Outcome outcome = Isleforge({"--seconds", "1", "--save-dir", save.string()});
            EXPECT_EQ(outcome.code, 1);
            EXPECT_NE(outcome.err.find("no display"), std::string::npos) << outcome.err;
            EXPECT_NE(outcome.err.find("--headless"), std::string::npos) << "says how to play without one";
            // Refused before the save was opened: no database, lock, analytics or folder made.
            EXPECT_TRUE(fs::is_empty(dir)) << fs::directory_iterator(dir)->path();
        }
    }
}

// Drawing unseen when asked for by name; on a machine without a sound card the libraries under
// SDL print nothing of their own, and the game says so in one line.
TEST_F(DesktopCommandLineTest, AnOffscreenWindowAskedForRunsAndNoSoundIsOneLine) {
    const ScopedEnv noDisplay("DISPLAY", nullptr);
    const ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
    const ScopedEnv anySound("SDL_AUDIODRIVER", nullptr);
    // The game's own messages come back in outcome.err, while this capture catches what libraries
    // write straight to the process's stderr. It has to start before the run.
    testing::internal::CaptureStderr();
    const Outcome outcome = Isleforge({"--seconds", "0.1", "--scene", "Empty", "--save-dir", dir.string()});
    const std::string printedBelow = testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(printedBelow, "");
    std::size_t lines = 0;
    for (const char c : outcome.err)
        lines += c == '\n' ? 1 : 0;
    // No line where a sound device opens, one where none does, so the test holds on both kinds of
    // machine.
    EXPECT_LE(lines, 1u) << outcome.err;
    if (lines == 1) {
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(outcome.err.rfind("isleforge: no sound device (", 0), 0u) << outcome.err;
    }
}

TEST_F(DesktopCommandLineTest, TheArenaInAWindowLeavesTheSaveFolderAlone) {
    const ScopedEnv noDisplay("DISPLAY", nullptr);
    const ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnv offscreen("SDL_VIDEODRIVER", "offscreen");
    const ScopedEnv noSound("SDL_AUDIODRIVER", "dummy");
    const Outcome outcome = Isleforge({"--seconds", "0.1", "--scene", "Arena", "--save-dir", dir.string()});
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_FALSE(fs::exists(platform::SqliteKeyValueStore::SaveFile(dir)));
    EXPECT_FALSE(fs::exists(dir / platform::SqliteKeyValueStore::kLockFileName));
    EXPECT_FALSE(fs::exists(dir / platform::FileAnalytics::kFileName)) << "analytics stay in memory";
}

}  // namespace
