#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundParent.h"
#include "platform/Handle.h"

namespace platform {
class Engine;
}

class SoundController;
struct SoundItem;

// What the sound facade keeps for the app's run. It is an engine system, so it lives exactly as
// long as the engine whose objects it points at, and a new engine starts with none of it.
class SoundState {
public:
    explicit SoundState(platform::Engine& engine) : engine_(engine) {}

    // An effect whose set took longer than this to arrive (the desktop still making its clips)
    // is dropped: heard that late it belongs to nothing on screen, and every one asked for
    // meanwhile would sound at once. Music waits as long as it takes.
    static constexpr double kStaleEffectSeconds = 0.5;

    // A play whose set is still loading; dropped when its key is killed, stopped or faded to 0
    // first, and started at the level last set for its key meanwhile.
    struct PendingPlay {
        std::string key;
        bool music = false;
        double requestedAt = 0.0;  // real clock
        bool cancelled = false;
        bool delivered = false;
        // A volume level asked for while it was loading (0 < level): the play starts at it.
        float volumeLevel = 1.0f;
        float fadeSpeed = 1.0f;
        bool hasVolumeLevel = false;
    };

    // Every instance started and not yet finished, in start order.
    std::vector<platform::Handle<SoundController>> _activeSounds;
    platform::Handle<SoundParent> _soundParent;
    LastPlayedIndex _lastPlayedIndex;
    // Resource path → loaded set. Sets are shared asset objects of the same engine.
    std::map<std::string, const SoundItem*, std::less<>> _cachedItems;
    std::vector<std::weak_ptr<PendingPlay>> pendingPlays;

    // Where the one-line reports also go (the debug console's list), or null.
    std::vector<std::string>* messages = nullptr;

    // The holder, made on first use and kept across scene changes.
    SoundParent& Parent();
    // One line on stderr and in `messages`, the first time only for each key.
    void ReportOnce(std::string_view key, std::string_view line);
    // The one report of a key without a set, whoever finds it first (the check at load, or the
    // key's first play).
    void ReportMissingSet(std::string_view key);

private:
    platform::Engine& engine_;
    std::set<std::string, std::less<>> reported_;
};
