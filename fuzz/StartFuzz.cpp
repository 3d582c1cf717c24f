// A start of the game on a stored island snapshot: the content registered, the Game scene built
// from the snapshot, and a second of play. Slower than the snapshot target, but it reaches what
// reading alone does not: the stations, crews and piles the records describe.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "content/Content.h"
#include "content/GameScene.h"
#include "core/DataManager.h"
#include "platform/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Engine engine;
    engine.store().SetInt(DataManagement::DataManager::LoginKey, 0);
    engine.store().SetString(DataManagement::DataManager::SnapshotKey,
                             std::string_view(reinterpret_cast<const char*>(data), size));
    content::ContentError error;
    if (!content::Register(engine, error) || !engine.LoadScene(content::kGameScene)) {
        std::fprintf(stderr, "fuzz: the game does not start: %s\n", error.Describe().c_str());
        std::abort();
    }
    for (int frame = 0; frame < 60; ++frame)
        engine.Tick(1.0 / 60.0);
    return 0;
}
