#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Recording.h"

namespace platform {
class Button;
class Engine;
class GameObject;
class Slider;
class TextInput;
class Toggle;
struct Services;
}  // namespace platform

namespace content {
class SettingsScreen;
}

namespace app {

struct RunOptions;

// The front ends' presses of the UI. They go through here so that a running recording hears of
// them, by the path of the object pressed.
// Presses made while no frame runs (over the pause menu, which stops the game) are replayed
// between the same two frames, not in the next frame's input phase.
namespace ui_actions {
bool Click(platform::Button& button);
void Type(platform::TextInput& input, const std::string& text);
void Backspace(platform::TextInput& input);
void EndEdit(platform::TextInput& input);
bool Flip(platform::Toggle& toggle);
bool Slide(platform::Slider& slider, float fraction);
// The pause menu's "Settings": always between two frames.
void OpenSettings(platform::Engine& engine);
void CloseSettings(content::SettingsScreen& screen);
// While one lives, the presses above are made between two frames.
class BetweenFrames {
public:
    BetweenFrames();
    ~BetweenFrames();
    BetweenFrames(const BetweenFrames&) = delete;
    BetweenFrames& operator=(const BetweenFrames&) = delete;
};
// The window's sound sets: held back before the first frame, and each coming in during a frame's
// input phase. A headless run has them all at once and says nothing.
void SoundSetWaiting(const std::string& key);
void SoundSetIn(const std::string& key);
}  // namespace ui_actions

// "3:Canvas/0:Panel/2:PlayButton": each step the object's index among its siblings (a root's
// among the roots) and its name, with '/' and '%' in it written %2F and %25.
std::string PathOf(const platform::GameObject& object);
platform::GameObject* FindByPath(platform::Engine& engine, std::string_view path);

// The checked parts of the island at the end of a frame, by name: each data handler's record
// while the island is loaded, every stored key as "store:KEY", and "engine" (the scene, the
// frame, the objects but the playing sounds, the player's place).
std::vector<std::pair<std::string, std::string>> IslandParts(platform::Engine& engine);

// What a run starts from, read from its services before the engine exists.
recording::Header CaptureHeader(const platform::Services& services, const RunOptions& options);

// Records the run: the engine's latched input and step after every frame, the UI presses made
// during it, the pause changes between frames, and the checked parts every second of game time.
// One at a time: while it lives, Active() finds it.
class Recorder {
public:
    static std::unique_ptr<Recorder> Start(const std::string& path, const recording::Header& header,
                                           std::string& error);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    static Recorder* Active();

    void Action(recording::UiAction action, bool betweenFrames);
    void Pause(bool paused);
    // The debug console's battle shortcut, taken between two frames.
    void ConsoleBattle(std::size_t island) { writer_->ConsoleBattle(island); }
    void AfterFrame(platform::Engine& engine);
    // The run has started: the recording takes the place of the file named. Until then (and for
    // a start that fails) that file stays as it was. False, with the reason, if it could not.
    bool Started(std::string& error);
    bool started() const { return started_; }
    // Writes the end mark. False, with the reason, when the file could not be written.
    bool Finish(std::string& error);

    std::uint64_t frames() const { return frames_; }
    std::uint64_t bytes() const { return writer_->bytes(); }

private:
    Recorder() = default;

    std::unique_ptr<recording::Writer> writer_;
    std::vector<recording::UiAction> actions_;
    std::uint8_t keys_ = 0;
    bool paused_ = false;
    std::uint64_t frames_ = 0;
    std::uint64_t nextSecond_ = 1;
    bool finished_ = false;
    bool started_ = false;
};

// The exit code of a replay that went another way than the recorded run.
inline constexpr int kReplayDivergedExitCode = 4;
// The exit code of a replay stopped before the end of its file.
inline constexpr int kReplayStoppedExitCode = 5;

struct ReplayResult {
    int code = 0;  // 0 the same run, 1 an unreadable file, kReplayDivergedExitCode
    std::uint64_t frames = 0;
    std::uint64_t checks = 0;
    // Where it went another way: the frame (counted from 1), the part and its first field.
    std::uint64_t divergedAt = 0;
    std::string part;
    std::string field;
    double simulatedSeconds = 0.0;
    double wallSeconds = 0.0;
};

// A recording played back: the services and options of the recorded start, then before every
// frame its input and step, after it the checks. The headless replay and the window share it.
class ReplaySession {
public:
    ReplaySession();
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Reads and checks the whole file: false, with the reason on `err`, when it cannot be used.
    bool Open(const std::string& file, std::ostream& err);
    const recording::Header& header() const { return header_; }
    // The recorded start: seed, device, the store's contents (in memory, whatever it was).
    platform::Services MakeServices(int& failedFlushes) const;
    RunOptions runOptions() const;
    // Plays each frame's UI presses in the input phase, where the front ends make them.
    void Attach(platform::Engine& engine);

    // Feeds the next frame's input and returns its step; none once the recording is over or the
    // run went another way.
    std::optional<double> BeforeFrame(platform::Engine& engine);
    // The checks that follow the frame; false (said on the error stream) when it went another way.
    bool AfterFrame(platform::Engine& engine);
    // "replay: N frames, all K checks as recorded", for a replay that went the recorded way; for
    // one stopped before the file's end (the window closed, Quit, a signal), where it stopped,
    // and kReplayStoppedExitCode unless a signal's code says it.
    void Summarise(std::ostream& out);

    ReplayResult result;

private:
    struct RecordedPart {
        std::uint32_t hash = 0;
        std::map<std::string, std::uint32_t> fields;
    };
    bool ReadOn(platform::Engine& engine);
    bool Compare(platform::Engine& engine);
    void RunActions(platform::Engine& engine);
    void RunAction(platform::Engine& engine, const recording::UiAction& action);
    // After a divergence: what differs from the recorded run's build and designer files.
    void SaySuspects();

    std::string file_;
    std::ostream* err_ = nullptr;
    std::unique_ptr<recording::Reader> reader_;
    recording::Header header_;
    std::map<std::string, RecordedPart> recorded_;
    std::vector<recording::UiAction> due_;
    std::string problem_;
    bool pending_ = false;
    bool over_ = false;
    bool ended_ = false;
    std::uint64_t lastSecond_ = 0;
    std::vector<std::string> suspects_;
};

// A recording larger than this is refused unread: an hour of play is under a megabyte.
inline constexpr std::uintmax_t kLargestRecording = 512ull << 20;

// Plays a recording back headless, as fast as the machine allows, and stops at the first check
// that differs. `prepared` runs once the content is registered and the first scene is loaded
// (tests change a rule there).
ReplayResult Replay(const std::string& file, std::ostream& out, std::ostream& err,
                    const std::function<void(platform::Engine&)>& prepared = {});

}  // namespace app
