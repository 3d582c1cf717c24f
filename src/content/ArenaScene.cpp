/*
 * Reads a two-sided fight from JSON, builds it as a scene and decides its outcome. RegisterArena
 * stores the standard setup and registers the scene builder; UseArenaFile replaces the stored
 * setup after the same ReadArena checks. BuildArena fetches that setup by name, so a replacement
 * has to be stored before the scene is built. It makes the ground, the units and the banner and
 * hands the units to ArenaReferee, which opens the battle one frame after its Start, polls both
 * sides in Update and, once decided, fills the banner from Describe.
 */
#include "content/ArenaScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "battle/BattleManager.h"
#include "battle/CombatReactors.h"
#include "battle/EnemyIslandController.h"
#include "battle/EnemySoldierController.h"
#include "battle/EnemyTargetDetector.h"
#include "battle/HealthController.h"
#include "battle/TargetDetector.h"
#include "characters/OwnerController.h"
#include "content/AssetReader.h"
#include "content/CombatFeedback.h"
#include "content/CombatParts.h"
#include "content/PlayerTemplate.h"
#include "content/TemplateParts.h"
#include "core/ArmyDataHandler.h"
#include "core/WalkableSurfaceController.h"
#include "platform/Cameras.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/NavGeometry.h"
#include "platform/Random.h"
#include "platform/UiElements.h"
#include "platform/VirtualCamera.h"
#include "platform/WalkableSurface.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Json;

// Appends the valid groups of one side to out and adds their heads to units, a total both sides
// share. A bad group is reported and skipped while the loop goes on to check the rest. True
// therefore means no more than that a non-empty array was there; the caller still has to ask
// read.Ok().
bool ReadGroups(AssetReader& read, const Json& json, const char* side, bool playerSide,
                std::vector<ArenaGroup>& out, int& units) {
    const Json* groups = read.Array(json, "", side);
    if (groups == nullptr) return false;
    if (groups->empty())
        return read.Fail(side, "needs at least one group: a side of nobody has lost already");
    bool player = false;
    for (std::size_t i = 0; i < groups->size(); ++i) {
        const std::string field = AssetReader::Index(side, i);
        const Json& group = (*groups)[i];
        // An object with wrong keys is not skipped here: its known fields are still checked.
        // Anything that is not an object has no fields to read and is passed over.
        if (!read.Exactly(group, field, {"kind", "count", "position"}) && !group.is_object()) continue;
        ArenaGroup result;
        // The braced list evaluates every reader before All is called, so a bad kind does not keep
        // count and position from being checked, as a chain of && would.
        const bool ok = read.All({read.NonEmptyText(group, field, "kind", result.kind),
                                  read.Integer(group, field, "count", 1, kMostArenaUnits, result.count),
                                  read.Vec(group, field, "position", result.position)});
        if (!ok) continue;
        const bool soldier = result.kind == "Warrior" || result.kind == "Archer";
        // A Player on the enemy side fails this test and falls to the branch below, whose message
        // then names the two soldier kinds alone.
        if (result.kind == "Player" && playerSide) {
            // The flag lasts across groups, so two groups of one Player are refused just like one
            // group of two.
            if (player || result.count != 1) {
                read.Fail(AssetReader::Join(field, "kind"),
                          "there is one player character, with a count of 1");
                continue;
            }
            player = true;
        } else if (!soldier) {
            read.Fail(
                AssetReader::Join(field, "kind"),
                std::string("must be ") + (playerSide ? "Warrior, Archer or Player" : "Warrior or Archer"));
            continue;
        }
        // Division rounded up: if a row held 10, 11 units would give (11 + 9) / 10 = 2 rows, and
        // the depth behind the first row would be one spacing.
        const int rows = (result.count + kArenaRowLength - 1) / kArenaRowLength;
        const float depth = static_cast<float>(rows - 1) * kArenaSpacing;
        // The position is flat: its y is the world's z. Depth is added to |x| because later rows
        // extend along x, and the absolute value makes the limit the same for whichever half the
        // group was put on.
        if (std::abs(result.position.x) + depth > kArenaHalfWidth ||
            std::abs(result.position.y) > kArenaHalfDepth) {
            read.Fail(
                AssetReader::Join(field, "position"),
                "must keep the group's rows on the ground: |x| + (rows - 1) × 1.5 up to 25, |z| up to 15");
            continue;
        }
        units += result.count;
        out.push_back(result);
    }
    return true;
}

// The ground box is 1 high and centred at -0.5, which puts its top at height 0, where PlaceInGroup
// stands the units. The extra 20 leaves a border of 10 beyond the permitted field on every side.
void BuildGround(Engine& engine) {
    GameObject& ground = engine.CreateObject("Ground");
    ground.transform().SetLocalPosition({0, -0.5f, 0});
    auto& walkable = ground.AddComponent<platform::NavGeometry>();
    walkable.kind = platform::NavGeometry::Kind::Ground;
    walkable.size = {2.0f * kArenaHalfWidth + 20.0f, 1.0f, 2.0f * kArenaHalfDepth + 20.0f};
    auto& look = ground.AddComponent<platform::MeshRenderer>();
    look.shape = platform::PrimitiveShape::Box;
    // The drawn box takes the walkable size, so what is seen and what can be walked on stay the
    // same.
    look.localScale = walkable.size;
    look.SetMaterial(Paint(engine, "ArenaGround", {0.56f, 0.7f, 0.38f, 1.0f}));
    // The middle line, so the two halves read from above.
    GameObject& line = engine.CreateObject("MiddleLine");
    line.transform().SetPosition({0.0f, 0.0f, 0.0f});
    auto& mark = line.AddComponent<platform::MeshRenderer>();
    mark.shape = platform::PrimitiveShape::Box;
    mark.localScale = {0.15f, 0.02f, 2.0f * kArenaHalfDepth};
    mark.SetMaterial(Paint(engine, "ArenaLine", {0.9f, 0.9f, 0.85f, 1.0f}));
    GameObject& surface = engine.CreateObject("WalkableSurface");
    surface.AddComponent<WalkableSurfaceController>().surface = &engine.System<platform::WalkableSurface>();
}

// Where unit `index` of a group stands: rows of kArenaRowLength across the field, later rows
// farther back from the middle.
glm::vec3 PlaceInGroup(const ArenaGroup& group, int index, float facing) {
    const int row = index / kArenaRowLength;
    const int column = index % kArenaRowLength;
    // The last row may be short, and it is centred by its own number of units rather than by a
    // full row.
    const int across = std::min(kArenaRowLength, group.count - row * kArenaRowLength);
    // Three units across stand at -1, 0 and 1 spacings from the group's z; two stand at -0.5 and
    // 0.5.
    const float z = group.position.y +
                    (static_cast<float>(column) - static_cast<float>(across - 1) * 0.5f) * kArenaSpacing;
    // Facing is 1 or -1. With 1 the third row stands two spacings towards -x, with -1 two spacings
    // towards +x, so later rows are behind the first.
    const float x = group.position.x - facing * static_cast<float>(row) * kArenaSpacing;
    return {x, 0.0f, z};
}

// The result over the field once the fight is decided.
void BuildBanner(Engine& engine, ArenaReferee& referee) {
    GameObject& banner = engine.CreateObject("ArenaResult");
    auto& canvas = banner.AddComponent<platform::Canvas>();
    canvas.sortOrder = 30;
    canvas.referenceSize = {1920.0f, 1080.0f};
    GameObject& panel = engine.CreateObject("ArenaResultPanel", &banner.transform());
    auto& rect = platform::UiRect::Of(panel);
    rect.size = {1500.0f, 220.0f};
    panel.AddComponent<platform::Image>().color = {0.0f, 0.0f, 0.0f, 0.55f};
    GameObject& label = engine.CreateObject("ArenaResultText", &panel.transform());
    platform::UiRect::Of(label).size = {1440.0f, 180.0f};
    auto& text = label.AddComponent<platform::Text>();
    text.fontSize = 48.0f;
    text.alignment = platform::TextAlign::Center;
    // Decide writes the text and activates the canvas through these pointers; until then the
    // banner stays hidden.
    referee.banner = &banner;
    referee.bannerText = &text;
    banner.SetActive(false);
}

// Builds the arena in a dependent order: the referee comes before the units because soldiers join
// its army, and the camera comes last because it frames the units the referee lists. Without a
// stored setup the scene stays empty.
void BuildArena(Engine& engine) {
    const ArenaSetup* setup = engine.assets().Find<ArenaSetup>(kArenaSetupAsset);
    if (setup == nullptr) return;
    platform::Assets& assets = engine.assets();
    BuildGround(engine);

    GameObject& managerObject = engine.CreateObject("BattleManager");
    auto& manager = managerObject.AddComponent<BattleManager>();
    GameObject& islandObject = engine.CreateObject("EnemyIsland");
    auto& island = islandObject.AddComponent<EnemyIslandController>();
    manager.EnemyIsland = &island;

    GameObject& refereeObject = engine.CreateObject("ArenaReferee");
    auto& referee = refereeObject.AddComponent<ArenaReferee>();
    referee.battleMode = &assets.Var<bool>(kBattleModeVariable, false);
    referee.battleStarted = &assets.Chan<>(kBattleStartedChannel);
    // The variable is shared by name, so it is put to false before any unit is made; BeginBattle
    // sets it to true once the units have had their frame.
    referee.battleMode->SetValue(false);

    // Units that strike on the same frame are served in the order they were made, and the one
    // served first may fell the other before its blow lands. Made side by side in setup order,
    // mirror fights would always go to the same side; a shuffle by the run's seed spreads that
    // luck evenly and keeps a fight the same for its seed.
    struct Place {
        const ArenaGroup* group;
        int index;
        bool playerSide;
    };
    // Places point into the stored setup, which must stay unchanged until the units have been
    // made.
    std::vector<Place> places;
    for (const bool playerSide : {true, false}) {
        for (const ArenaGroup& group : playerSide ? setup->player : setup->enemy) {
            for (int i = 0; i < group.count; ++i)
                places.push_back({&group, i, playerSide});
        }
    }
    std::vector<std::size_t> order(places.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A generator of its own, started from the run's seed, so the shuffle takes no draws from the
    // engine's generator.
    platform::Random shuffle(engine.random().seed());
    // Walks from the back and swaps each entry with one at or before it. For three units i is 3
    // and then 2; the first entry needs no step of its own.
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[static_cast<std::size_t>(shuffle.Below(i))]);

    // The player's side faces +x, the enemy's −x, whichever half they were put on.
    bool hasPlayer = false;
    // Filled by slot and not by order of making, which is what restores the setup order
    // afterwards. A slot whose unit could not be made keeps its empty entry.
    std::vector<ArenaReferee::Unit> made(places.size());
    for (const std::size_t slot : order) {
        const Place& place = places[slot];
        const ArenaGroup& group = *place.group;
        const glm::vec3 at = PlaceInGroup(group, place.index, place.playerSide ? 1.0f : -1.0f);
        const glm::vec3 facing(place.playerSide ? 1.0f : -1.0f, 0.0f, 0.0f);
        GameObject* unit = nullptr;
        if (!place.playerSide) {
            // Not under the island as on a battle's island: a parent puts all its children in
            // one place of the scene's order, ahead of every unit made after it.
            unit = engine.Instantiate(std::string(kEnemySoldierPrefix) + group.kind);
            if (unit == nullptr) continue;
            // Enemies get the referee's own army handler, the same list the player side's soldiers
            // are added to below.
            if (auto* detector = unit->GetComponent<EnemyTargetDetector>())
                detector->armyDataHandler = referee.army.get();
        } else if (group.kind == "Player") {
            unit = BuildPlayerInGame(engine, at);
            if (unit == nullptr) continue;
            manager.owner = unit->GetComponent<OwnerController>();
            hasPlayer = true;
        } else {
            unit = engine.Instantiate("Soldiers/" + group.kind);
            if (unit == nullptr) continue;
            auto data = std::make_shared<SoldierData>();
            // The list's size before the push is the new soldier's index. Failed units have
            // already been skipped, so the indices run 0, 1, 2 without gaps, in the order of
            // making.
            data->index = static_cast<int>(referee.army->container.list.size());
            data->type = group.kind;
            data->View = unit;
            referee.army->container.list.push_back(data);
        }
        unit->transform().SetPositionAndRotation(at, platform::LookRotation(facing));
        // The arena is past the battle trigger: the army has its armour on.
        if (auto* armor = unit->GetComponent<ArmorHandler>()) armor->ShowArmor(true);
        made[slot] = {group.kind, place.playerSide, unit->GetComponentInChildren<HealthController>(true),
                      unit->GetComponentInChildren<TargetDetector>(true)};
    }
    // The referee and the island list them in setup order, whatever the order they were made in.
    island.Enemies.clear();
    for (ArenaReferee::Unit& unit : made) {
        // Passes over empty slots and units without a health part, which could not be counted as
        // standing or fallen.
        if (!unit.health) continue;
        if (!unit.playerSide) {
            if (auto* enemy = unit.health->GetComponent<EnemySoldierController>())
                island.Enemies.push_back(enemy);
        }
        // The entry is moved away last, since the lookup for the island still needs its health
        // handle.
        referee.units.push_back(std::move(unit));
    }
    BuildBanner(engine, referee);
    BuildDamageNumbers(engine);

    if (hasPlayer) {
        // The player character's template brings the island's screens; the arena has no gold to
        // count and is no first start. Its control stays.
        for (const std::string_view name : {kGoldCounter, kIntroScreen}) {
            if (GameObject* screen = engine.Find(name)) screen->SetActive(false);
        }
    } else {
        // From the south over the middle of both sides, backed off until every unit is in view.
        glm::vec2 low{0.0f};
        glm::vec2 high{0.0f};
        bool first = true;
        for (const ArenaReferee::Unit& unit : referee.units) {
            const HealthController* health = unit.health.get();
            if (health == nullptr) continue;
            const glm::vec3 at = health->transform().position();
            const glm::vec2 flat{at.x, at.z};
            // The first unit sets both corners. Had they started from the origin, a fight off to
            // one side would be framed with empty ground. With no units at all both stay at 0 and
            // the view centres there.
            low = first ? flat : glm::min(low, flat);
            high = first ? flat : glm::max(high, flat);
            first = false;
        }
        const glm::vec2 middle = (low + high) * 0.5f;
        const glm::vec2 half = (high - low) * 0.5f + glm::vec2(kArenaFrameMargin);
        // The larger of the two ratios wins, so both directions fit, and 1 is the least, so a
        // small fight is not viewed from closer than the base distance. If the width needs a
        // factor of 2, the eye stands 22 up and 24 back.
        const float back = std::max({1.0f, half.x / kArenaViewHalfWidth, half.y / kArenaViewHalfDepth});
        GameObject& view = engine.CreateObject("ArenaCamera");
        const glm::vec3 centre{middle.x, 0.0f, middle.y};
        const glm::vec3 eye = centre + glm::vec3(0.0f, 11.0f, -12.0f) * back;
        view.transform().SetPosition(eye);
        // Aims one unit north of the centre. That unit does not grow with the distance, so a view
        // from farther off points closer to the centre itself.
        view.transform().SetRotation(platform::LookRotation(centre + glm::vec3(0.0f, 0.0f, 1.0f) - eye));
        view.AddComponent<platform::VirtualCamera>().fieldOfView = 45.0f;
        platform::Cameras& cameras = engine.System<platform::Cameras>();
        // An existing main camera object is kept; a new one is made for the view when there is
        // none.
        if (cameras.mainCameraObject() == nullptr)
            cameras.SetMainCameraObject(&engine.CreateObject(std::string(kMainCamera)));
    }
}

// Fills text on success; on failure it leaves text alone and sets why to a phrase that the caller
// reports along with the path.
bool ReadFileText(const std::filesystem::path& path, std::string& text, std::string& why) {
    // A folder opens as a stream of nothing, which would then read as broken JSON.
    std::error_code code;
    // This overload reports trouble through code instead of throwing. A path that cannot be
    // examined counts as no folder, and opening it below decides.
    if (std::filesystem::is_directory(path, code)) {
        why = "is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Tests the input and not the buffer: copying an empty file sets the buffer's fail state, yet
    // that is no read error, and the empty text goes on to the parser.
    if (in.bad()) {
        why = "cannot be read";
        return false;
    }
    text = buffer.str();
    return true;
}

}  // namespace

// Reads into a local result and assigns setup after every check has passed, so a failed read
// leaves the caller's setup as it was.
bool ReadArena(const Json& json, std::string_view file, ArenaSetup& setup, ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    if (!read.Exactly(json, "", {"player", "enemy"}) && !json.is_object()) return false;
    ArenaSetup result;
    int units = 0;
    read.All({ReadGroups(read, json, "player", true, result.player, units),
              ReadGroups(read, json, "enemy", false, result.enemy, units)});
    // Each group was checked against the limit by itself, so two full groups pass until they are
    // added up here. The sum is judged when nothing else failed, because skipped groups are
    // missing from it.
    if (read.Ok() && units > kMostArenaUnits)
        read.Fail("", "holds " + std::to_string(units) + " units; the arena takes " +
                          std::to_string(kMostArenaUnits));
    if (!read.Ok()) return false;
    setup = std::move(result);
    return true;
}

// Nothing is stored or registered until the file has been read and checked, so a registered arena
// scene has a setup to build from.
bool RegisterArena(Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kArenaFile, error);
    if (!json) return false;
    ArenaSetup setup;
    if (!ReadArena(*json, kArenaFile, setup, error)) return false;
    engine.assets().Object<ArenaSetup>(kArenaSetupAsset) = std::move(setup);
    engine.RegisterScene(std::string(kArenaScene), BuildArena);
    return true;
}

// Replaces the setup without registering the scene, which stays RegisterArena's part. Calling
// RegisterArena afterwards would put the standard setup back. On failure the stored setup remains
// and error names the given path.
bool UseArenaFile(Engine& engine, const std::filesystem::path& path, ContentError& error) {
    const std::string name = path.string();
    std::string text;
    std::string why;
    if (!ReadFileText(path, text, why)) {
        error = {name, "", why};
        return false;
    }
    const auto json = ParseAssetText(text, name, error);
    if (!json) return false;
    ArenaSetup setup;
    if (!ReadArena(*json, name, setup, error)) return false;
    engine.assets().Object<ArenaSetup>(kArenaSetupAsset) = std::move(setup);
    return true;
}

// --- The referee --------------------------------------------------------------------------------

ArenaReferee::ArenaReferee()
    : army(std::make_unique<DataManagement::Handlers::ArmyDataHandler>("ArenaArmy")) {}
// Defined here, where the army handler's full type is known: unique_ptr needs it to delete the
// army.
ArenaReferee::~ArenaReferee() = default;

void ArenaReferee::Start() {
    StartRoutine(BeginBattle());
}

platform::Routine ArenaReferee::BeginBattle() {
    // One frame for every unit to start and listen, as a battle on an island gives them.
    co_await platform::NextFrame();
    // Set before the channel is raised, so a listener that reads the flag during the event finds
    // the battle on.
    if (battleMode != nullptr) battleMode->SetValue(true);
    if (battleStarted != nullptr) battleStarted->Raise();
    startTime_ = engine().time().time;
    // Set last: Update waits for it, and by then the start time it measures from is in place.
    started_ = true;
}

// A unit whose object is gone has no health part left to read and counts as fallen, the same as
// one at 0.
int ArenaReferee::Alive(bool playerSide) const {
    int alive = 0;
    for (const Unit& unit : units) {
        const HealthController* health = unit.health.get();
        if (unit.playerSide == playerSide && health != nullptr && health->health.value() > 0) ++alive;
    }
    return alive;
}

void ArenaReferee::Update() {
    if (!started_ || decided_) return;
    const double now = engine().time().time;
    const int player = Alive(true);
    const int enemy = Alive(false);
    // While both sides stand, the fight can end through idleness alone. One unit of either side
    // with a target is enough to restart the wait.
    if (player > 0 && enemy > 0) {
        // The detectors run ahead of the referee: these are this frame's choices.
        for (const Unit& unit : units) {
            const TargetDetector* detector = unit.detector.get();
            if (detector != nullptr && detector->Target() != nullptr) {
                engaged_ = true;
                lastEngaged_ = now;
                break;
            }
        }
        // Until someone has engaged, the wait runs from the start of the battle. With a start at
        // 12 and the last engagement at 20, the wait at 26 is 6 seconds.
        if (now - std::max(lastEngaged_, startTime_) < kIdleSeconds) return;
        stalled_ = true;
    }
    // Both can fall on the same frame: an arrow in flight lands after its archer has gone.
    drawn_ = player == 0 && enemy == 0;
    // In a stalemate the player side still has units standing, so survivors alone do not make it
    // the winner.
    playerWon_ = !stalled_ && player > 0;
    // Stored before Decide, because the banner's text takes its duration from it.
    endTime_ = now;
    Decide();
}

void ArenaReferee::Decide() {
    // Set before Describe is called, which would otherwise report an undecided fight, and before
    // the early return, so the fight also ends without a banner.
    decided_ = true;
    if (banner == nullptr) return;
    if (bannerText != nullptr) {
        std::string text;
        for (const std::string& line : Describe())
            text += (text.empty() ? "" : "\n") + line;
        bannerText->text = text;
    }
    banner->SetActive(true);
}

double ArenaReferee::fightSeconds() const {
    if (!started_) return 0.0;
    // Grows with the game clock while the fight runs and stays fixed once it is decided.
    return (decided_ ? endTime_ : engine().time().time) - startTime_;
}

// Gives two lines, the outcome and the survivors, and can be called at any time. The order of the
// branches matters: a stalemate and a draw both leave playerWon_ false and would read as an enemy
// win if they were not tested first.
std::vector<std::string> ArenaReferee::Describe() const {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", fightSeconds());
    std::vector<std::string> lines;
    if (!decided_) {
        lines.push_back(std::string("arena: no winner after ") + seconds + " s of fighting");
    } else if (stalled_) {
        lines.push_back(std::string("arena: no winner in ") + seconds + " s, " +
                        (engaged_ ? "nobody in reach of an enemy for the last " +
                                        std::to_string(static_cast<int>(kIdleSeconds)) + " s"
                                  : std::string("the sides never met (too far apart to see each other)")));
    } else if (drawn_) {
        lines.push_back(std::string("arena: draw in ") + seconds + " s, both sides fell");
    } else {
        lines.push_back(std::string("arena: ") + (playerWon_ ? "player" : "enemy") + " side won in " +
                        seconds + " s");
    }
    std::string survivors = "survivors:";
    for (const bool playerSide : {true, false}) {
        int total = 0;
        std::map<std::string, int> byKind;
        for (const Unit& unit : units) {
            if (unit.playerSide != playerSide) continue;
            // The total includes the fallen, while byKind holds the living. Two archers and one
            // warrior left of five give "3 of 5 (Archer 2, Warrior 1)"; the map sorts the kinds by
            // name.
            ++total;
            const HealthController* health = unit.health.get();
            if (health != nullptr && health->health.value() > 0) ++byKind[unit.kind];
        }
        const int alive = Alive(playerSide);
        survivors += std::string(playerSide ? " player side " : ", enemy side ") + std::to_string(alive) +
                     " of " + std::to_string(total);
        // A side with nobody left gets no brackets, which would be empty.
        if (alive == 0) continue;
        std::string kinds;
        for (const auto& [kind, count] : byKind)
            kinds += (kinds.empty() ? "" : ", ") + kind + " " + std::to_string(count);
        survivors += " (" + kinds + ")";
    }
    lines.push_back(survivors);
    return lines;
}

void ArenaReferee::OnDestroy() {
    // The flag outlives the scene: nothing after the arena may think a battle is still on.
    if (battleMode != nullptr) battleMode->SetValue(false);
}

ArenaReferee* FindArenaReferee(Engine& engine) {
    return engine.FindObjectOfType<ArenaReferee>();
}

}  // namespace content
