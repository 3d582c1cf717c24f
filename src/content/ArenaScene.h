#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Json.h"
#include "platform/Variable.h"

namespace DataManagement::Handlers {
class ArmyDataHandler;
}
namespace platform {
class Engine;
class GameObject;
class Text;
}  // namespace platform
class HealthController;
class TargetDetector;

namespace content {

// A field to watch two sides fight on, without the island or the battle flow around it: the
// same unit templates as the game, battle mode on, the battle-started channel raised once.
inline constexpr std::string_view kArenaScene = "Arena";
inline constexpr std::string_view kArenaFile = "arena.json";
// Where the checked setup the scene builds from is kept (an ArenaSetup).
inline constexpr std::string_view kArenaSetupAsset = "ArenaSetup";

// The ground is 70 × 50 metres; a group's place must leave its rows on it.
inline constexpr float kArenaHalfWidth = 25.0f;
inline constexpr float kArenaHalfDepth = 15.0f;
inline constexpr int kMostArenaUnits = 400;
// Groups stand in rows of this many across, this far apart, later rows farther from the middle.
inline constexpr int kArenaRowLength = 5;
inline constexpr float kArenaSpacing = 1.5f;
// The arena camera's view at its nearest, in metres either side of the middle across and along
// the field, and the room it leaves around the units it frames.
inline constexpr float kArenaViewHalfWidth = 12.0f;
inline constexpr float kArenaViewHalfDepth = 4.5f;
inline constexpr float kArenaFrameMargin = 2.0f;

struct ArenaGroup {
    std::string
        kind;  // player side: "Warrior", "Archer" or "Player" (the character); enemy: "Warrior", "Archer"
    int count = 1;
    glm::vec2 position{0.0f};  // x and z of the group's first row
};

struct ArenaSetup {
    std::vector<ArenaGroup> player;
    std::vector<ArenaGroup> enemy;
};

bool ReadArena(const platform::Json& json, std::string_view file, ArenaSetup& setup, ContentError& error);
// Reads and checks assets/arena.json as the scene's setup and registers the "Arena" scene.
bool RegisterArena(platform::Engine& engine, ContentError& error);
// Makes the file at `path` the setup the next load of the scene builds; false, keeping the old
// setup, when it cannot be read or is wrong.
bool UseArenaFile(platform::Engine& engine, const std::filesystem::path& path, ContentError& error);

// Watches the two sides of the running arena and tells when one of them has nobody left standing.
class ArenaReferee : public platform::Component {
public:
    struct Unit {
        std::string kind;
        bool playerSide = true;
        platform::Handle<HealthController> health;
        platform::Handle<TargetDetector> detector;
    };

    // With nobody standing in reach of an enemy this long, the fight is over without a winner:
    // groups placed farther apart than the units see never meet.
    static constexpr double kIdleSeconds = 10.0;

    std::vector<Unit> units;
    // The arena's own army list: the enemies' detectors find the player's soldiers through it.
    std::unique_ptr<DataManagement::Handlers::ArmyDataHandler> army;
    platform::Variable<bool>* battleMode = nullptr;
    platform::Channel<>* battleStarted = nullptr;
    // Shown, with Describe()'s lines, once the fight is decided; hidden until then.
    platform::GameObject* banner = nullptr;
    platform::Text* bannerText = nullptr;

    ArenaReferee();
    ~ArenaReferee() override;

    bool started() const { return started_; }
    bool decided() const { return decided_; }
    bool playerSideWon() const { return playerWon_; }
    // Decided with nobody left on either side.
    bool drawn() const { return drawn_; }
    // Decided by kIdleSeconds without a target for anyone, both sides still standing.
    bool stalled() const { return stalled_; }
    // Whether any unit has had a target since the start.
    bool engaged() const { return engaged_; }
    // Seconds from the battle start to the decision (or to now while undecided).
    double fightSeconds() const;
    int Alive(bool playerSide) const;
    // "arena: player side won in 23.4 s" (or "arena: draw in 16.5 s, both sides fell") and "survivors: player
    // side 3 of 5 (Warrior 3), enemy side 0 of 2".
    std::vector<std::string> Describe() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::Routine BeginBattle();
    void Decide();

    bool started_ = false;
    bool decided_ = false;
    bool playerWon_ = false;
    bool drawn_ = false;
    bool stalled_ = false;
    bool engaged_ = false;
    double startTime_ = 0.0;
    double lastEngaged_ = 0.0;
    double endTime_ = 0.0;
};

// The referee of the arena that is running, or null.
ArenaReferee* FindArenaReferee(platform::Engine& engine);

}  // namespace content
