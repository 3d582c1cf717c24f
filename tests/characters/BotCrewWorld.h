#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "characters/BotCrewController.h"
#include "characters/CharacterHealth.h"
#include "characters/CrewController.h"
#include "content/CrewTemplates.h"
#include "content/ResourceTemplates.h"
#include "core/ClientData.h"
#include "core/StationRecords.h"
#include "economy/ClientController.h"
#include "economy/RandomPositionSelector.h"
#include "economy/ResourceGenerator.h"
#include "economy/ResourceSourceController.h"
#include "economy/StoreController.h"
#include "platform/NavAgent.h"
#include "platform/NavGeometry.h"
#include "platform/SphereCollider.h"
#include "platform/WalkableSurface.h"
#include "stack/StackController.h"
#include "support/GameWorld.h"

namespace bot_testing {

// The real "BotCrew" template on open walkable ground, with stores and fields that are only what
// the bot reads of them: a store is its record and a client standing there with the test's order
// lines; a field is its nodes, with item type, level and stand point. Nothing of them runs.
class BotCrewWorld : public testing_support::GameWorld {
protected:
    struct Field {
        ResourceSource::ResourceSourceController* controller = nullptr;
        std::vector<ResourceSource::ResourceGenerator*> nodes;
    };

    void SetUp() override {
        GameWorld::SetUp();
        if (HasFatalFailure()) return;
        platform::GameObject& ground = engine.CreateObject("Ground");
        ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground.AddComponent<platform::NavGeometry>(platform::NavGeometry::Kind::Ground,
                                                   glm::vec3(80.0f, 1.0f, 80.0f));
        engine.System<platform::WalkableSurface>().Build();
    }

    // A bot of the template at `position`, not yet bound to a record.
    BotCrewController& MakeBot(const glm::vec3& position = glm::vec3(0.0f)) {
        platform::GameObject* object = engine.Instantiate(content::kBotCrewTemplate);
        EXPECT_NE(object, nullptr);
        object->transform().SetPosition(position);
        return *object->GetComponent<BotCrewController>();
    }
    // A record whose bag holds these items.
    static std::shared_ptr<BotCrewData> Record(const std::vector<std::string>& bag) {
        auto record = std::make_shared<BotCrewData>();
        for (const std::string& type : bag) {
            auto item = std::make_shared<StackItemData>();
            item->type = type;
            record->crewData.bagStackData.itemData.push_back(item);
        }
        return record;
    }

    // A store at `position` whose client wants these lines.
    StoreController& MakeStore(const std::vector<Product>& lines, const glm::vec3& position = {0, 0, 10}) {
        platform::GameObject& object = engine.CreateObject("Store");
        object.transform().SetPosition(position);
        auto& store = object.AddComponent<StoreController>();
        store.data = std::make_shared<StoreData>();
        auto client = std::make_shared<ClientData>();
        for (const Product& line : lines)
            client->orderList.push_back(std::make_shared<Product>(line));
        store.data->clientData = client;
        platform::GameObject& clientObject = engine.CreateObject("Client", &object.transform());
        auto& controller = clientObject.AddComponent<ClientController>();
        controller.data = client;
        store.currentClient = &controller;
        platform::GameObject& drop = engine.CreateObject("DropArea", &object.transform());
        store.botTargetPoint = &drop.AddComponent<RandomPositionSelector>();
        store.botTargetPoint->radius = 0.5f;
        return store;
    }

    // A field of `count` nodes of `type` in a row from `position`, each full with `level` units.
    Field MakeField(const std::string& type, int count, const glm::vec3& position = {10, 0, 0},
                    int level = 3) {
        Field field;
        platform::GameObject& object = engine.CreateObject("Field/" + type);
        object.transform().SetPosition(position);
        field.controller = &object.AddComponent<ResourceSource::ResourceSourceController>();
        for (int i = 0; i < count; ++i) {
            platform::GameObject& nodeObject = engine.CreateObject("Node", &object.transform());
            nodeObject.transform().SetLocalPosition({2.0f * static_cast<float>(i), 0.0f, 0.0f});
            auto& node = nodeObject.AddComponent<ResourceSource::ResourceGenerator>();
            node.stackItemKey = &content::ItemTypeVariable(engine.assets(), type);
            node.maxResourceLevel = level;
            node.regrowthDuration = 600.0f;
            field.controller->generators.push_back(&node);
            field.nodes.push_back(&node);
        }
        field.controller->Init(std::make_shared<ResourceSourceData>());
        return field;
    }
    // Somebody tagged "Player" in the zone of the field's first node.
    void Occupy(const Field& field) {
        platform::GameObject& worker = engine.CreateObject("Worker");
        worker.SetTag("Player");
        auto& collider = worker.AddComponent<platform::SphereCollider>();
        field.nodes.front()->OnTriggerEnter(collider);
    }
    static void Exhaust(ResourceSource::ResourceGenerator& node) {
        while (node.TryToDecreaseResourceLevel()) {
        }
    }

    static std::vector<std::string> BagTypes(const BotCrewController& bot) {
        std::vector<std::string> types;
        for (const auto& item : bot.data->crewData.bagStackData.itemData)
            types.push_back(item->type);
        return types;
    }
};

}  // namespace bot_testing
