#include "content/Content.h"

#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "content/IslandLayout.h"
#include "content/ItemTemplates.h"
#include "content/PhysicsSettings.h"
#include "content/PlayerTemplate.h"
#include "content/Progression.h"
#include "content/ResourceTemplates.h"
#include "content/StoreTemplates.h"
#include "content/TransferTemplates.h"
#include "content/UnlockPointTemplate.h"
#include "core/GameSettings.h"
#include "platform/Engine.h"

namespace content {

namespace {

// A scene with nothing in it: the engine running on its own.
void BuildEmpty(platform::Engine&) {}

bool LoadSettings(platform::Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kSettingsFile, error);
    if (!json) return false;
    GameSettings settings;
    std::string reason;
    if (!platform::FromJson(*json, settings, &reason)) {
        error = {std::string(kSettingsFile), "", reason};
        return false;
    }
    if (settings.MatchTime <= 0) {
        error = {std::string(kSettingsFile), "MatchTime", "must be a positive number of seconds"};
        return false;
    }
    engine.assets().Object<GameSettings>("GameSettings") = settings;
    return true;
}

}  // namespace

bool Register(platform::Engine& engine, ContentError& error) {
    engine.RegisterScene("Empty", BuildEmpty);
    RegisterItemTemplates(engine);
    if (!RegisterResourceSources(engine, error)) return false;
    if (!RegisterStores(engine, error)) return false;
    if (!RegisterPlayer(engine, error)) return false;
    if (!LoadPhysicsSettings(engine, error)) return false;  // after the templates named their layers
    if (!LoadSettings(engine, error)) return false;
    if (!BuildDataHandlers(engine, error)) return false;
    if (!RegisterTransfer(engine, error)) return false;
    if (!RegisterUnlockPoints(engine, error)) return false;
    if (!RegisterProgression(engine, error)) return false;

    const auto island = ReadAssetFile(kIslandFile, error);
    if (!island) return false;
    IslandLayout layout;
    if (!ReadIslandLayout(*island, kIslandFile, layout, error)) return false;
    RegisterGameScene(engine, std::move(layout));
    return true;
}

std::vector<std::string> SceneNames() {
    return {"Empty", kGameScene};
}

}  // namespace content
