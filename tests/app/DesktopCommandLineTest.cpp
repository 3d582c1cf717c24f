#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RunIsleforge.h"
#include "ScratchFolderTest.h"
#include "platform/SqliteKeyValueStore.h"

namespace {

namespace fs = std::filesystem;
using app_testing::Isleforge;
using app_testing::Outcome;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class DesktopCommandLineTest : public app_testing::ScratchFolderTest {
protected:
    DesktopCommandLineTest() : ScratchFolderTest("isleforge-desktop-cli", AtStart::Present) {}
};

TEST_F(DesktopCommandLineTest, WindowOptionsAreRefusedBeforeAnythingRuns) {
    const std::string save = dir.string();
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
        EXPECT_FALSE(fs::exists(dir / "missing"));
    }
}

TEST_F(DesktopCommandLineTest, WithoutADisplayTheGameSaysSoAndLeavesTheSaveAlone) {
    const ScopedEnv noDisplay("DISPLAY", nullptr);
    const ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnv x11("SDL_VIDEODRIVER", "x11");
    const Outcome outcome = Isleforge({"--seconds", "1", "--save-dir", dir.string()});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.err.find("no display"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("--headless"), std::string::npos) << "says how to play without one";
    // The run stopped before the game started: no snapshot was written.
    std::string error;
    auto store = platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(dir), &error);
    ASSERT_TRUE(store) << error;
    EXPECT_FALSE(store->HasKey("SnapShot"));
}

}  // namespace
