#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Channel.h"
#include "platform/Handle.h"
#include "platform/Json.h"

namespace platform {
class Engine;
}
namespace Production {
class SoldierGenerator;
}
class Match;

namespace app {

// Watches a game from the side, for balancing: every unlock with its game time, name, key, slot
// and price; the gold count, the client level and the step reached every ten seconds; and, when
// asked, the stations standing on the island. Beside that it follows the crew and the crafting:
// the bots hired, the weapon boxes crafted, each weapon generator's level and the upgrades
// bought, read off the saved records and the shared upgrade steps, so it needs nothing of the
// stations themselves. It writes the lot as JSON, and as an SVG chart of the gold over time with
// a marker per unlock (and, once any of the crew and crafting has happened, a second chart of it).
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
    // One generator's level, by the slot it stands on.
    struct GeneratorLevel {
        int slot = 0;
        int level = 0;
        friend bool operator==(const GeneratorLevel&, const GeneratorLevel&) = default;
    };
    struct Upgrade {
        std::string name;  // the shared variable holding the upgrade's step
        int index = 0;
        friend bool operator==(const Upgrade&, const Upgrade&) = default;
    };
    struct ProductionSample {
        double seconds = 0.0;
        int hires = 0;
        // Soldiers in the army (recruited and still alive).
        int soldiers = 0;
        int boxesCrafted = 0;
        std::vector<GeneratorLevel> generatorLevels;  // by slot
        std::vector<Upgrade> upgrades;                // in the order of upgradeVariables
    };
    // A moment worth a marker: a bot hired, a generator levelled up, an upgrade bought, a
    // soldier recruited, a battle fought (noted at its end), a chapter completed.
    struct ProductionEvent {
        enum class Kind { Hire, GeneratorLevel, Upgrade, Recruit, Battle, Chapter };
        double seconds = 0.0;
        Kind kind = Kind::Hire;
        // The upgrade's name, the generator's slot, the soldier's type, the battle's island as
        // "chapter-place" (both from 1) or the chapter's number.
        std::string what;
        // The bot count, the level, the upgrade step reached, the recruit's price, the treasure
        // a battle brought home or the chapter's number.
        int value = 0;
        // A battle's own: "won", "lost", or "left" when the scene ended during it; its game
        // seconds from the island's arrival to the way home; the soldiers it cost.
        std::string result;
        double duration = 0.0;
        int losses = 0;
    };
    static std::string_view KindName(ProductionEvent::Kind kind);

    // One match against a generated opponent: when it began and ended (game seconds), the two
    // scores, the result from the user's side ("won", "lost", "draw"; "playing" while it runs,
    // "left" when the game scene ended without the match ending), and the profile's cups and
    // level once the lobby has granted the result.
    struct MatchPlayed {
        double seconds = 0.0;
        double endSeconds = 0.0;
        std::string opponent;
        int score = 0;
        int opponentScore = 0;
        std::string result = "playing";
        int cups = 0;
        int level = 0;
    };
    const std::vector<MatchPlayed>& matches() const { return matches_; }

    // The shared int variables, one per row of the upgrade panel, whose steps count as upgrades
    // bought; the game's own by default. Names the game does not have are skipped.
    static std::vector<std::string> GameUpgradeVariables();
    std::vector<std::string> upgradeVariables = GameUpgradeVariables();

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
    const std::vector<ProductionSample>& productionSamples() const { return productionSamples_; }
    const std::vector<ProductionEvent>& productionEvents() const { return productionEvents_; }
    // The same figures as they stand now.
    ProductionSample Production() const;
    int boxesCrafted() const { return boxesCrafted_; }
    Summary Summarise() const;

    // What stands in the current scene, by slot.
    std::vector<Station> StandingStations() const;
    std::vector<OpenPoint> OpenPoints() const;

    // The whole report; the stations and open points are those standing now.
    platform::Json ToJson() const;
    std::string ToSvg() const;

    // The run ends here: a battle still on is noted as left. Call before writing the report.
    void Finish();

    // Writes next to `file` first and then puts it in place, so a failed write leaves an older
    // report whole. False with the reason in `error`.
    static bool WriteFile(const std::filesystem::path& file, std::string_view text, std::string& error);

private:
    void Frame();
    void OnUnlock(int slot);
    // Counts the boxes that came onto the generators' output piles since the last frame, and
    // notes hires, level-ups and upgrades as they happen.
    void WatchProduction(double now);
    // Notes each battle at its end and each chapter completed.
    void WatchBattles(double now);
    // Notes the open battle as ended now with `result`, with `soldiers` in the army.
    void EndBattle(double now, std::string result, int soldiers);
    // Follows the match being played, and the cups and level it brings.
    void WatchMatches(double now);
    // Notes every soldier a soldier generator in the scene makes from now on, with its price.
    void WatchRecruits();
    void DrawProduction(std::string& svg, double top, double left, double plotWidth, double plotHeight,
                        double endTime, double timeStep) const;

    platform::Engine& engine_;
    platform::Subscription unlockSubscription_;
    platform::Subscription chapterSubscription_;
    std::vector<Unlock> unlocks_;
    std::vector<Sample> samples_;
    double nextSample_ = 0.0;

    // What each generator's output pile held at the last frame. The records are held, so that
    // an item taken away and a new one made in one frame can never share an address; a record
    // not seen before (a new generator, or the island read back from its save) is only looked
    // at, not counted.
    struct OutputPile {
        std::shared_ptr<const void> record;
        int slot = 0;
        int level = 0;
        std::vector<std::shared_ptr<const void>> items;
    };
    std::vector<OutputPile> outputPiles_;
    std::vector<std::shared_ptr<const void>> scratchItems_;
    int boxesCrafted_ = 0;
    int lastHires_ = -1;
    std::vector<int> lastUpgrades_;
    std::vector<ProductionSample> productionSamples_;
    std::vector<ProductionEvent> productionEvents_;
    // The battle being fought: since when, where, with how many soldiers, and whether its island
    // has fallen.
    struct Battle {
        double start = 0.0;
        std::string island;
        int soldiers = 0;
        int treasure = 0;
        bool won = false;
    };
    std::optional<Battle> battle_;
    // Chapters completed since the last frame, noted after the battle that completed them.
    std::vector<int> chaptersCompleted_;
    std::vector<MatchPlayed> matches_;
    // The last of matches_ is still being played or waits for its reward.
    bool matchOpen_ = false;
    platform::Handle<Match> watchedMatch_;
    // The soldier generators already told to note their recruits.
    std::vector<platform::Handle<Production::SoldierGenerator>> recruitStations_;
};

}  // namespace app
