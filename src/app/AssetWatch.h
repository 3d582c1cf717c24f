#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace app {

// Watches the designer files while the game runs in a window, so a designer sees at once what an
// edit does. Every kPollSeconds of real time it looks at the files of the assets folder; when
// one changed, it checks the whole content as the game's start-up would, in a process of its own
// (`isleforge assets check`, started without a shell) so the running game never waits for it nor
// shares its state. A good check offers a reload (F5) of the scene from the current save with the
// new data; a bad one says the file, the field and the reason, and the game goes on with the
// data it has.
class AssetWatch {
public:
    static constexpr double kPollSeconds = 0.5;

    enum class State {
        Unchanged,  // nothing changed since the start or the last reload
        Checking,
        Good,  // changed and checked: a reload takes the new data
        Bad,   // changed, and the content does not load: `message` says why
    };

    AssetWatch(std::filesystem::path assets, std::filesystem::path program);
    ~AssetWatch();
    AssetWatch(const AssetWatch&) = delete;
    AssetWatch& operator=(const AssetWatch&) = delete;

    // Once a frame, with the real time in seconds.
    void Poll(double realSeconds);

    State state() const { return state_; }
    // What to show: the files that changed and what the check said; after a reload, for a few
    // seconds, what it took in. Empty when there is nothing to say.
    const std::string& message() const { return message_; }

    // Blocks until a running check has ended and its answer is in (tests; a frame never waits).
    void WaitForCheck();
    // Looks at the files now, whatever the time, and waits for the check of what changed: a
    // reload asked for right after a save must not take a file nobody has checked.
    void CheckNow();

    // The game has been loaded again with the files as they are: what changed is now in.
    void Reloaded(double realSeconds);
    static constexpr double kReloadedNoticeSeconds = 4.0;

    // The files of the folder with their times and sizes, by path relative to it.
    using Listing = std::map<std::string, std::pair<std::filesystem::file_time_type, std::uintmax_t>>;
    static Listing List(const std::filesystem::path& assets);
    // The names of the files that are new, gone or changed from `before` to `after`.
    static std::vector<std::string> Changed(const Listing& before, const Listing& after);

private:
    void StartCheck();
    void FinishCheck(int status);

    std::filesystem::path assets_;
    std::filesystem::path program_;
    Listing listing_;
    std::vector<std::string> changed_;  // since the start or the last reload
    double nextPoll_ = 0.0;
    State state_ = State::Unchanged;
    std::string message_;
    double messageUntil_ = 0.0;  // of the notice after a reload
    bool again_ = false;         // a file changed while the check ran
    pid_t check_ = -1;
    int output_ = -1;  // the read end of the check's output
    std::string checkOutput_;
};

}  // namespace app
