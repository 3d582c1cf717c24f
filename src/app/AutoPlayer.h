#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Handle.h"

namespace platform {
class Button;
class Component;
class Engine;
class GameObject;
}  // namespace platform
namespace ResourceSource {
class ResourceSourceController;
}
class OwnerController;
class EnemyInfoHandler;

namespace app {

// Plays the Game scene headless the way a person would. Each frame it looks at what is on the
// screen: the order panels above the stores, the unlock pads and the gold they still miss, the
// resource fields and how much each node still holds, the coin piles, its own bag and gold
// count, the hiring station's price tags, the weapon generator's piles and its upgrade pad, and
// the rows of the upgrade panel. It picks one thing to do, and steers the stick along a way over
// the walkable surface toward it. The stick (Hold and Release of the input service) and the
// screen's buttons, pressed where the window would draw them, are all it touches.
//
// Around the island it goes through the screens of the match frame like a person: it accepts the
// terms, keeps its generated name, looks at the results and the leaderboard after each match for
// a few seconds and starts the next match from the lobby, tapping the buttons by what is on top.
//
// An engine system: `engine.System<AutoPlayer>()` starts it, and it plays every game scene
// loaded from then on until the engine goes.
class AutoPlayer {
public:
    enum class Task : std::uint8_t {
        Idle,          // nothing worth walking for
        CollectLoose,  // a loose coin pile on the ground
        PayPad,        // an unlock pad it can pay
        Deliver,       // a store whose client wants what the bag holds
        CollectPile,   // coins on a store's payment pile
        Harvest,       // a spot among resource nodes whose items are wanted
        Trash,         // a full bag nobody wants anything of
        Hire,          // the hiring station, with gold for the front candidate
        Feed,          // the weapon generator, with ingredients for its recipe
        CollectBoxes,  // weapon boxes on the generator's output pile that clients want
        LevelUp,       // the generator's upgrade pad
        Recruit,       // a soldier generator whose recruit waits, with gold for it
        Battle,        // the battle trigger, then its battle button and the easiest open island
        Fight,         // beside the army on the enemy island
        Treasure,      // the beaten island's treasure pile
    };
    static constexpr std::size_t kTaskCount = 15;
    static std::string_view TaskName(Task task);

    explicit AutoPlayer(platform::Engine& engine);
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    Task task() const { return goal_.task; }
    // Game seconds spent on each task, for judging the pacing.
    const std::array<double, kTaskCount>& secondsByTask() const { return secondsByTask_; }
    // Times it found itself blocked and stepped aside.
    int sidesteps() const { return sidesteps_; }
    // Screen buttons it pressed.
    int clicks() const { return clicks_; }

    // Soldiers it waits for before sailing to an island of `enemyCount` enemies: one more than
    // the island has, or one more than it last lost with there, never beyond the army's places.
    static int SoldiersNeeded(int enemyCount, int lostWith, int armyPlaces);

private:
    // Item types and how many of each; a handful at most.
    class Tally {
    public:
        void Clear() { counts_.clear(); }
        void Add(std::string_view type, int count);
        int Of(std::string_view type) const;
        const std::vector<std::pair<std::string, int>>& entries() const { return counts_; }

    private:
        std::vector<std::pair<std::string, int>> counts_;
    };

    struct StoreSight {
        platform::Handle<platform::GameObject> object;
        glm::vec3 zoneCentre{0.0f};
        glm::vec2 zoneHalf{0.0f};  // half the zone's size on the ground, in the store's axes
        bool hasClient = false;
        Tally wants;
        int pileCoins = 0;
    };
    struct PadSight {
        platform::Handle<platform::GameObject> object;
        glm::vec3 centre{0.0f};
        glm::vec2 half{0.0f};
        int need = 0;
    };
    struct PileSight {
        platform::Handle<platform::GameObject> object;
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        int coins = 0;
    };
    // A trigger zone on the ground: a station's, its pad's or its pickup's.
    struct ZoneSight {
        platform::Handle<platform::GameObject> object;
        glm::vec3 centre{0.0f};
        glm::vec2 half{0.0f};
    };
    struct HireSight {
        ZoneSight zone;
        int price = 0;  // still to pay for the front candidate; 0 while none stands there
    };
    struct RecruitSight {
        ZoneSight zone;
        int price = 0;  // still to pay for the waiting recruit; 0 while none waits or the army is full
    };
    struct GeneratorSight {
        ZoneSight zone;
        Tally room;     // places left on the input piles, by item type
        int boxes = 0;  // landed on the output pile
        bool outputFull = false;
        ZoneSight output;  // standing here the boxes go into the bag
        bool hasPad = false;
        ZoneSight pad;
        int padNeed = 0;  // gold still to pay for the next level
    };
    struct NodeSight {
        glm::vec3 position{0.0f};
        float reach = 0.0f;  // standing closer than this, the harvest loop hits the node
        std::string type;
        int level = 0;
    };
    // A place to stand among a field's nodes, and the nodes it reaches.
    struct Spot {
        glm::vec3 position{0.0f};
        std::vector<int> nodes;  // indices into nodes_
    };
    struct FieldSpots {
        platform::Handle<ResourceSource::ResourceSourceController> field;
        int firstNode = 0;
        std::vector<Spot> spots;
    };
    struct Goal {
        Task task = Task::Idle;
        glm::vec3 target{0.0f};
        float arriveRadius = 0.5f;
        platform::Handle<platform::GameObject> object;
        int spot = -1;  // for Harvest: index into the spots of fieldSpots_[field]
        int field = -1;
    };

    void Frame();
    // The login, lobby, results and leaderboard screens: the topmost button that moves on, pressed
    // once it has been in sight for a while.
    void UseFrameScreens();
    void Forget();
    void Look(OwnerController& player);
    void LookAtFields();
    void Decide();
    Goal Choose() const;
    bool ChooseHarvest(Goal& goal) const;
    double HarvestValue(const Spot& spot, bool topUp) const;
    bool StillWorthHarvesting(const Goal& goal) const;
    int Matched(const StoreSight& store) const;
    int Fits(const GeneratorSight& generator) const;
    // What the crew, the generator and the upgrades may spend: what is left over beyond `reserve`
    // times the open pad's price, and beyond the front candidate's price when `afterCrew`.
    bool CanSpend(int price, double reserve, bool afterCrew) const;
    void LookAtProduction();
    void LookAtBattle();
    // On the enemy island: beside the army, away from the nearest enemy when hurt, over the
    // treasure once the island is beaten.
    void SteerInBattle();
    // The trigger's battle button, then the easiest open island on the map.
    void UseBattleMap();
    // Straight at the point: the enemy island has no way of the home island's surface.
    void SteerStraight(const glm::vec3& target, float arriveRadius);
    bool ZoneOf(const platform::Component& station, ZoneSight& zone) const;
    // The upgrade panel: opens it, buys the row worth buying, closes it again.
    void UseUpgradePanel();
    // Presses a button the way the window does: the touch lands on the middle of the button as
    // drawn on a 1280 x 720 window, only the topmost element there takes it, and the click reaches
    // the UI model in the next frame's input phase. False when the button is not what a touch
    // there would hit.
    bool Press(platform::Button& button);
    void RunPendingClick();
    // Items in the bag that no client orders now.
    int Clutter() const;
    void Steer();
    void Plan();
    void GatherBlocks();
    void WalkAroundBlocks();
    void Hold(glm::vec2 stick);
    void Release();

    // A point of the rectangle (centre, half sizes shrunk by `margin`) nearest to the player.
    glm::vec3 NearestInside(const glm::vec3& centre, glm::vec2 half, float margin) const;
    float DistanceTo(const glm::vec3& point) const;

    platform::Engine& engine_;
    platform::Handle<OwnerController> player_;

    // What it saw at the last look.
    glm::vec3 position_{0.0f};
    int gold_ = 0;
    int coinsComing_ = 0;
    Tally bag_;
    int bagFree_ = 0;
    Tally demand_;  // every client's open amounts together
    std::vector<StoreSight> stores_;
    std::vector<PadSight> pads_;
    std::vector<PileSight> piles_;
    glm::vec3 trashBin_{0.0f};
    bool hasTrashBin_ = false;
    std::vector<NodeSight> nodes_;
    std::vector<FieldSpots> fieldSpots_;
    std::vector<HireSight> hires_;
    std::vector<RecruitSight> recruits_;
    int soldiers_ = 0;  // in the army
    std::vector<GeneratorSight> generators_;
    int smallestPadNeed_ = 0;  // of the open pads; 0 when none is open
    // The clients' order tables at this client level ask for weapon boxes.
    bool boxesOrdered_ = false;
    int boxesAround_ = 0;  // on the output piles and in the bag

    // The battle trigger and the map, as the battle manager and the map's islands show them.
    struct BattleSight {
        bool hasTrigger = false;
        ZoneSight trigger;
        platform::Handle<platform::Button> battleButton;
        bool mapOpen = false;
        // The open island of the current chapter with the fewest enemies, and what it takes.
        platform::Handle<EnemyInfoHandler> easiest;
        int soldiersNeeded = 0;
        bool chosen = false;  // an island is chosen, or its battle runs
    };
    BattleSight battle_;
    int armyPlaces_ = 0;
    // The soldiers it lost with, by island template: it comes back with more.
    std::vector<std::pair<std::string, int>> lostWith_;
    // The battle it is in: the island's template, and whether the island fell.
    std::string fightingAt_;
    bool fightWon_ = false;
    int fightSoldiers_ = 0;

    Goal goal_;
    // When the store it delivers to was last seen with a client: the next one follows at once.
    double lastClientSeen_ = 0.0;
    double nextDecision_ = 0.0;

    // Solid things on the ground, as boxes square to the axes.
    struct Block {
        glm::vec2 low{0.0f};
        glm::vec2 high{0.0f};
        // How far the way keeps off it (solid things: the character's radius and a little); a
        // way starting within that margin ignores it.
        float clearance = 0.55f;
        // A zone that takes gold: the surface's corners are moved out of it too.
        bool paying = false;
    };
    std::vector<Block> blocks_;
    // The way to the goal.
    std::vector<glm::vec3> path_;
    std::size_t corner_ = 0;
    glm::vec3 plannedFor_{0.0f};
    double plannedAt_ = -1e9;
    bool holding_ = false;
    // Blocked-by-something detection: where it stood when the window began.
    glm::vec3 windowStart_{0.0f};
    double windowStartTime_ = 0.0;
    double sidestepUntil_ = -1.0;
    glm::vec2 sidestep_{0.0f};
    int sidesteps_ = 0;

    platform::Handle<platform::Button> pendingClick_;
    double nextPanelLook_ = 0.0;
    int clicks_ = 0;

    double lastFrameTime_ = 0.0;
    std::array<double, kTaskCount> secondsByTask_{};

    // The frame's screens: the button in sight at the last look, and since when.
    platform::Handle<platform::Button> screenButton_;
    double screenButtonSince_ = 0.0;
    double nextScreenLook_ = 0.0;
};

}  // namespace app
