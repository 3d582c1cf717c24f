#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "characters/BotCrewController.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "content/StoreTemplates.h"
#include "core/CrewDataHandler.h"
#include "core/DataCreationHandler.h"
#include "economy/StoreController.h"
#include "platform/Engine.h"
#include "stack/StackController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kWarmUpSeconds = 60.0;

// Stations as the unlock points place them, every one on a slot of its kind.
constexpr std::pair<const char*, int> kStations[] = {
    {"Forest", 0}, {"Store", 1}, {"Store", 5},    {"StoneMine", 4}, {"Store", 9},
    {"Forest", 2}, {"Store", 3}, {"CornFarm", 8}, {"StoneMine", 6}, {"CornFarm", 10},
};

// The "Game" scene with every crew spawn point taken: eight bots farm for four stores on their
// own while the player stands still, so every delivery is the bots'.
class CrewedIsland {
public:
    std::string Build(int bots) {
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

    // Nobody picks the coins up: a full pile would stop the payments.
    void Tend() {
        for (StoreController* store : stores_) {
            if (store->paymentStack->data->itemData.size() > 40) store->paymentStack->Clear();
        }
    }

private:
    platform::Engine engine_;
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

}  // namespace
