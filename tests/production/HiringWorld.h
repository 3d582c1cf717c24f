#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/HiringTemplates.h"
#include "content/ItemTemplates.h"
#include "content/StoreTemplates.h"
#include "core/CrewDataHandler.h"
#include "core/IslandSlots.h"
#include "core/RecordOwner.h"
#include "economy/OrderItemView.h"
#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/NavGeometry.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/WalkableSurface.h"
#include "production/CrewHRController.h"
#include "production/CrewHRItem.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"
#include "support/PayingPlayer.h"
#include "support/TestWorld.h"

namespace hiring_testing {

// Stands in for the farming bot: it keeps its record and where it was put.
class FakeBot final : public platform::Component, public RecordOwner<BotCrewData> {
public:
    void Init(const std::shared_ptr<BotCrewData>& r) override { record = r; }
    std::shared_ptr<BotCrewData> record;
};

// A hiring station from the real "CrewHR" template at the origin, with the crew records of an
// island of a few spawn points, a stand-in "BotCrew" and a player the test moves into the zone.
class HiringWorld : public testing_support::TestWorld {
protected:
    // Inside the station's zone, and well away from it.
    static constexpr glm::vec3 kInZone{-1.6f, 0.0f, -2.0f};
    static constexpr glm::vec3 kAway{0.0f, 0.0f, -14.0f};

    DataManagement::IslandSlots island;
    DataManagement::Handlers::CrewDataHandler crews{"CrewDataHandler"};
    platform::ValueList<int> prices{"crewPriceList"};
    std::shared_ptr<CrewHRData> record = std::make_shared<CrewHRData>();
    Production::CrewHRController* station = nullptr;
    platform::GameObject* player = nullptr;

    void SetUp() override {
        content::RegisterItemTemplates(engine);
        content::ContentError error;
        ASSERT_TRUE(content::RegisterStores(engine, error)) << error.Describe();
        ASSERT_TRUE(content::RegisterHiring(engine, error)) << error.Describe();
        engine.templates().Register("BotCrew",
                                    [](platform::GameObject& root) { root.AddComponent<FakeBot>(); });
        crews.island = &island;
        crews.farmerCount = engine.assets().Var<int>("farmerCount");
        SpawnPoints(8);
        prices.items = {10, 20, 30, 40, 50, 60, 70, 80};
        delay().SetValue(1.0f);
    }

    void SpawnPoints(int count) {
        std::vector<platform::Transform*> points;
        for (int i = 0; i < count; ++i) {
            platform::GameObject& point = engine.CreateObject("CrewSpawnPoint");
            point.transform().SetPosition({3.0f * static_cast<float>(i), 0.0f, -30.0f});
            points.push_back(&point.transform());
        }
        island.SetCrewSpawnPoints(points);
    }
    void Bots(int count) {
        for (int i = 0; i < count; ++i)
            crews.CreateCrewData();
    }

    // Builds the station (not yet initialised) with the test's prices and queue length.
    Production::CrewHRController& MakeStation(int queueLimit = 1, float spawnInterval = 3.0f) {
        platform::GameObject* object = engine.Instantiate(content::kCrewHRTemplate);
        station = object->GetComponent<Production::CrewHRController>();
        station->crewDataHandler = &crews;
        station->crewPriceList = &prices;
        station->spawnInterval = spawnInterval;
        station->crewStack->itemLimit = queueLimit;
        return *station;
    }
    Production::CrewHRController& OpenStation(int queueLimit = 1, float spawnInterval = 3.0f) {
        MakeStation(queueLimit, spawnInterval);
        station->Init(record);
        return *station;
    }

    // The player with `coins` gold, away from the station.
    void MakePlayer(int coins) {
        player = &testing_support::MakePayingPlayer(engine, kAway, gold(), coins);
        RunFrames(1);
    }
    void Enter() { player->transform().SetPosition(kInZone); }
    void Leave() { player->transform().SetPosition(kAway); }

    platform::Variable<int>& gold() { return engine.assets().Var<int>("goldAmount"); }
    platform::Variable<float>& delay() {
        return engine.assets().Var<float>(content::kHiringDeliveryDelayVariable);
    }
    double Now() const { return engine.time().time; }
    int BotCount() const { return static_cast<int>(crews.container.list.size()); }
    int Waiting() const { return static_cast<int>(record->crews.size()); }
    std::vector<int> Payments() const {
        std::vector<int> payments;
        for (const auto& crew : record->crews)
            payments.push_back(crew->payment);
        return payments;
    }
    Production::CrewHRItem* Candidate(std::size_t index) const {
        if (index >= record->crews.size()) return nullptr;
        platform::GameObject* object = record->crews[index]->view.get();
        return object != nullptr ? object->GetComponent<Production::CrewHRItem>() : nullptr;
    }
    // What the candidate's price tag shows.
    static int Tag(const Production::CrewHRItem& candidate) { return candidate.itemView->GetItemCount(); }

    // Runs frames until `done` holds; false if it never does within `seconds`.
    template <class Done>
    bool RunUntil(Done done, double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) {
            if (done()) return true;
            RunFrames(1);
        }
        return done();
    }
};

}  // namespace hiring_testing
