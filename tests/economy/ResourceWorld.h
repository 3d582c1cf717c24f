#pragma once

#include <memory>
#include <string>
#include <vector>

#include "characters/CrewController.h"
#include "content/ItemTemplates.h"
#include "content/ResourceTemplates.h"
#include "core/PlayerRecords.h"
#include "core/StationRecords.h"
#include "economy/ResourceGenerator.h"
#include "economy/ResourceSourceController.h"
#include "economy/SourceCollectHandler.h"
#include "economy/ToolHandler.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"
#include "support/TestWorld.h"

namespace resource_testing {

// The resource content with round test values: the harvester swings, waits 0.1 s (six frames),
// hits, waits 0.25 s (fifteen frames) and looks again on the next frame, so one swing every 22
// frames; nodes refill 2 s after being emptied or left; popped items fly 0.5 s (thirty frames).
// Each field holds two nodes 3 (forest) or 2.4 (mine) apart, so a harvester between them reaches
// both.
inline platform::Json TestContent() {
    return platform::Json::parse(R"({
      "harvester": {"collectRadius": 1.0, "waitBeforeCollect": 0.1, "collectInterval": 0.25},
      "kinds": {
        "Tree": {"look": "Tree", "itemType": "Wood", "maxResourceLevel": 5, "regrowthDuration": 2,
                 "moveDuration": 0.5, "zoneRadius": 1.0, "obstacle": [0.6, 0.6], "botTarget": [0, 0, -0.9]},
        "Rock": {"look": "Rock", "itemType": "Stone", "maxResourceLevel": 3, "regrowthDuration": 2,
                 "moveDuration": 0.5, "zoneRadius": 1.0, "obstacle": [0.9, 0.9], "botTarget": [0, 0, -0.95]},
        "Vein": {"look": "MetalVein", "itemType": "Metal", "maxResourceLevel": 3, "regrowthDuration": 2,
                 "moveDuration": 0.5, "zoneRadius": 1.0, "obstacle": [0.9, 0.9], "botTarget": [0, 0, -0.95]},
        "Corn": {"look": "CornPatch", "itemType": "Corn", "maxResourceLevel": 3, "regrowthDuration": 2,
                 "moveDuration": 0.5, "zoneRadius": 1.1, "botTarget": [0, 0, 0]},
        "Pond": {"look": "FishPond", "itemType": "Fish", "maxResourceLevel": 3, "regrowthDuration": 2,
                 "moveDuration": 0.5, "zoneRadius": 1.6, "obstacle": [2.2, 2.2], "botTarget": [-1.55, 0, 0]}
      },
      "fields": {
        "Forest": {"groundSize": [10, 10], "nodes": [{"kind": "Tree", "position": [-1.5, 0, 0]},
                                                    {"kind": "Tree", "position": [1.5, 0, 0]}]},
        "StoneMine": {"groundSize": [10, 10], "nodes": [{"kind": "Rock", "position": [-1.2, 0, 0]},
                                                       {"kind": "Vein", "position": [1.2, 0, 0]}]},
        "CornFarm": {"groundSize": [10, 10], "nodes": [{"kind": "Corn", "position": [-2, 0, 0]},
                                                      {"kind": "Pond", "position": [2.5, 0, 0]}]}
      }
    })");
}

// A character as the player and the bots are made for harvesting: tagged "Player", a body with a
// collider, a bag, its crew part and the harvester.
struct Crew {
    platform::GameObject* object = nullptr;
    CrewController* crew = nullptr;
    StackController* bag = nullptr;
    ResourceSource::SourceCollectHandler* collector = nullptr;
    ResourceSource::ToolHandler* tools = nullptr;
    std::vector<std::string> swings;  // item types, one per swing

    std::size_t BagCount() const { return bag->data->itemData.size(); }
    platform::GameObject* Tool(std::string_view name) const {
        for (const ResourceSource::Tool& tool : tools->tools) {
            if (tool.object->name() == name) return tool.object;
        }
        return nullptr;
    }
    // The names of the tools shown.
    std::vector<std::string> ShownTools() const {
        std::vector<std::string> shown;
        for (const ResourceSource::Tool& tool : tools->tools) {
            if (tool.object->activeSelf()) shown.push_back(tool.object->name());
        }
        return shown;
    }
    void MoveTo(const glm::vec3& position) { object->transform().SetPosition(position); }
};

class ResourceWorld : public testing_support::TestWorld {
protected:
    // Far from every field: out of every node's reach and zone.
    static constexpr glm::vec3 kAway{60.0f, 0.0f, 60.0f};

    void SetUp() override {
        content::RegisterItemTemplates(engine);
        content::ContentError error;
        ASSERT_TRUE(content::RegisterResourceSources(engine, TestContent(), "test_resources.json", error))
            << error.Describe();
    }
    // The bags point into records this fixture owns: the characters go before the records do.
    void TearDown() override {
        for (const auto& crew : crews_) {
            if (crew->object != nullptr) engine.Destroy(crew->object);
        }
    }

    // A field built from its template at `position`, started by its record as the handler does.
    ResourceSource::ResourceSourceController& Field(const std::string& key, const glm::vec3& position = {}) {
        platform::GameObject* root = engine.Instantiate(std::string(content::kResourceFieldPrefix) + key);
        EXPECT_NE(root, nullptr);
        root->transform().SetPosition(position);
        auto* field = root->GetComponent<ResourceSource::ResourceSourceController>();
        auto record = std::make_shared<ResourceSourceData>();
        record->key = key;
        field->Init(record);
        return *field;
    }

    Crew& AddCrew(const glm::vec3& position, int bagLimit = 30) {
        auto& crew = crews_.emplace_back(std::make_unique<Crew>());
        auto& record = records_.emplace_back(std::make_unique<CrewData>());
        engine.BeginBuild();
        platform::GameObject& object = engine.CreateObject("Crew " + std::to_string(crews_.size()));
        object.SetTag("Player");
        object.transform().SetPosition(position);
        object.AddComponent<platform::Rigidbody>();
        object.AddComponent<platform::SphereCollider>().SetRadius(0.4f);
        platform::GameObject& bagObject = engine.CreateObject("Bag", &object.transform());
        bagObject.transform().SetLocalPosition({0, 1, -0.4f});
        auto& bag = bagObject.AddComponent<StackController>();
        bag.itemLimit = bagLimit;
        bag.moveDuration = 0.2f;
        auto& crewPart = object.AddComponent<CrewController>();
        crewPart.bagStack = &bag;
        content::AddHarvester(object, &crewPart);
        engine.EndBuild();
        crewPart.Init(*record, false);

        crew->object = &object;
        crew->crew = &crewPart;
        crew->bag = &bag;
        crew->collector = object.GetComponent<ResourceSource::SourceCollectHandler>();
        crew->tools = object.GetComponent<ResourceSource::ToolHandler>();
        Crew* self = crew.get();
        crew->collector->collectResourceEvent.Add(
            [self](const std::string& type) { self->swings.push_back(type); });
        return *crew;
    }

    // Someone tagged "Player" without a harvester: only its presence in a zone counts.
    platform::GameObject& AddVisitor(const glm::vec3& position, const char* tag = "Player") {
        platform::GameObject& object = engine.CreateObject(std::string("Visitor ") + tag);
        object.SetTag(tag);
        object.transform().SetPosition(position);
        object.AddComponent<platform::Rigidbody>();
        object.AddComponent<platform::SphereCollider>().SetRadius(0.4f);
        return object;
    }

    // Loose and carried items alike.
    std::size_t ItemCount() { return engine.FindObjectsOfType<StackItem>().size(); }

    // Runs frames until `done` holds (true) or `limit` frames have run (false).
    template <class Predicate>
    bool RunUntil(Predicate done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            RunFrames(1);
        }
        return done();
    }

    std::uint64_t Frame() const { return engine.time().frameCount; }

private:
    std::vector<std::unique_ptr<Crew>> crews_;
    std::vector<std::unique_ptr<CrewData>> records_;
};

}  // namespace resource_testing
