#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Channel.h"
#include "platform/Json.h"

namespace platform {
class Engine;
}

namespace app {

// Watches a game from the side, for balancing: every unlock with its game time, name, key, slot
// and price; the gold count, the client level and the step reached every ten seconds; and, when
// asked, the stations standing on the island. It writes the lot as JSON, and as an SVG chart of
// the gold over time with a marker per unlock.
//
// An engine system: `engine.System<PlayReport>()` starts the watch. It keeps counting across
// scene loads, so a game that is left and entered again stays one report.
class PlayReport {
public:
    static constexpr double kSampleInterval = 10.0;

    struct Unlock {
        double seconds = 0.0;
        std::string name;
        std::string key;
        int slot = 0;
        int price = 0;
        // A station stood on the slot right after: false for keys whose station the game has not
        // got yet.
        bool stationBuilt = false;
    };
    struct Sample {
        double seconds = 0.0;
        int gold = 0;
        int clientLevel = 0;
        int level = 0;
    };
    struct Station {
        int slot = 0;
        std::string key;
        friend bool operator==(const Station&, const Station&) = default;
    };
    struct OpenPoint {
        int slot = 0;
        std::string name;
        int paid = 0;
        int price = 0;
        friend bool operator==(const OpenPoint&, const OpenPoint&) = default;
    };
    struct Summary {
        std::optional<double> firstUnlock;
        // The last unlock that built a station.
        std::optional<double> lastStationUnlock;
        // The longest wait between two unlocks, up to the last one that built a station.
        double longestGap = 0.0;
        std::string gapAfter;
        std::string gapBefore;
    };

    explicit PlayReport(platform::Engine& engine);
    PlayReport(const PlayReport&) = delete;
    PlayReport& operator=(const PlayReport&) = delete;

    const std::vector<Unlock>& unlocks() const { return unlocks_; }
    const std::vector<Sample>& samples() const { return samples_; }
    Summary Summarise() const;

    // What stands in the current scene, by slot.
    std::vector<Station> StandingStations() const;
    std::vector<OpenPoint> OpenPoints() const;

    // The whole report; the stations and open points are those standing now.
    platform::Json ToJson() const;
    std::string ToSvg() const;

    // Writes next to `file` first and then puts it in place, so a failed write leaves an older
    // report whole. False with the reason in `error`.
    static bool WriteFile(const std::filesystem::path& file, std::string_view text, std::string& error);

private:
    void Frame();
    void OnUnlock(int slot);

    platform::Engine& engine_;
    platform::Subscription unlockSubscription_;
    std::vector<Unlock> unlocks_;
    std::vector<Sample> samples_;
    double nextSample_ = 0.0;
};

}  // namespace app
