#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "TendGenerators.h"
#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "content/StoreTemplates.h"
#include "core/DataCreationHandler.h"
#include "economy/ClientController.h"
#include "economy/ResourceGenerator.h"
#include "economy/ResourceSourceController.h"
#include "economy/StoreController.h"
#include "platform/Engine.h"
#include "production/WeaponGenerator.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kWarmUpSeconds = 3.0;

// Stations on the island as the unlock points would place them; slot 0 is left to the first
// unlock point, which the steps open there at start.
constexpr std::pair<const char*, int> kStations[] = {
    {"Store", 1},  {"Store", 5},     {"Store", 9},     {"Store", 3},     {"Forest", 4},
    {"Forest", 2}, {"StoneMine", 6}, {"StoneMine", 8}, {"CornFarm", 10}, {"CornFarm", 7},
};

// The "Game" scene of a game some way in: four stores with clients, six resource fields and the
// player harvesting by a tree. With `served`, every client that reaches its desk gets its order
// at once, as crew carrying the goods would bring it, so the stores keep going through the whole
// round: clients walk in, orders fill, coins fly onto the piles, clients walk off.
class BusyIsland {
public:
    explicit BusyIsland(bool served, int generators = 0) : served_(served), generatorCount_(generators) {}

    // Empty when the island is ready, else what went wrong.
    std::string Build() {
        content::ContentError error;
        if (!content::Register(engine_, error)) return error.Describe();
        if (!engine_.LoadScene(content::kGameScene)) return "no Game scene";
        auto* creation = engine_.assets().Find<DataManagement::Handlers::DataCreationHandler>(
            content::kDataCreationHandlerAsset);
        if (creation == nullptr) return "no data creation handler";
        for (const auto& [key, slot] : kStations) {
            if (!creation->CreateData(key, slot)) return std::string("could not create ") + key;
        }
        for (int i = 0; i < generatorCount_; ++i) {
            if (!creation->CreateData("WeaponGenerator", kGeneratorSlots[i]))
                return "could not create a generator";
        }
        generators_ = engine_.FindObjectsOfType<Production::WeaponGenerator>();
        if (static_cast<int>(generators_.size()) != generatorCount_) return "a generator is missing";
        completions_ =
            engine_.assets().Chan<>(content::kOrderCompleteChannel).Subscribe([this] { ++orders_; });
        stores_ = engine_.FindObjectsOfType<StoreController>();
        const auto fields = engine_.FindObjectsOfType<ResourceSource::ResourceSourceController>();
        player_ = engine_.FindObjectOfType<OwnerController>();
        if (stores_.size() != 4 || fields.size() != 6 || player_ == nullptr)
            return "the island is incomplete";

        engine_.Tick(kFrame);  // the scene's first frame: walkable surface, player start
        for (ResourceSource::ResourceSourceController* field : fields) {
            if (field->ResourceType() == "Wood" && !field->generators.empty()) {
                player_->transform().SetPosition(field->generators.front()->GetBotTargetPosition());
                break;
            }
        }
        for (int frame = 1; frame <= static_cast<int>(kWarmUpSeconds / kFrame); ++frame) {
            Frame();
            if (frame % 30 == 0) Tend();
        }

        for (StoreController* store : stores_) {
            if (!store->currentClient) return "a store has no client after the warm-up";
        }
        if (player_->crewController->bagStack->data->itemData.empty()) return "the player harvests nothing";
        return {};
    }

    void Frame() { engine_.Tick(kFrame); }
    int orders() const { return orders_; }
    int boxes() const { return boxes_; }

    // What keeps the scene in its steady state; none of it is the game's own per-frame work.
    void Tend() {
        // A full bag would stop the swinging; a store would have emptied it by now.
        StackController& bag = *player_->crewController->bagStack;
        if (bag.IsFull()) bag.Clear();
        boxes_ += bench_island::TendGenerators(engine_, generators_);
        if (!served_) return;
        for (StoreController* store : stores_) {
            // Nobody picks the coins up: a full pile would stop the payments.
            if (store->paymentStack->data->itemData.size() > 40) store->paymentStack->Clear();
            ClientController* client = store->currentClient.get();
            if (client == nullptr || !client->IsReachedToTargetPosition() || !client->data) continue;
            for (const std::shared_ptr<Product>& product : client->data->orderList) {
                if (!product || product->amount <= 0) continue;
                items_.clear();
                for (int i = 0; i < product->amount; ++i) {
                    platform::GameObject* object = engine_.Instantiate(product->type);
                    if (object == nullptr) continue;
                    object->transform().SetPosition(store->transform().position());
                    auto* item = object->GetComponent<StackItem>();
                    item->data = std::make_shared<StackItemData>();
                    item->data->type = product->type;
                    items_.push_back(item);
                }
                client->AddToBaset(items_);
            }
        }
    }

private:
    platform::Engine engine_;
    bool served_;
    static constexpr int kGeneratorSlots[] = {12, 14};
    int generatorCount_;
    std::vector<Production::WeaponGenerator*> generators_;
    int boxes_ = 0;
    std::vector<StoreController*> stores_;
    OwnerController* player_ = nullptr;
    std::vector<StackItem*> items_;
    int orders_ = 0;
    platform::Subscription completions_;
};

// One frame of the whole "Game" scene, headless.
void BM_GameFrame(benchmark::State& state) {
    BusyIsland island(state.range(0) != 0);
    if (const std::string problem = island.Build(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const int ordersBefore = island.orders();
    int frame = 0;
    for (auto _ : state) {
        island.Frame();
        // Twice a second, out of the measured time.
        if (++frame % 30 == 0) {
            state.PauseTiming();
            island.Tend();
            state.ResumeTiming();
        }
    }
    // Shows that the stores really go round.
    state.counters["orders/min"] = (island.orders() - ordersBefore) / (frame * kFrame / 60.0);
}
BENCHMARK(BM_GameFrame)->ArgName("served")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same frame with two weapon generators crafting beside the served stores.
void BM_GameFrameWithGenerators(benchmark::State& state) {
    BusyIsland island(true, 2);
    if (const std::string problem = island.Build(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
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
    // Shows that both really craft.
    state.counters["boxes/min"] = (island.boxes() - boxesBefore) / (frame * kFrame / 60.0);
}
BENCHMARK(BM_GameFrameWithGenerators)->Unit(benchmark::kMicrosecond);

}  // namespace
