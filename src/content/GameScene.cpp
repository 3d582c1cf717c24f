/*
 * Builds the island game scene from a layout: ground and shore, slot and spawn points, the loose
 * gold, the bootstrap object with GameManager, and then the game's subsystems through their own
 * builders. The order of the builders matters, because later ones look up or hook into what
 * earlier ones made. GameManager gets its data from assets that must exist before the scene is
 * built, and a callback for the island's recovery. The layout is kept with the registered scene,
 * so each build starts from the same positions.
 */
#include "content/GameScene.h"

#include <string>

#include "content/BattleMap.h"
#include "content/BattleTriggerTemplate.h"
#include "content/Chapters.h"
#include "content/CombatFeedback.h"
#include "content/DataHandlers.h"
#include "content/Feedback.h"
#include "content/IslandRecovery.h"
#include "content/MatchScoreboard.h"
#include "content/PileSetup.h"
#include "content/PlayerTemplate.h"
#include "content/Progression.h"
#include "content/SoldierTemplates.h"
#include "content/StoreTemplates.h"
#include "content/TransferTemplates.h"
#include "content/UnlockPointTemplate.h"
#include "content/UpgradePanel.h"
#include "core/DataManager.h"
#include "core/DebugConsoleManager.h"
#include "core/GameManager.h"
#include "core/IslandInformation.h"
#include "core/IslandSlots.h"
#include "core/OnBoardingDataHandler.h"
#include "core/WalkableSurfaceController.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/NavGeometry.h"
#include "platform/UiElements.h"
#include "platform/WalkableSurface.h"
#include "stack/StackController.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Transform;

// Makes a holder with one child per position, named "Slot 0", "Slot 1" and so on, in the order of
// the list. Positions are relative to the holder, and an empty list gives a holder without
// children.
Transform& Points(Engine& engine, Transform& parent, const char* name, const char* childName,
                  const std::vector<glm::vec3>& positions) {
    GameObject& holder = engine.CreateObject(name, &parent);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        GameObject& point =
            engine.CreateObject(std::string(childName) + " " + std::to_string(i), &holder.transform());
        point.transform().SetLocalPosition(positions[i]);
    }
    return holder.transform();
}

void BuildGround(Engine& engine, GameObject& island, const IslandLayout& layout) {
    platform::Materials& materials = platform::Materials::In(engine.assets());
    // Materials live in the engine's assets and not in the scene, so a second build of the scene
    // finds the sand already there and must not add it again.
    if (!materials.Find("Sand")) materials.Add({"Sand", {0.93f, 0.84f, 0.62f, 1.0f}, {}});

    GameObject& ground = engine.CreateObject("Ground", &island.transform());
    // Half of the slab's thickness of 1, so that a box centred on its object has its top face at
    // height 0.
    ground.transform().SetLocalPosition({0, -0.5f, 0});
    auto& walkable = ground.AddComponent<platform::NavGeometry>();
    walkable.kind = platform::NavGeometry::Kind::Ground;
    // groundSize is two-dimensional: its y is the extent along the world's z axis.
    walkable.size = {layout.groundSize.x, 1.0f, layout.groundSize.y};
    auto& look = ground.AddComponent<platform::MeshRenderer>();
    look.shape = platform::PrimitiveShape::Box;
    // The visible slab takes the walkable size, so what looks like sand is what can be walked on.
    look.localScale = walkable.size;
    look.SetMaterial(materials.Find("Sand"));

    // The sea is not walkable: the player moves by physics and would run straight off the sand.
    // Thick walls just outside each edge, long enough to close the corners.
    GameObject& shore = engine.CreateObject("Shore", &island.transform());
    // For a 40 x 30 ground, half is {20, 15}. The north wall is then centred at z 17 and reaches
    // from 15 to 19, and its length of 48 runs 4 past the ground at both ends, where it overlaps
    // the side walls.
    const glm::vec2 half = layout.groundSize * 0.5f;
    constexpr float kThickness = 4.0f;
    const struct {
        const char* name;
        glm::vec3 position;
        glm::vec3 size;
    } walls[] = {
        {"Shore North",
         {0, 0, half.y + kThickness / 2},
         {layout.groundSize.x + 2 * kThickness, 2, kThickness}},
        {"Shore South",
         {0, 0, -half.y - kThickness / 2},
         {layout.groundSize.x + 2 * kThickness, 2, kThickness}},
        {"Shore East",
         {half.x + kThickness / 2, 0, 0},
         {kThickness, 2, layout.groundSize.y + 2 * kThickness}},
        {"Shore West",
         {-half.x - kThickness / 2, 0, 0},
         {kThickness, 2, layout.groundSize.y + 2 * kThickness}},
    };
    for (const auto& wall : walls) {
        GameObject& edge = engine.CreateObject(wall.name, &shore.transform());
        edge.transform().SetLocalPosition(wall.position);
        edge.AddComponent<platform::BoxCollider>().SetSize(wall.size);
    }
}

void BuildGame(Engine& engine, const IslandLayout& layout) {
    platform::Assets& assets = engine.assets();

    GameObject& island = engine.CreateObject("Island");
    BuildGround(engine, island, layout);
    Transform& slots = Points(engine, island.transform(), "Slots", "Slot", layout.slots);
    Transform& spawns =
        Points(engine, island.transform(), "CrewSpawnPoints", "CrewSpawnPoint", layout.crewSpawnPoints);

    // The pile is no child of the island and is placed in world coordinates.
    GameObject& pileObject = engine.CreateObject("GroundGoldStack");
    pileObject.transform().SetPosition(layout.groundPile.position);
    auto& groundStack = pileObject.AddComponent<StackController>();
    ConfigurePile(groundStack, layout.groundPile);
    BuildGroundPileHandOut(engine, groundStack);
    BuildTrashBin(engine, TransferSettingsOf(engine).trashBin.position);

    GameObject& bootstrap = engine.CreateObject("GameManager");
    // Added before GameManager, which is given a pointer to it; both share the bootstrap object.
    auto& information = bootstrap.AddComponent<IslandInformation>();
    information.slots = &slots;
    information.crewSpawnPoints = &spawns;
    auto& manager = bootstrap.AddComponent<GameManager>();
    manager.islandInformation = &information;
    // These are lookups of what was registered earlier. Nothing here creates the data manager, the
    // slots or the handler.
    manager.dataManager = assets.Find<DataManagement::DataManager>(kDataManagerAsset);
    manager.islandSlots = assets.Find<DataManagement::IslandSlots>(kIslandSlotsAsset);
    manager.onBoardingDataHandler =
        assets.Find<DataManagement::Handlers::OnBoardingDataHandler>("OnBoardingDataHandler");
    manager.groundStack = &groundStack;
    // Recovery is only handed over here and runs when the manager calls it. The lambda holds the
    // engine by reference, so the engine must outlive the manager.
    manager.afterRestore = [&engine] { RecoverIsland(engine); };
    // The variables are asked for with a start value of 0, and the manager holds pointers to the
    // shared ones, in the order of kCountingVariables.
    for (const char* name : kCountingVariables)
        manager.countingVariables.push_back(&assets.Var<int>(name, 0));

    BuildPlayerInGame(engine, layout.playerStart);
    BuildUpgradePanelInGame(engine);  // before the overlays: the death view hides its button
    BuildBattleOverlaysInGame(engine);
    // The army builder works on the bootstrap object, so that object has to exist by now.
    BuildArmyInGame(engine, bootstrap, layout);
    BuildDamageNumbers(engine);
    BuildBattleMapInGame(engine);  // after the battle manager, which gets it as its map
    BuildBattleInGame(engine);     // after the map, whose chapters it fills
    BuildUnlockPointsInGame(engine);
    BuildProgressionInGame(engine);
    BuildStoreBarriersInGame(engine, island.transform());
    BuildScoreboardInGame(engine);  // only in a scene a match loaded

    GameObject& surface = engine.CreateObject("WalkableSurface");
    surface.AddComponent<WalkableSurfaceController>().surface = &engine.System<platform::WalkableSurface>();

    // The console component sits on the parent of its canvas, so switching the overlay off leaves
    // the component itself active.
    GameObject& console = engine.CreateObject("DebugConsole");
    GameObject& overlay = engine.CreateObject("DebugOverlay", &console.transform());
    overlay.AddComponent<platform::Canvas>().sortOrder = 100;
    console.AddComponent<DebugConsoleManager>().canvas = &overlay;

    BuildFeedbackInGame(engine);  // last: it hears the player and the camera built above
}

}  // namespace

void RegisterGameScene(Engine& engine, IslandLayout layout) {
    // The layout is moved into the lambda, which owns it from then on. BuildGame gets it as const,
    // so one build cannot change what the next one starts from.
    engine.RegisterScene(kGameScene, [layout = std::move(layout)](Engine& e) { BuildGame(e, layout); });
}

}  // namespace content
