/*
 * Looks up the data manager among the engine's assets and turns its save-failing flag into a fixed
 * text; no manager gives the same empty answer as working saves.
 */
#include "app/SaveWatch.h"

#include "content/DataHandlers.h"
#include "core/DataManager.h"
#include "platform/Engine.h"

namespace app {

std::string_view SaveWarning(platform::Engine& engine) {
    const auto* manager = engine.assets().Find<DataManagement::DataManager>(content::kDataManagerAsset);
    if (manager == nullptr || !manager->saveFailing()) return {};
    return "The island could not be saved. Progress since the last save is only in memory; the game "
           "tries again at every save point.";
}

}  // namespace app
