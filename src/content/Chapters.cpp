/*
 * Turns the chapters file into islands that can be built and into a chapter list that runs on past
 * the designed ones. The JSON is checked while it is read into a ChapterBook, a template is
 * registered for each designed island, and the book goes into the assets, where the scene
 * functions find it; RegisterChapters therefore comes first. Later chapters are copies of the last
 * designed one with more health, damage and gold, registered when first asked for.
 * BuildBattleInGame gives the BattleManager a callback that extends the map's list.
 */
#include "content/Chapters.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "battle/Archer.h"
#include "battle/ArmyController.h"
#include "battle/BattleManager.h"
#include "battle/BattleMapController.h"
#include "battle/EnemyIslandController.h"
#include "battle/Warrior.h"
#include "characters/CharacterHealth.h"
#include "content/AssetReader.h"
#include "content/BattleTriggerTemplate.h"
#include "content/CombatParts.h"
#include "content/Feedback.h"
#include "content/PileSetup.h"
#include "content/PlayerTemplate.h"
#include "content/TemplateParts.h"
#include "core/ChapterDataHandler.h"
#include "core/GameManager.h"
#include "core/PlayerDataHandler.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/NavGeometry.h"
#include "platform/SphereCollider.h"
#include "stack/FreeStackController.h"
#include "stack/StackController.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Json;

// The circle just touches the sides of the pile's 5 by 5 ground, so the corners, about 3.5 from
// the centre, lie outside it.
constexpr float kTreasureZoneRadius = 2.5f;
// The highest factor per extra chapter that ReadChapters accepts.
constexpr float kMostScale = 10.0f;
// Beyond this a generated enemy's health or damage stops growing: the numbers stay numbers.
constexpr float kLargestStat = 1.0e6f;

// Where unit `index` of a group stands: rows across the island, later rows farther north.
glm::vec3 PlaceInGroup(const EnemyGroup& group, int index) {
    // Expects index below group.count. Each row is centred on its own number of units, so a short
    // last row stays in the middle: with rows of four and six units, the second row holds two,
    // half a spacing left and right of the group's x. The group's position.y is used as z.
    const int row = index / kEnemyRowLength;
    const int column = index % kEnemyRowLength;
    const int across = std::min(kEnemyRowLength, group.count - row * kEnemyRowLength);
    const float x = group.position.x +
                    (static_cast<float>(column) - static_cast<float>(across - 1) * 0.5f) * kEnemySpacing;
    return {x, 0.0f, group.position.y + static_cast<float>(row) * kEnemySpacing};
}

// The cap is applied before the cast, because converting a float too large for int is undefined;
// an infinite product also ends at the cap. Halves round away from zero (10 * 1.25 = 12.5 gives
// 13), and small values may not move at all (1 * 1.25 gives 1).
int Scaled(int value, float scale) {
    return static_cast<int>(std::min(kLargestStat, std::round(static_cast<float>(value) * scale)));
}

void BuildGround(Engine& engine, GameObject& root) {
    // The box is 1 high and centred at y -0.5, which puts its top at y 0, where the units and the
    // player stand.
    GameObject& ground = Child(root, "Ground", {0.0f, -0.5f, 0.0f});
    auto& walkable = ground.AddComponent<platform::NavGeometry>();
    walkable.kind = platform::NavGeometry::Kind::Ground;
    // The walkable volume and the visible box share one size, so units can walk exactly where
    // there is sand to see.
    walkable.size = {kEnemyIslandSize, 1.0f, kEnemyIslandSize};
    auto& look = ground.AddComponent<platform::MeshRenderer>();
    look.shape = platform::PrimitiveShape::Box;
    look.localScale = walkable.size;
    // Darker, greyer sand than home: a hostile shore.
    look.SetMaterial(Paint(engine, "EnemyIsland/Sand", {0.72f, 0.64f, 0.5f, 1.0f}));

    // The player moves by physics: walls just off the sand keep it out of the sea.
    constexpr float kThickness = 4.0f;
    // Each wall's centre lies half a thickness outside the edge, so its inner face is flush with
    // the sand. The extra two thicknesses in length make the walls overlap at the corners, where
    // the player could otherwise slip out.
    const float half = kEnemyIslandSize * 0.5f;
    const struct {
        const char* name;
        glm::vec3 position;
        glm::vec3 size;
    } walls[] = {
        {"Shore North", {0, 0, half + kThickness / 2}, {kEnemyIslandSize + 2 * kThickness, 2, kThickness}},
        {"Shore South", {0, 0, -half - kThickness / 2}, {kEnemyIslandSize + 2 * kThickness, 2, kThickness}},
        {"Shore East", {half + kThickness / 2, 0, 0}, {kThickness, 2, kEnemyIslandSize + 2 * kThickness}},
        {"Shore West", {-half - kThickness / 2, 0, 0}, {kThickness, 2, kEnemyIslandSize + 2 * kThickness}},
    };
    for (const auto& wall : walls) {
        GameObject& edge = Child(root, wall.name, wall.position);
        edge.AddComponent<platform::BoxCollider>().SetSize(wall.size);
    }
}

void BuildTreasure(Engine& engine, GameObject& root, EnemyIslandController& island) {
    GameObject& pile = Child(root, "Treasure", kEnemyIslandTreasure);
    auto& stack = pile.AddComponent<StackController>();
    PileLayout layout;
    // The same limit caps goldCount in the file and in the generated chapters, so an island's gold
    // fits its pile.
    layout.itemLimit = kMostTreasure;
    layout.moveDuration = 0.4f;
    layout.arcHeight = 1.5f;
    layout.space = {0.55f, 0.12f, 0.55f};
    layout.groundSize = {5.0f, 5.0f};
    ConfigurePile(stack, layout);
    auto& zone = pile.AddComponent<platform::SphereCollider>();
    // The player has to be able to walk in over the coins, so the zone reports contact and does
    // not block.
    zone.isTrigger = true;
    zone.SetRadius(kTreasureZoneRadius);
    pile.AddComponent<FreeStackController>().stack = &stack;
    island.treasureStack = &stack;
    island.treasureCollider = &zone;
    (void)engine;
}

// Builds one island under root. Positions are local to the root, so the island can be placed
// anywhere as a whole.
void BuildIsland(GameObject& root, const IslandMakeup& makeup) {
    Engine& engine = root.engine();
    auto& island = root.AddComponent<EnemyIslandController>();
    // The lambda holds the channel and not the island, so it stays valid as long as the assets do.
    platform::Channel<>* const sunk = &engine.assets().Chan<>(kSinkChannel);
    island.onDefeated.Add([sunk] { sunk->Raise(); });
    BuildGround(engine, root);
    const glm::quat north = platform::LookRotation(glm::vec3(0, 0, 1));
    GameObject& stand = Child(root, "PlayerStandPosition", kEnemyIslandPlayerStand);
    stand.transform().SetLocalRotation(north);
    island.playerStandPosition = &stand.transform();
    GameObject& army = Child(root, "ArmyStandPosition", kEnemyIslandArmyStand);
    island.armyStandPosition = &army.transform();
    BuildTreasure(engine, root, island);

    GameObject& enemies = Child(root, "Enemies", glm::vec3(0.0f));
    const glm::quat south = platform::LookRotation(glm::vec3(0, 0, -1));
    for (const EnemyGroup& group : makeup.enemies) {
        for (int i = 0; i < group.count; ++i) {
            GameObject* unit =
                engine.Instantiate(std::string(kEnemySoldierPrefix) + group.kind, &enemies.transform());
            // A soldier that cannot be made is left out and the others keep their places, since a
            // place depends only on the index.
            if (unit == nullptr) continue;
            unit->transform().SetLocalPosition(PlaceInGroup(group, i));
            unit->transform().SetLocalRotation(south);
            // An exact 1 leaves the soldier's own numbers untouched, without rounding or the cap.
            if (makeup.healthScale != 1.0f) {
                if (auto* health = unit->GetComponent<CharacterHealth>()) {
                    const int full = Scaled(health->baseHealth.value(), makeup.healthScale);
                    health->baseHealth.SetValue(full);
                    // Both values are set: with only the base raised, the enemy would start the
                    // battle already hurt.
                    health->health.SetValue(full);
                }
            }
            if (makeup.damageScale != 1.0f) {
                // A unit is either a Warrior or an Archer, so each kind is looked for and a
                // missing component is passed over.
                if (auto* warrior = unit->GetComponent<Warrior>())
                    warrior->damage = Scaled(warrior->damage.value(), makeup.damageScale);
                if (auto* archer = unit->GetComponent<Archer>())
                    archer->damage = Scaled(archer->damage.value(), makeup.damageScale);
            }
        }
    }
}

// Returns false only when the list is missing or empty. A bad group is reported through the reader
// and skipped, so true does not mean that all groups were accepted; total counts the accepted
// ones.
bool ReadEnemies(AssetReader& read, const Json& island, const std::string& field, IslandMakeup& out,
                 int& total) {
    const Json* groups = read.Array(island, field, "enemies");
    if (groups == nullptr) return false;
    const std::string name = AssetReader::Join(field, "enemies");
    if (groups->empty()) return read.Fail(name, "needs at least one group: an island of nobody is no battle");
    // Keeps enemies one unit in from the edge, clear of the shore walls.
    const float half = kEnemyIslandSize * 0.5f - 1.0f;
    for (std::size_t i = 0; i < groups->size(); ++i) {
        const std::string at = AssetReader::Index(name, i);
        const Json& group = (*groups)[i];
        // Only a value that is no object is given up here. An object with wrong keys has been
        // reported, but its fields are still read so that their errors are found too.
        if (!read.Exactly(group, at, {"kind", "count", "position"}) && !group.is_object()) continue;
        EnemyGroup result;
        // The braced list evaluates each read in order before All looks at the results, so one bad
        // field does not keep the next from being checked, as && would.
        if (!read.All({read.NonEmptyText(group, at, "kind", result.kind),
                       read.Integer(group, at, "count", 1, kMostEnemiesOnAnIsland, result.count),
                       read.Vec(group, at, "position", result.position)}))
            continue;
        // The kind completes the template name that BuildIsland instantiates, so another word
        // would lead to a missing soldier.
        if (result.kind != "Warrior" && result.kind != "Archer") {
            read.Fail(AssetReader::Join(at, "kind"), "must be Warrior or Archer");
            continue;
        }
        // Division rounded up: with rows of five, seven units need (7 + 4) / 5 = 2 rows.
        const int rows = (result.count + kEnemyRowLength - 1) / kEnemyRowLength;
        const float across =
            static_cast<float>(std::min(result.count, kEnemyRowLength) - 1) * 0.5f * kEnemySpacing;
        const float depth = static_cast<float>(rows - 1) * kEnemySpacing;
        // The outer corner of the last row. If rows held five at a spacing of 2, seven units at
        // (3, 4) would give across 4, depth 2 and a corner at (7, 6), about 17.5 from a landing at
        // (0, -10). The corner counts even where a short last row leaves it empty, so the test
        // errs on the strict side.
        const glm::vec2 farthest{std::abs(result.position.x) + across, result.position.y + depth};
        const glm::vec2 landing{kEnemyIslandPlayerStand.x, kEnemyIslandPlayerStand.z};
        if (farthest.x > half || result.position.y < 0.0f || farthest.y > half ||
            glm::length(farthest - landing) > kFarthestEnemy) {
            read.Fail(AssetReader::Join(at, "position"),
                      "must keep the group's rows on the island north of z 0 and within " +
                          AssetReader::Format(kFarthestEnemy) +
                          " of the player's landing at (0, -10): farther enemies never join the fight");
            continue;
        }
        total += result.count;
        out.enemies.push_back(result);
    }
    return true;
}

}  // namespace

// Leaves book untouched unless everything passes. Most errors skip just the chapter or island they
// belong to and reading goes on; the verdict comes from read.Ok() at the end.
bool ReadChapters(const Json& json, std::string_view file, ChapterBook& book, ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    if (!read.Exactly(json, "", {"islandSpawnPoint", "scalePerExtraChapter", "chapters"}) &&
        !json.is_object())
        return false;
    ChapterBook result;
    read.Vec(json, "", "islandSpawnPoint", result.islandSpawnPoint);
    if (read.Between(json, "", "scalePerExtraChapter", 1.0f, kMostScale, result.scalePerExtraChapter)) {
        // Between takes its bounds in; a factor of exactly 1 would never raise the danger.
        if (result.scalePerExtraChapter <= 1.0f)
            read.Fail("scalePerExtraChapter", "must be above 1: every extra chapter is harder");
    }
    const Json* chapters = read.Array(json, "", "chapters");
    // Declared outside the loops, so a path has to be unique in the whole file and not just in its
    // chapter: it becomes a template name.
    std::set<std::string> paths;
    if (chapters != nullptr) {
        if (chapters->empty()) read.Fail("chapters", "needs at least one chapter");
        for (std::size_t c = 0; c < chapters->size(); ++c) {
            const std::string chapterField = AssetReader::Index("chapters", c);
            const Json& chapter = (*chapters)[c];
            if (!read.Exactly(chapter, chapterField, {"islands"}) && !chapter.is_object()) continue;
            const Json* islands = read.Array(chapter, chapterField, "islands");
            if (islands == nullptr) continue;
            const std::string islandsField = AssetReader::Join(chapterField, "islands");
            // After success each chapter holds exactly EnemyCount islands, so position i in a
            // chapter matches place i on the map.
            if (static_cast<int>(islands->size()) !=
                DataManagement::Handlers::ChapterDataHandler::EnemyCount) {
                read.Fail(islandsField,
                          "must hold exactly " +
                              std::to_string(DataManagement::Handlers::ChapterDataHandler::EnemyCount) +
                              " islands, one per place on the map");
                continue;
            }
            std::vector<DesignedIsland> designed;
            for (std::size_t i = 0; i < islands->size(); ++i) {
                const std::string field = AssetReader::Index(islandsField, i);
                const Json& island = (*islands)[i];
                if (!read.Exactly(island, field, {"enemyCount", "goldCount", "path", "enemies"}) &&
                    !island.is_object())
                    continue;
                DesignedIsland result;
                int total = 0;
                if (!read.All(
                        {read.Integer(island, field, "enemyCount", 1, kMostEnemiesOnAnIsland,
                                      result.info.enemyCount),
                         read.Integer(island, field, "goldCount", 0, kMostTreasure, result.info.goldCount),
                         read.NonEmptyText(island, field, "path", result.info.path),
                         ReadEnemies(read, island, field, result.makeup, total)}))
                    continue;
                // Single groups were already held to this limit; here it is their sum. Two groups
                // can each be allowed and together be too many.
                if (total > kMostEnemiesOnAnIsland) {
                    read.Fail(AssetReader::Join(field, "enemies"),
                              "holds " + std::to_string(total) + " enemies; an island takes " +
                                  std::to_string(kMostEnemiesOnAnIsland));
                    continue;
                }
                // With an error among the groups the total lacks the skipped ones, and a
                // comparison would report a second, misleading error.
                if (!read.Reported(AssetReader::Join(field, "enemies")) && total != result.info.enemyCount) {
                    read.Fail(AssetReader::Join(field, "enemyCount"),
                              "is " + std::to_string(result.info.enemyCount) + " but the enemies number " +
                                  std::to_string(total) + ": the map must show the danger that is there");
                    continue;
                }
                // rfind with position 0 tests for a prefix. ChapterOf reuses a template that
                // already has the name it wants, so a designed island named this way would appear
                // in place of the generated one.
                if (result.info.path.rfind(kGeneratedIslandPrefix, 0) == 0) {
                    read.Fail(AssetReader::Join(field, "path"),
                              "must not start with " + std::string(kGeneratedIslandPrefix) +
                                  ": the generated chapters' islands are named so");
                    continue;
                }
                // insert reports false for a path already present. This check is last, so an
                // island rejected above does not claim its path.
                if (!paths.insert(result.info.path).second) {
                    read.Fail(AssetReader::Join(field, "path"),
                              "names the island " + result.info.path + " a second time");
                    continue;
                }
                designed.push_back(std::move(result));
            }
            result.chapters.push_back(std::move(designed));
        }
    }
    if (!read.Ok()) return false;
    // Moved only now, so a caller never receives half a book.
    book = std::move(result);
    return true;
}

void RegisterIslandTemplate(Engine& engine, const std::string& path, const IslandMakeup& makeup) {
    // The makeup is captured by value, because the island may be built long after the caller's
    // copy is gone.
    engine.templates().Register(path, [makeup](GameObject& root) { BuildIsland(root, makeup); });
}

// Reads the file and leaves the rest to the other overload, which takes JSON from any source along
// with the name to use in errors.
bool RegisterChapters(Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kChaptersFile, error);
    if (!json) return false;
    return RegisterChapters(engine, *json, kChaptersFile, error);
}

// Returns false at the first problem. Islands registered before it stay registered, so a second
// call with the same paths fails on names already taken.
bool RegisterChapters(Engine& engine, const Json& content, std::string_view file, ContentError& error) {
    ChapterBook book;
    if (!ReadChapters(content, file, book, error)) return false;
    platform::Templates& templates = engine.templates();
    std::vector<ChapterInfo> infos;
    for (std::size_t c = 0; c < book.chapters.size(); ++c) {
        ChapterInfo chapter;
        for (std::size_t i = 0; i < book.chapters[c].size(); ++i) {
            const DesignedIsland& island = book.chapters[c][i];
            // Another template of that name would be built instead of the island, or the island
            // would replace it.
            if (templates.Has(island.info.path)) {
                error = {
                    std::string(file),
                    AssetReader::Join(AssetReader::Index(
                                          AssetReader::Join(AssetReader::Index("chapters", c), "islands"), i),
                                      "path"),
                    "names the template " + island.info.path + ", which is no island of this file"};
                return false;
            }
            RegisterIslandTemplate(engine, island.info.path, island.makeup);
            chapter.islands.push_back(island.info);
        }
        infos.push_back(std::move(chapter));
    }
    // Checked before the book is stored, so the scene functions never find a book whose paths were
    // refused.
    if (!ValidatePaths(engine, infos, file, error)) return false;
    // infos holds copies of the island data, so the book can be moved away here.
    engine.assets().Object<ChapterBook>(kChapterBookAsset) = std::move(book);
    // The result is not used; the call is there so that the channel exists by name from now on.
    engine.assets().Chan<>(kVictoryChannel);
    return true;
}

// Chapters count from 1. A number below 1 or an empty book gives a chapter without islands. Asking
// for a generated chapter may also register its templates.
ChapterInfo ChapterOf(Engine& engine, const ChapterBook& book, int number) {
    ChapterInfo chapter;
    if (number < 1 || book.chapters.empty()) return chapter;
    const int designed = static_cast<int>(book.chapters.size());
    if (number <= designed) {
        for (const DesignedIsland& island : book.chapters[static_cast<std::size_t>(number - 1)])
            chapter.islands.push_back(island.info);
        return chapter;
    }
    // With three designed chapters and a factor of 1.25, chapter 5 is two past the end: the scale
    // is 1.25 squared, 1.5625, and 40 gold become 62.5, rounded to 63. The number of enemies stays
    // that of the last designed chapter.
    const float scale = std::pow(book.scalePerExtraChapter, static_cast<float>(number - designed));
    const auto& last = book.chapters.back();
    for (std::size_t i = 0; i < last.size(); ++i) {
        IslandInfo info = last[i].info;
        info.goldCount = std::min(kMostTreasure, Scaled(info.goldCount, scale));
        // The name depends only on chapter and place (5/1 after the prefix for the first island of
        // chapter 5), so asking again yields the same path and the test below finds the template
        // already there.
        info.path =
            std::string(kGeneratedIslandPrefix) + std::to_string(number) + "/" + std::to_string(i + 1);
        if (!engine.templates().Has(info.path)) {
            // A copy, so the scales multiply the designed values and do not build up in the book
            // from one chapter to the next.
            IslandMakeup makeup = last[i].makeup;
            makeup.healthScale *= scale;
            makeup.damageScale *= scale;
            RegisterIslandTemplate(engine, info.path, makeup);
        }
        chapter.islands.push_back(std::move(info));
    }
    return chapter;
}

// Extends the list up to number and never shortens it, so repeated calls are harmless. Entry n
// holds chapter n + 1, which is why the current size plus one is the next chapter to add.
void FillChapters(Engine& engine, BattleMapController& map, int number) {
    const ChapterBook* book = engine.assets().Find<ChapterBook>(kChapterBookAsset);
    if (book == nullptr) return;
    number = std::min(number, kMostChapters);
    while (static_cast<int>(map.chapterInfos.size()) < number)
        map.chapterInfos.push_back(ChapterOf(engine, *book, static_cast<int>(map.chapterInfos.size()) + 1));
}

// Stops at the first path that no template answers to and names its chapter and island in the
// error.
bool ValidatePaths(Engine& engine, const std::vector<ChapterInfo>& chapters, std::string_view file,
                   ContentError& error) {
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t i = 0; i < chapters[c].islands.size(); ++i) {
            const std::string& path = chapters[c].islands[i].path;
            if (engine.templates().Load(path) == nullptr) {
                error = {
                    std::string(file),
                    AssetReader::Join(AssetReader::Index(
                                          AssetReader::Join(AssetReader::Index("chapters", c), "islands"), i),
                                      "path"),
                    "names no island template: " + path};
                return false;
            }
        }
    }
    return true;
}

// homeGround is the home island's full size along x and z. Without a book there is nothing to
// place and the check passes.
bool CheckEnemyIslandOffShore(Engine& engine, const glm::vec2& homeGround, ContentError& error) {
    const ChapterBook* book = engine.assets().Find<ChapterBook>(kChapterBookAsset);
    if (book == nullptr) return true;
    // A channel of sea between the two shores, wide enough that neither island's walls touch.
    constexpr float kSea = 10.0f;
    // Half of each island plus the sea. If home were 60 by 40 and the enemy island 40 wide, the
    // reach would be 30 + 20 + 10 = 60 in x and 20 + 20 + 10 = 50 in z.
    const glm::vec2 reach = homeGround * 0.5f + glm::vec2(kEnemyIslandSize * 0.5f + kSea);
    const glm::vec3 at = book->islandSpawnPoint;
    // Clearing one axis is enough: two squares apart in x cannot touch, whatever their z.
    if (std::abs(at.x) >= reach.x || std::abs(at.z) >= reach.y) return true;
    error = {std::string(kChaptersFile), "islandSpawnPoint",
             "puts the enemy island on or next to the home island: x must be beyond ±" +
                 AssetReader::Format(reach.x) + " or z beyond ±" + AssetReader::Format(reach.y)};
    return false;
}

// Needs the stored book and a BattleManager already in the scene; if either is absent it changes
// nothing. The army controller is looked up as well, so it should be built before this runs.
void BuildBattleInGame(Engine& engine) {
    platform::Assets& assets = engine.assets();
    const ChapterBook* book = assets.Find<ChapterBook>(kChapterBookAsset);
    BattleManager* battle = engine.FindObjectOfType<BattleManager>();
    if (book == nullptr || battle == nullptr) return;

    GameObject& spawn = engine.CreateObject(std::string(kEnemyIslandSpawnPoint));
    spawn.transform().SetPosition(book->islandSpawnPoint);
    // The map overlay brings its own controller; a scene without the overlay still needs the
    // chapters' list.
    if (battle->battleMapController == nullptr)
        battle->battleMapController = &engine.CreateObject("BattleMap").AddComponent<BattleMapController>();
    BattleMapController& map = *battle->battleMapController;
    // The counter stops where the save's limit does: the last chapter is played again.
    map.lastChapter = kMostChapters;

    battle->enemyIslandSpawnPoint = &spawn.transform();
    battle->armyController = engine.FindObjectOfType<ArmyController>();
    battle->chapterDataHandler =
        assets.Find<DataManagement::Handlers::ChapterDataHandler>("ChapterDataHandler");
    battle->playerDataHandler = assets.Find<DataManagement::Handlers::PlayerDataHandler>("PlayerDataHandler");
    battle->isBattleMode = &assets.Var<bool>(kBattleModeVariable, false);
    // The battle's overlays and the station use the same channel names, which is how they learn of
    // its start and end without a pointer to the manager.
    battle->battleStartedEvent = &assets.Chan<>(kBattleStartedChannel);
    battle->battleEndedEvent = &assets.Chan<>(kBattleEndedChannel);
    battle->victoryEvent = &assets.Chan<>(kVictoryChannel);
    battle->defeatEvent = &assets.Chan<>(kDefeatChannel);
    // Every designed chapter is on the map's list from the start; generated ones join as the
    // player gets near them.
    const int designed = static_cast<int>(book->chapters.size());
    // The list grows when this is called. With three designed chapters, a call for 1 fills in all
    // three and a later call for 5 adds 4 and 5. The engine and the map are captured by reference
    // and have to outlive the manager's use of it.
    battle->ensureChapter = [&engine, &map, designed](int number) {
        FillChapters(engine, map, std::max(number, designed));
    };
}

}  // namespace content
