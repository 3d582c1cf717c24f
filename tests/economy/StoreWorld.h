#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/ItemTemplates.h"
#include "content/StoreTemplates.h"
#include "core/OnBoardingDataHandler.h"
#include "economy/ClientController.h"
#include "economy/OrderItemView.h"
#include "economy/StoreController.h"
#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/NavGeometry.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/WalkableSurface.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"
#include "support/TestWorld.h"

namespace store_testing {

// A store from the real "Store" template on walkable ground at the origin, with an order table
// and timings the test chooses, and carriers (the player, farming bots) that the test moves into
// its zone and out again. Carriers' bags land items on the next frame.
class StoreWorld : public testing_support::TestWorld {
protected:
    // Inside the store's zone, and well away from it.
    static constexpr glm::vec3 kInZone{0.0f, 0.0f, -1.6f};
    static constexpr glm::vec3 kAway{0.0f, 0.0f, -12.0f};

    platform::ValueList<ProductLevelData> levels{"orderLevelData"};
    DataManagement::Handlers::OnBoardingDataHandler onBoarding{"OnBoardingDataHandler"};
    std::shared_ptr<StoreData> record = std::make_shared<StoreData>();
    StoreController* store = nullptr;
    int completedOrders = 0;
    int cantSellRaises = 0;

    void SetUp() override {
        content::RegisterItemTemplates(engine);
        content::ContentError error;
        ASSERT_TRUE(content::RegisterStores(engine, error)) << error.Describe();
        platform::GameObject& ground = engine.CreateObject("Ground");
        ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground.AddComponent<platform::NavGeometry>(platform::NavGeometry::Kind::Ground,
                                                   glm::vec3(40.0f, 1.0f, 40.0f));
        completions_ =
            engine.assets().Chan<>(content::kOrderCompleteChannel).Subscribe([this] { ++completedOrders; });
        cantSell_ = engine.assets().Chan<>(content::kCantSellChannel).Subscribe([this] { ++cantSellRaises; });
    }

    // One client level whose orders are always the same.
    static ProductLevelData Level(int payment, const std::vector<Product>& products) {
        ProductLevelData level{payment, payment, {}};
        for (const Product& p : products)
            level.data.push_back({p.type, p.amount, p.amount});
        return level;
    }

    // Builds the store (not yet initialised) and the walkable surface around its desk.
    StoreController& MakeStore(float itemTransportDuration = 1.0f, float spawnInterval = 0.5f) {
        platform::GameObject* object = engine.Instantiate(content::kStoreTemplate);
        store = object->GetComponent<StoreController>();
        store->orderLevelData = &levels;
        store->itemTransportDuration = itemTransportDuration;
        store->spawnInterval = spawnInterval;
        store->onBoardingDataHandler = &onBoarding;
        engine.System<platform::WalkableSurface>().Build();
        return *store;
    }
    StoreController& OpenStore(float itemTransportDuration = 1.0f, float spawnInterval = 0.5f) {
        MakeStore(itemTransportDuration, spawnInterval);
        store->Init(record);
        return *store;
    }

    ClientController* client() const { return store->currentClient.get(); }
    // Runs until the current client stands at the desk; false if it never gets there.
    bool RunUntilClientStands(int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (client() != nullptr && client()->IsReachedToTargetPosition()) return true;
            RunFrames(1);
        }
        return false;
    }

    struct Carrier {
        platform::GameObject* object = nullptr;
        CrewController* crew = nullptr;
        OwnerController* owner = nullptr;
        StackController* bag = nullptr;
        StackController* goldStack = nullptr;

        std::vector<std::string> BagTypes() const {
            std::vector<std::string> types;
            for (const auto& item : bag->items)
                types.push_back(item ? item->data->type : "?");
            return types;
        }
    };

    // A character tagged "Player" away from the store; the player (with an OwnerController and a
    // gold stack counting into "goldAmount") or a farming bot. Runs one frame so the player's start
    // has bound its bag.
    Carrier MakeCarrier(bool isPlayer, int bagLimit = 10) {
        Carrier carrier;
        platform::GameObject& object = engine.CreateObject(isPlayer ? "Player" : "Bot");
        object.SetTag("Player");
        object.transform().SetPosition(kAway);
        object.AddComponent<platform::Rigidbody>().isKinematic = true;
        object.AddComponent<platform::SphereCollider>().SetRadius(0.4f);
        platform::GameObject& bagObject = engine.CreateObject("Bag", &object.transform());
        carrier.bag = &bagObject.AddComponent<StackController>();
        carrier.bag->moveDuration = 0.0f;
        carrier.bag->itemLimit = bagLimit;
        carrier.crew = &object.AddComponent<CrewController>();
        carrier.crew->bagStack = carrier.bag;
        if (isPlayer) {
            platform::GameObject& goldObject = engine.CreateObject("GoldStack", &object.transform());
            carrier.goldStack = &goldObject.AddComponent<StackController>();
            carrier.goldStack->moveDuration = 0.1f;
            carrier.goldStack->itemLimit = 100;
            carrier.owner = &object.AddComponent<OwnerController>();
            carrier.owner->crewController = carrier.crew;
            carrier.owner->goldStack = carrier.goldStack;
            carrier.owner->gold = &gold();
            OwnerController* owner = carrier.owner;
            carrier.goldStack->onAddItem.Add([owner](StackItem* coin) { owner->OnGoldAdded(coin); });
        } else {
            carrier.crew->Init(botBags_.emplace_back(), false);
        }
        carrier.object = &object;
        RunFrames(1);
        return carrier;
    }

    // Puts items into the bag (landed after the next frame).
    void Fill(const Carrier& carrier, const std::vector<std::string>& types) {
        for (const std::string& type : types) {
            auto data = std::make_shared<StackItemData>();
            data->type = type;
            ASSERT_TRUE(carrier.bag->AddItem(carrier.bag->GenerateItem(data)));
        }
        RunFrames(1);
    }

    // The zone notices at the next physics step.
    void Enter(const Carrier& carrier) { carrier.object->transform().SetPosition(kInZone); }
    void Leave(const Carrier& carrier) { carrier.object->transform().SetPosition(kAway); }

    platform::Variable<int>& gold() { return engine.assets().Var<int>("goldAmount"); }
    int PileCount() const { return static_cast<int>(store->paymentStack->data->itemData.size()); }
    std::vector<int> PanelAmounts() const {
        std::vector<int> amounts;
        for (const auto& view : store->_views)
            amounts.push_back(view ? view->GetItemCount() : -1);
        return amounts;
    }

private:
    std::deque<CrewData> botBags_;
    platform::Subscription completions_;
    platform::Subscription cantSell_;
};

}  // namespace store_testing
