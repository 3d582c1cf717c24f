#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "TendGenerators.h"
#include "characters/BotCrewController.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "content/StoreTemplates.h"
#include "core/CrewDataHandler.h"
#include "core/DataCreationHandler.h"
#include "economy/StoreController.h"
#include "platform/Engine.h"
#include "production/WeaponGenerator.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kWarmUpSeconds = 60.0;

// Stations as the unlock points place them, every one on a slot of its kind.
constexpr std::pair<const char*, int> kStations[] = {
    {"Forest", 0}, {"Store", 1}, {"Store", 5},    {"StoneMine", 4}, {"Store", 9},
    {"Forest", 2}, {"Store", 3}, {"CornFarm", 8}, {"StoneMine", 6}, {"CornFarm", 10},
};

// The "Game" scene with every crew spawn point taken: eight bots farm for four stores on their
// own while the player stands still, so every delivery is the bots'. With generators, those
// craft beside them, fed what their recipes ask for.
class CrewedIsland {
public:
    std::string Build(int bots, int generators = 0) {
        content::ContentError error;
        if (!content::Register(engine_, error)) return error.Describe();
        if (!engine_.LoadScene(content::kGameScene)) return "no Game scene";
        auto* creation = engine_.assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
        auto* crews = engine_.assets().Find<DataManagement::Handlers::CrewDataHandler>("CrewDataHandler");
        if (creation == nullptr || crews == nullptr) return "no data handlers";
        for (const auto& [key, slot] : kStations) {
            if (!creation->CreateData(key, slot)) return std::string("could not create ") + key;
        }
        for (int i = 0; i < bots; ++i) {
            if (crews->CreateCrewData() == nullptr) return "could not hire a bot";
        }
        for (int i = 0; i < generators; ++i) {
            if (!creation->CreateData("WeaponGenerator", kGeneratorSlots[i]))
                return "could not create a generator";
        }
        generators_ = engine_.FindObjectsOfType<Production::WeaponGenerator>();
        if (static_cast<int>(generators_.size()) != generators) return "a generator is missing";
        completions_ =
            engine_.assets().Chan<>(content::kOrderCompleteChannel).Subscribe([this] { ++orders_; });
        stores_ = engine_.FindObjectsOfType<StoreController>();
        for (int frame = 0; frame < static_cast<int>(kWarmUpSeconds / kFrame); ++frame) {
            Frame();
            if (frame % 30 == 0) Tend();
        }
        if (orders_ == 0) return "the bots delivered nothing in the warm-up";
        return {};
    }

    void Frame() { engine_.Tick(kFrame); }
    int orders() const { return orders_; }
    int boxes() const { return boxes_; }

    // What keeps the scene in its steady state; none of it is the game's own per-frame work.
    void Tend() {
        // Nobody picks the coins up: a full pile would stop the payments.
        for (StoreController* store : stores_) {
            if (store->paymentStack->data->itemData.size() > 40) store->paymentStack->Clear();
        }
        boxes_ += bench_island::TendGenerators(engine_, generators_);
    }

private:
    static constexpr int kGeneratorSlots[] = {12, 14};
    platform::Engine engine_;
    std::vector<Production::WeaponGenerator*> generators_;
    int boxes_ = 0;
    std::vector<StoreController*> stores_;
    int orders_ = 0;
    platform::Subscription completions_;
};

// One frame of the whole "Game" scene with that many farming bots, headless.
void BM_GameFrameWithBots(benchmark::State& state) {
    CrewedIsland island;
    if (const std::string problem = island.Build(static_cast<int>(state.range(0))); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const int ordersBefore = island.orders();
    int frame = 0;
    for (auto _ : state) {
        island.Frame();
        if (++frame % 30 == 0) {
            state.PauseTiming();
            island.Tend();
            state.ResumeTiming();
        }
    }
    // Shows that the bots really keep the stores going.
    state.counters["orders/min"] = (island.orders() - ordersBefore) / (frame * kFrame / 60.0);
}
BENCHMARK(BM_GameFrameWithBots)->ArgName("bots")->Arg(8)->Unit(benchmark::kMicrosecond);

// The same frame with two weapon generators crafting beside the bots.
void BM_GameFrameWithBotsAndGenerators(benchmark::State& state) {
    CrewedIsland island;
    if (const std::string problem = island.Build(8, 2); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const int ordersBefore = island.orders();
    const int boxesBefore = island.boxes();
    int frame = 0;
    for (auto _ : state) {
        island.Frame();
        if (++frame % 30 == 0) {
            state.PauseTiming();
            island.Tend();
            state.ResumeTiming();
        }
    }
    const double minutes = frame * kFrame / 60.0;
    state.counters["orders/min"] = (island.orders() - ordersBefore) / minutes;
    state.counters["boxes/min"] = (island.boxes() - boxesBefore) / minutes;
}
BENCHMARK(BM_GameFrameWithBotsAndGenerators)->Unit(benchmark::kMicrosecond);

}  // namespace
