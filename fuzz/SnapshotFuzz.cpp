// The stored island snapshot, read the way a start reads it: the outer text, then every handler's
// entry through its Load, with damage reported and kept.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "content/DataHandlers.h"
#include "core/DataManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"

namespace {

struct Island {
    platform::Engine engine;
    DataManagement::DataManager* manager = nullptr;
    std::vector<std::string> console;

    Island() {
        content::ContentError error;
        manager = content::BuildDataHandlers(engine, error);
        if (manager == nullptr) {
            std::fprintf(stderr, "fuzz: %s\n", error.Describe().c_str());
            std::abort();
        }
        manager->debugConsole = &console;
    }

    std::string Stored() {
        const auto value = engine.store().Get(DataManagement::DataManager::SnapshotKey);
        return value ? value->stringValue : std::string();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Island island;
    platform::KeyValueStore& store = island.engine.store();
    store.DeleteAll();
    store.SetInt(DataManagement::DataManager::LoginKey, 0);
    store.SetString(DataManagement::DataManager::SnapshotKey,
                    std::string_view(reinterpret_cast<const char*>(data), size));
    island.manager->Load();

    // Whatever was read, damaged or not, the game's own save of it must read back without a
    // complaint and save as the same text.
    island.manager->Save();
    const std::string saved = island.Stored();
    island.console.clear();
    island.manager->Load();
    if (!island.console.empty()) {
        std::fprintf(stderr, "fuzz: the game's own save reads back as damaged: %s\n%s\n",
                     island.console.front().c_str(), saved.c_str());
        std::abort();
    }
    island.manager->Save();
    if (island.Stored() != saved) {
        std::fprintf(stderr, "fuzz: the saved island changes on reading:\n%s\n%s\n", saved.c_str(),
                     island.Stored().c_str());
        std::abort();
    }
    island.console.clear();
    return 0;
}
