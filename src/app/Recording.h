#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/KeyValueStore.h"

// The file of a recorded run (`--record`, `--replay`): what the run started from and the input of
// every frame, with checksums of the island to tell a faithful replay from one that went another
// way. The layout is described in the README ("Recordings"); in short, after the header every
// record starts with a tag byte, frames whose input did not change are counted rather than
// written, and numbers are LEB128 varints (signed ones zigzagged).
namespace app::recording {

inline constexpr std::string_view kMagic = "ISLEREC\n";
// Version 2 added the settings screen's presses, the UI presses made between two frames (over
// the pause menu) and the sound sets coming in; version 1 files hold none of them and still read.
// Version 3 added the designer files' fingerprint and steps written as changes of the one before.
inline constexpr std::uint32_t kFormatVersion = 3;
inline constexpr std::uint32_t kOldestFormatVersion = 1;
// The frame step of a headless run, and of a window keeping pace at 60 frames a second.
inline constexpr double kDefaultStep = 1.0 / 60.0;
// The longest idle run one record may hold: over two years at 60 frames a second.
inline constexpr std::uint64_t kLongestIdleRun = 1ull << 32;

enum class Tag : std::uint8_t {
    Idle = 1,
    Frame = 2,
    Pause = 3,
    Name = 4,
    Check = 5,
    End = 6,
    ConsoleBattle = 7,
    BetweenFrames = 8
};

// What a run starts from, besides the designer files of assets/.
struct Header {
    std::string version;       // of the build that recorded
    std::uint32_t assets = 0;  // the designer files' fingerprint; 0 unknown (an older recording)
    std::uint64_t seed = 0;
    std::string scene;
    std::string deviceId;
    std::string utcStamp;   // the run's start, naming any damaged save copies it makes
    std::string arenaFile;  // a path, as given; empty for the assets' own
    std::vector<std::string> raise;
    // The store as the run found it, in key order; empty is a new game.
    std::vector<std::pair<std::string, platform::StoredValue>> store;
};

// A press of the UI by identity (the path of its object from a root), as the front end or the
// automatic player made it during the frame's input phase, or between two frames over the pause
// menu. The sound sets' coming in is heard the same way: it decides when a sound's first play
// starts (and draws from the game's random numbers), and in the window it comes seconds late.
struct UiAction {
    enum class Kind : std::uint8_t {
        Click = 0,
        Type = 1,
        Backspace = 2,
        EndEdit = 3,
        Toggle = 4,           // a switch flipped
        Slide = 5,            // a slider dragged to `fraction` of its bar
        OpenSettings = 6,     // the pause menu's "Settings" (no path)
        CloseSettings = 7,    // Escape over the settings screen (no path)
        SoundSetWaiting = 8,  // a sound set not ready yet: `path` is its key
        SoundSetIn = 9,       // the set is ready: its key
    };
    static constexpr std::uint8_t kLastKind = 9;
    Kind kind = Kind::Click;
    std::string path;
    std::string text;       // for Type
    float fraction = 0.0f;  // for Slide
    bool operator==(const UiAction&) const = default;
};

// The input a frame latched, and its step.
struct FrameInput {
    double step = kDefaultStep;
    bool held = false;
    bool down = false;
    glm::vec2 centre{0.0f};
    glm::vec2 pointer{0.0f};
    std::uint8_t keys = 0;  // bit 0 up, 1 down, 2 left, 3 right
    std::vector<UiAction> actions;
};
inline constexpr std::uint8_t kKeyUp = 1, kKeyDown = 2, kKeyLeft = 4, kKeyRight = 8;

// One checked part of the island: a handler's record, a stored key or the engine's own state.
struct PartChange {
    std::uint32_t part = 0;                                       // name id
    std::uint32_t hash = 0;                                       // 0: the part is gone
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fields;  // (name id, hash) changed or new
    std::vector<std::uint32_t> removedFields;
};
struct Checkpoint {
    std::uint64_t second = 0;
    std::vector<PartChange> parts;
};

// The fields of a part's text: leaf members of a JSON text by path ("list[2].stack"), a subtree
// below four steps counted as one field; a text that is not JSON is one field named "".
struct Field {
    std::string path;
    std::string_view value;
};
std::vector<Field> FieldsOf(std::string_view text);
std::uint32_t Hash(std::string_view bytes);

// A hash of the designer files: every file's path below `dir` and its bytes. Never 0.
std::uint32_t FingerprintOf(const std::filesystem::path& dir);

// A window's measured step, made exact and cheap to record: whole tenths of a millisecond, the
// frame period itself while the measured step is within a millisecond of it. `carry` keeps what was
// rounded away, so the game clock follows the wall clock.
double QuantizedStep(double measured, double period, double& carry);

// Writes a recording as the run goes; flushed at every checkpoint so a run that dies leaves a
// file that replays up to its last second.
class Writer {
public:
    // Null, with the reason, when the file cannot be made. The recording goes into PATH.partial
    // until Commit() puts it in place: a run that fails to start leaves PATH as it was.
    // `format`: an older version of the format, for tests that older files still read (what the
    // older version cannot hold, it must not be given).
    static std::unique_ptr<Writer> Create(const std::string& path, const Header& header, std::string& error,
                                          std::uint32_t format = kFormatVersion);
    // Once the run has started: PATH becomes this recording. False, with the reason, if it could not.
    bool Commit();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Pause(bool paused);
    void ConsoleBattle(std::uint64_t island);
    // A press made between two frames, before the next one.
    void BetweenFrames(const UiAction& action);
    void AddFrame(const FrameInput& frame);
    // The parts' texts at the end of a frame; writes what changed since the last checkpoint.
    void AddCheckpoint(std::uint64_t second, const std::vector<std::pair<std::string, std::string>>& parts);
    // Writes the end mark and puts the recording in place.
    void End(std::uint64_t frames);
    // False, with the reason, once a write failed.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::uint64_t bytes() const { return written_ + buffer_.size(); }

private:
    Writer() = default;
    std::uint32_t NameId(const std::string& name);
    void FlushIdle();
    void Flush();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string partial_;
    bool committed_ = false;
    std::uint32_t format_ = kFormatVersion;
    std::string buffer_;
    std::uint64_t written_ = 0;
    std::string error_;
    FrameInput last_;
    std::int64_t pointerUnits_[2] = {0, 0};
    std::uint64_t idle_ = 0;
    std::unordered_map<std::string, std::uint32_t> names_;
    struct PartState {
        std::uint32_t hash = 0;
        bool stored = false;  // a stored key, which can be deleted
        std::unordered_map<std::uint32_t, std::uint32_t> fields;
    };
    std::unordered_map<std::uint32_t, PartState> parts_;
};

// Reads a recording from its bytes, one record at a time. Every problem names the file, the byte
// offset, the record and the reason; nothing in the bytes can make it read out of bounds.
class Reader {
public:
    Reader(std::string file, std::string bytes) : file_(std::move(file)), bytes_(std::move(bytes)) {}

    bool ReadHeader(Header& header);
    enum class Event { Frame, Pause, ConsoleBattle, BetweenFrames, Check, End, Eof, Error };
    // The next frame, pause change or checkpoint; Eof at a file that stops without its end mark,
    // also inside a record (a cut file): then cut() says where and why.
    Event Next();
    // Where a cut file stops: empty for a file that stops between two records.
    const std::string& cut() const { return cutAt_; }
    std::size_t cutOffset() const { return cutOffset_; }

    const FrameInput& frame() const { return frame_; }
    // After a frame: the frames of its idle run still to come, taken at once (for a reader that
    // only counts them).
    std::uint64_t TakeIdle() { return std::exchange(idleLeft_, 0); }
    bool paused() const { return paused_; }
    std::uint64_t consoleIsland() const { return consoleIsland_; }
    // After BetweenFrames: the press made before the next frame.
    const UiAction& betweenFrames() const { return between_; }
    std::uint32_t version() const { return version_; }
    const Checkpoint& checkpoint() const { return checkpoint_; }
    std::uint64_t endFrames() const { return endFrames_; }
    const std::string& Name(std::uint32_t id) const { return names_[id]; }
    const std::string& error() const { return error_; }
    std::size_t offset() const { return at_; }

private:
    bool Fail(std::size_t at, std::string_view what, std::string_view reason);
    // A failure for want of bytes: at the file's end, a cut.
    bool Short(std::size_t at, std::string_view what, std::string_view reason);
    Event NextRecord();
    bool Byte(std::uint8_t& out, std::string_view what);
    bool Varint(std::uint64_t& out, std::string_view what);
    bool Signed(std::int64_t& out, std::string_view what);
    bool Text(std::string& out, std::string_view what);
    bool Raw(void* out, std::size_t size, std::string_view what);
    bool NameRef(std::uint32_t& out, std::string_view what);
    bool ReadFrame();
    bool ReadAction(UiAction& action);
    bool ReadCheck();

    std::string file_;
    std::string bytes_;
    std::size_t at_ = 0;
    std::string error_;
    bool short_ = false;
    std::string cutAt_;
    std::size_t cutOffset_ = 0;
    std::size_t recordStart_ = 0;
    FrameInput frame_;
    std::int64_t pointerUnits_[2] = {0, 0};
    std::uint64_t idleLeft_ = 0;
    bool paused_ = false;
    std::uint64_t consoleIsland_ = 0;
    UiAction between_;
    std::uint32_t version_ = kFormatVersion;
    Checkpoint checkpoint_;
    std::uint64_t endFrames_ = 0;
    std::vector<std::string> names_;
};

// Reads the whole file through: empty when it is sound, else the first problem. For the fuzz
// target and for a replay that checks its file before it plays it.
std::string Check(const std::string& file, const std::string& bytes);

}  // namespace app::recording
