/*
 * Detects edits to the assets folder by comparing listings of file times and sizes, and has a
 * child process validate the content while frames go on. Poll drives this: it drains the child's
 * pipe, reaps the child, and on its timer compares the folder with listing_ and starts a check. A
 * check_ above zero means a child is running and output_ is open; one runs at a time, and a change
 * seen meanwhile sets again_, so FinishCheck starts another. Names gather in changed_ until
 * Reloaded clears them.
 */
#include "app/AssetWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/Spawn.h"

namespace app {
namespace {

// The check's own words, cut to the reason: "isleforge: bad game content: " is said by the
// check, not needed on screen.
std::string Reason(std::string text) {
    constexpr std::string_view kPrefix = "isleforge: bad game content: ";
    if (const std::size_t at = text.find(kPrefix); at != std::string::npos)
        text = text.substr(at + kPrefix.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "the check failed without saying why" : text;
}

// Six names a to f give "a, b, c, d and 2 more".
std::string Names(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < 4; ++i)
        text += (i > 0 ? ", " : "") + names[i];
    if (names.size() > 4) text += " and " + std::to_string(names.size() - 4) + " more";
    return text;
}

}  // namespace

// The first listing is the baseline, so files present at the start are not reported. It reads the
// member assets_, which is declared before listing_ and so already set.
AssetWatch::AssetWatch(std::filesystem::path assets, std::filesystem::path program)
    : assets_(std::move(assets)), program_(std::move(program)), listing_(List(assets_)) {}

AssetWatch::~AssetWatch() {
    if (check_ > 0) {
        kill(check_, SIGKILL);
        // Reaps the killed child, which would otherwise stay a zombie.
        waitpid(check_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
}

AssetWatch::Listing AssetWatch::List(const std::filesystem::path& assets) {
    Listing listing;
    std::error_code code;
    // Errors end the walk instead of throwing: a folder that cannot be opened gives an empty
    // listing.
    for (auto it = std::filesystem::recursive_directory_iterator(assets, code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        const std::string name = std::filesystem::relative(it->path(), assets, ignored).generic_string();
        // Editors' scratch files come and go around a save.
        if (name.empty() || name.back() == '~' || name.find("/.") != std::string::npos || name.front() == '.')
            continue;
        listing[name] = {it->last_write_time(ignored), it->file_size(ignored)};
    }
    return listing;
}

std::vector<std::string> AssetWatch::Changed(const Listing& before, const Listing& after) {
    std::vector<std::string> changed;
    for (const auto& [name, stamp] : after) {
        const auto it = before.find(name);
        // Any difference counts, so restoring an older copy is a change too.
        if (it == before.end() || it->second != stamp) changed.push_back(name);
    }
    for (const auto& [name, stamp] : before) {
        if (!after.contains(name)) changed.push_back(name);
    }
    return changed;
}

void AssetWatch::CheckNow() {
    // Makes the timer due, so Poll(0.0) looks at the folder at once.
    nextPoll_ = 0.0;
    Poll(0.0);
    WaitForCheck();
}

void AssetWatch::WaitForCheck() {
    // Loops because FinishCheck may start a follow-up check, which must end too.
    while (check_ > 0) {
        int status = 0;
        const pid_t pid = waitpid(check_, &status, 0);
        if (pid == check_) {
            FinishCheck(status);
        } else if (pid < 0 && errno != EINTR) {
            // The child cannot be waited for, so it counts as exit code 1; otherwise this loop
            // would never end.
            FinishCheck(W_EXITCODE(1, 0));
        }
    }
}

void AssetWatch::Reloaded(double realSeconds) {
    if (check_ > 0) return;  // a change came in during the reload: its check goes on
    message_ =
        changed_.empty() ? "Reloaded the game from its save" : "Reloaded the game with " + Names(changed_);
    messageUntil_ = realSeconds + kReloadedNoticeSeconds;
    changed_.clear();
    state_ = State::Unchanged;
}

void AssetWatch::Poll(double realSeconds) {
    // Only the reload notice expires; a check's verdict stays until the next check or reload.
    if (state_ == State::Unchanged && !message_.empty() && realSeconds >= messageUntil_) message_.clear();
    if (check_ > 0) {
        char buffer[4096];
        // Emptied before the child ends, since a full pipe would block its writing.
        for (ssize_t n; (n = read(output_, buffer, sizeof buffer)) > 0;)
            checkOutput_.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        if (waitpid(check_, &status, WNOHANG) == check_) FinishCheck(status);
    }
    if (realSeconds < nextPoll_) return;
    nextPoll_ = realSeconds + kPollSeconds;
    Listing now = List(assets_);
    const std::vector<std::string> changed = Changed(listing_, now);
    if (changed.empty()) return;
    // Taken over before the check's verdict, so a bad edit is checked once and not at each poll.
    listing_ = std::move(now);
    for (const std::string& name : changed) {
        if (std::find(changed_.begin(), changed_.end(), name) == changed_.end()) changed_.push_back(name);
    }
    if (check_ > 0) {
        again_ = true;
        return;
    }
    StartCheck();
}

void AssetWatch::StartCheck() {
    state_ = State::Checking;
    message_ = "Checking " + Names(changed_) + "...";
    checkOutput_.clear();
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        state_ = State::Bad;
        message_ = "Cannot check " + Names(changed_) + ": " + std::strerror(errno);
        return;
    }
    // The check reads the folder this game reads, whatever the program would find by itself.
    const std::vector<std::string> environment = EnvironmentWith("ISLEFORGE_ASSETS", assets_.string());
    pid_t pid = -1;
    std::string error;
    const bool started = Spawn({program_.string(), "assets", "check"}, &environment, pipeEnds[1], pid, error);
    close(pipeEnds[1]);
    if (!started) {
        close(pipeEnds[0]);
        state_ = State::Bad;
        message_ = "Cannot check " + Names(changed_) + ": " + error;
        return;
    }
    // With nothing to read, read then returns at once instead of stalling the frame.
    fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    check_ = pid;
    output_ = pipeEnds[0];
}

void AssetWatch::FinishCheck(int status) {
    char buffer[4096];
    // Picks up what the child wrote between the last drain and its end.
    for (ssize_t n; (n = read(output_, buffer, sizeof buffer)) > 0;)
        checkOutput_.append(buffer, static_cast<std::size_t>(n));
    close(output_);
    output_ = -1;
    check_ = -1;
    // This verdict may predate the latest edit, so it is dropped and the folder checked again.
    if (again_) {
        again_ = false;
        StartCheck();
        return;
    }
    // A child ended by a signal counts as a failed check.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        state_ = State::Good;
        message_ = Names(changed_) + " changed and checked: F5 reloads the game with it";
    } else {
        state_ = State::Bad;
        message_ =
            Names(changed_) + " does not load, the game goes on with the old data: " + Reason(checkOutput_);
    }
}

}  // namespace app
