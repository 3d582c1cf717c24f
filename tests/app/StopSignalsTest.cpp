#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolderTest.h"
#include "app/CommandLine.h"
#include "app/StopSignals.h"
#include "platform/SqliteKeyValueStore.h"

namespace {

namespace fs = std::filesystem;

class StopSignalsTest : public app_testing::ScratchFolderTest {
protected:
    StopSignalsTest() : ScratchFolderTest("isleforge-signals", AtStart::Absent) {}
};

// Whether every one of `signals` is in the mask of `pid` that its status shows under `mask`:
// "SigCgt:" the signals with a handler of its own, "SigIgn:" the ignored ones.
bool InMask(pid_t pid, const std::string& mask, const std::vector<int>& signals) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(mask, 0) != 0) continue;
        const unsigned long long caught = std::strtoull(line.c_str() + mask.size(), nullptr, 16);
        for (const int signal : signals) {
            if ((caught & (1ull << (signal - 1))) == 0) return false;
        }
        return true;
    }
    return false;
}

struct Ending {
    bool exited = false;
    int code = -1;
    int killedBy = 0;
    bool ignoredStill = false;  // the signal ignored at the start was still ignored while it ran
    std::string snapshot;
};

// Runs the game for much longer than the test lasts in a child process, stops it with `signal`
// once its handlers are in place, and reads what it saved.
Ending StopWith(int signal, std::vector<std::string> args, const fs::path& saveDir, int ignored = 0) {
    args.insert(args.begin(), "isleforge");
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60);  // never outlive the test
        // As started from a terminal, even when this test runs as a background job (which
        // ignores INT and QUIT, and the game respects that).
        for (const int stop : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            ::signal(stop, stop == ignored ? SIG_IGN : SIG_DFL);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        std::ostringstream out;
        std::ostringstream err;
        ::_exit(app::Main(static_cast<int>(argv.size()), argv.data(), out, err));
    }
    Ending ending;
    if (child < 0) return ending;
    // Waits for the game to be listening, without sleeping: start-up takes a moment.
    std::vector<int> handled;
    for (const int stop : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        if (stop != ignored) handled.push_back(stop);
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!InMask(child, "SigCgt:", handled) && std::chrono::steady_clock::now() < giveUp)
        ::sched_yield();
    ending.ignoredStill = ignored != 0 && InMask(child, "SigIgn:", {ignored});
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ending.exited = WIFEXITED(status);
    ending.code = ending.exited ? WEXITSTATUS(status) : -1;
    ending.killedBy = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::string error;
    if (auto store = platform::SqliteKeyValueStore::OpenReadOnly(
            platform::SqliteKeyValueStore::SaveFile(saveDir), &error)) {
        ending.snapshot = store->GetString("SnapShot");
    }
    return ending;
}

// The first save, at the very first start, comes before any frame; by the end of the first frame
// the opening offers its first unlock point. Only a save at the end of the run holds it.
constexpr const char* kSavedAfterPlaying = "forest_1";

void ExpectStoppedAndSaved(const fs::path& dir, const std::vector<std::string>& args) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        fs::remove_all(dir);
        const Ending ending = StopWith(signal, args, dir);
        EXPECT_TRUE(ending.exited) << "killed by signal " << ending.killedBy;
        EXPECT_EQ(ending.code, 128 + signal);
        EXPECT_NE(ending.snapshot.find(kSavedAfterPlaying), std::string::npos)
            << "no save at the end of the run: " << ending.snapshot;
    }
}

TEST_F(StopSignalsTest, EveryStopSignalEndsAHeadlessRunWithASave) {
    ExpectStoppedAndSaved(
        dir, {"--headless", "--scene", "Game", "--seconds", "1000000", "--save-dir", dir.string()});
}

// nohup's HUP, a background job's INT and QUIT: the game must not take over what its parent
// chose to ignore.
TEST_F(StopSignalsTest, ASignalIgnoredAtTheStartStaysIgnored) {
    const Ending ending =
        StopWith(SIGTERM, {"--headless", "--seconds", "1000000", "--save-dir", dir.string()}, dir, SIGHUP);
    EXPECT_TRUE(ending.ignoredStill);
    EXPECT_EQ(ending.code, 128 + SIGTERM);
}

// A game that hangs in its start-up or its last save must still give way to a second Ctrl-C:
// the first stop is a request, the second of any stop signal ends the process by that signal.
TEST(StopSignalsOnce, ASecondStopSignalEndsTheProcessAtOnce) {
    const struct {
        int first;
        int second;
    } cases[] = {{SIGINT, SIGINT}, {SIGTERM, SIGINT}, {SIGHUP, SIGQUIT}, {SIGQUIT, SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30);
            const rlimit noCore{0, 0};  // QUIT's default action would dump one
            ::setrlimit(RLIMIT_CORE, &noCore);
            for (const int stop : app::StopSignals::kSignals)
                ::signal(stop, SIG_DFL);
            const app::StopSignals signals;
            // raise returns after the handler has run, so each step is seen in order.
            ::raise(c.first);
            if (app::StopSignals::Received() != c.first) ::_exit(10);
            ::raise(c.second);
            ::_exit(11);  // survived the second one
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << "exited with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), c.second);
        }
    }
}

// Needs a display (xvfb-run gives one); without it the window cannot open and this says nothing.
TEST_F(StopSignalsTest, EveryStopSignalEndsTheWindowedGameWithASave) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ExpectStoppedAndSaved(dir, {"--scene", "Game", "--seconds", "1000000", "--save-dir", dir.string()});
}

}  // namespace
