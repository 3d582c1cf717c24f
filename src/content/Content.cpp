/*
 * Builds the game's content from the designer files: templates, shared assets and scenes all reach
 * the engine through Register. It runs one fixed chain of steps, and a step that reports failure
 * ends the chain with its reason in `error`, so later steps can rely on what earlier ones left in
 * the engine. The match settings are read, checked in a local copy and only then published as a
 * shared asset. The island layout comes near the end, because it is checked against the registered
 * stores and enemy islands before the game scene takes it over.
 */
#include "content/Content.h"

#include "audio/SoundManager.h"
#include "content/ArenaScene.h"
#include "content/AssetReader.h"
#include "content/AudioSettingsStore.h"
#include "content/BattleMap.h"
#include "content/BattleTriggerTemplate.h"
#include "content/Chapters.h"
#include "content/CombatFeedback.h"
#include "content/CombatParts.h"
#include "content/CrewTemplates.h"
#include "content/DataHandlers.h"
#include "content/Frame.h"
#include "content/FrameScreens.h"
#include "content/GameScene.h"
#include "content/GeneratorTemplates.h"
#include "content/HiringTemplates.h"
#include "content/IslandLayout.h"
#include "content/ItemTemplates.h"
#include "content/LeaderboardScreen.h"
#include "content/MatchScoreboard.h"
#include "content/PhysicsSettings.h"
#include "content/PlayerTemplate.h"
#include "content/Progression.h"
#include "content/ResourceTemplates.h"
#include "content/SettingsScreen.h"
#include "content/SoldierGeneratorTemplates.h"
#include "content/SoldierTemplates.h"
#include "content/Sounds.h"
#include "content/StoreTemplates.h"
#include "content/TransferTemplates.h"
#include "content/UnlockPointTemplate.h"
#include "content/UpgradePanel.h"
#include "core/GameSettings.h"
#include "platform/Engine.h"

namespace content {

namespace {

// A scene with nothing in it: the engine running on its own.
void BuildEmpty(platform::Engine&) {}

// The "GameSettings" asset is written only after the file has been read and has passed its checks,
// so a failure here leaves that asset as it was.
bool LoadSettings(platform::Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kSettingsFile, error);
    if (!json) return false;
    GameSettings settings;
    if (!ReadGameSettings(*json, kSettingsFile, settings, error)) return false;
    engine.assets().Object<GameSettings>("GameSettings") = settings;
    return true;
}

}  // namespace

bool ReadGameSettings(const platform::Json& json, std::string_view file, GameSettings& settings,
                      ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    // Wrong keys alone do not end the read: as long as the content is an object, the values below
    // are checked too, so one run gathers both kinds of problem.
    if (!read.Exactly(json, "", {"playerSpeed", "rotateLerpFactor", "MatchTime"}) && !json.is_object()) {
        return false;
    }
    // Values collect in a local copy, so the caller's settings change only when everything has
    // passed.
    GameSettings result;
    // A braced list evaluates all its entries, left to right, where && would stop at the first
    // failure. A bad playerSpeed therefore does not hide a MatchTime of 0, which is below the
    // minimum of 1.
    read.All(
        {read.Between(json, "", "playerSpeed", 0.0f, kFastestPlayerSpeed, result.playerSpeed),
         read.Between(json, "", "rotateLerpFactor", 0.0f, kLargestRotateLerpFactor, result.rotateLerpFactor),
         read.Integer(json, "", "MatchTime", 1, kLongestMatchTime, result.MatchTime)});
    // Ok decides rather than the result of All, because a failed key check on an object was let
    // through above.
    if (!read.Ok()) return false;
    settings = result;
    return true;
}

// Nothing is rolled back on failure: what the earlier steps registered stays in the engine.
bool Register(platform::Engine& engine, ContentError& error) {
    engine.RegisterScene("Empty", BuildEmpty);
    // A sound the game asks for and has no set for is reported in the debug console too.
    SoundManager::ReportTo(engine, &engine.assets().Object<std::vector<std::string>>(kDebugConsoleAsset));
    RegisterItemTemplates(engine);
    if (!RegisterResourceSources(engine, error)) return false;
    if (!RegisterStores(engine, error)) return false;
    if (!RegisterCombat(engine, error)) return false;  // the player's template takes its combat parts
    if (!RegisterFeedback(engine, error)) return false;
    if (!RegisterSounds(engine, error)) return false;
    if (!RegisterPlayer(engine, error)) return false;
    if (!RegisterCrew(engine, error)) return false;
    RegisterSoldiers(engine);
    if (!RegisterChapters(engine, error)) return false;  // its islands are made of the enemy soldiers
    if (!RegisterUpgrades(engine, error)) return false;
    if (!LoadPhysicsSettings(engine, error)) return false;  // after the templates named their layers
    if (!LoadSettings(engine, error)) return false;
    if (!BuildDataHandlers(engine, error)) return false;
    if (!RegisterGenerators(engine, error)) return false;  // its recipes follow the handlers' prices
    if (!RegisterTransfer(engine, error)) return false;
    if (!RegisterUnlockPoints(engine, error)) return false;
    if (!RegisterProgression(engine, error)) return false;
    if (!RegisterHiring(engine, error)) return false;
    if (!RegisterSoldierGenerators(engine, error)) return false;
    RegisterBattleMap(engine);      // after the data handlers: the map islands read their records
    RegisterBattleTrigger(engine);  // after the handlers: its panel reads the army's roster
    if (!RegisterFrame(engine, error)) return false;
    if (!RegisterMatch(engine, error)) return false;
    RegisterLeaderboard(engine);
    if (!RegisterFrameScenes(engine, error)) return false;

    // The layout is read this late because the two checks below compare it with what the steps
    // above registered.
    const auto island = ReadAssetFile(kIslandFile, error);
    if (!island) return false;
    IslandLayout layout;
    if (!ReadIslandLayout(*island, kIslandFile, layout, error)) return false;
    FillSaveLimits(engine, layout);
    if (!CheckStoreBarriersReachTheShore(engine, layout, error)) return false;
    if (!CheckEnemyIslandOffShore(engine, layout.groundSize, error)) return false;
    // The layout is moved away here, so whatever still needs to read it must come before this
    // line.
    RegisterGameScene(engine, std::move(layout));
    if (!RegisterArena(engine, error)) return false;
    RegisterSettingsScreen(engine);
    // The player's sound settings hold from the first scene on, headless runs included.
    RestoreAudioSettings(engine);
    return true;
}

std::vector<std::string> SceneNames() {
    return {std::string(kLoginScene), std::string(kLobbyScene), kGameScene, "Empty",
            std::string(kArenaScene)};
}

// This is a list of exceptions: a new scene, or an unknown name, counts as using the save until it
// is added here.
bool SceneUsesSave(std::string_view scene) {
    return scene != "Empty" && scene != kArenaScene;
}

}  // namespace content
