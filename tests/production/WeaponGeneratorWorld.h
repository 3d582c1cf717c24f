/*
 * Gives tests a working production station and characters to serve it. Register fills the engine's
 * assets with item templates, upgrade prices and recipes, and Open then instantiates the template
 * and binds the record, so Register has to run first. MakeCarrier creates a character, Fill loads
 * its bag and MoveTo brings it to one of the fixed positions. After that the test advances frames
 * and reads the piles through Input, Output and Landed. The record is shared with the generator,
 * so a test can prepare it before Open and inspect it later.
 */
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "content/DataHandlers.h"
#include "content/GeneratorTemplates.h"
#include "content/ItemTemplates.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "production/WeaponGenerator.h"
#include "production/WeaponGeneratorUpgrade.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"
#include "support/TestWorld.h"

namespace production_testing {

// A generator from the real "WeaponGenerator" template at the origin, with recipes and prices the
// test chooses, and characters that the test moves into its zones. Piles and bags land items on
// the next frame.
class WeaponGeneratorWorld : public testing_support::TestWorld {
protected:
    // World positions for MoveTo; with the station at the origin they are also offsets from it.
    static constexpr glm::vec3 kInZone{-1.0f, 0.0f, -1.8f};
    static constexpr glm::vec3 kOnPad{2.4f, 0.0f, -3.6f};
    static constexpr glm::vec3 kAtOutput{2.4f, 0.0f, -0.4f};
    static constexpr glm::vec3 kAway{0.0f, 0.0f, -14.0f};

    // Made with the fixture, so a test can put piles into it before Open passes it to Init.
    std::shared_ptr<WeaponGeneratorData> record = std::make_shared<WeaponGeneratorData>();
    // Null until Open; Input and Output dereference it unchecked, so neither may be called
    // earlier.
    Production::WeaponGenerator* generator = nullptr;
    // The animation events in the order they fired.
    std::vector<std::string> events;

    // One recipe per level: each a list of {type, amount}.
    static platform::Json Recipe(std::vector<std::pair<std::string, int>> lines) {
        // Starting from an explicit array makes a recipe without lines give [] and not null.
        platform::Json requirements = platform::Json::array();
        for (const auto& [type, amount] : lines)
            requirements.push_back({{"type", type}, {"amount", amount}});
        // Recipe({{"Wood", 2}}) gives {"requirements": [{"type": "Wood", "amount": 2}],
        // "finalProduct": "Sword"}.
        return {{"requirements", requirements}, {"finalProduct", "Sword"}};
    }

    // A failed ASSERT returns from Register alone, not from the test that called it.
    void Register(const std::vector<platform::Json>& recipes, const std::vector<int>& prices,
                  int inputLimit = 8, int outputLimit = 6) {
        content::RegisterItemTemplates(engine);
        // Assigning the whole list replaces earlier prices instead of adding to them.
        engine.assets().List<int>(content::kWeaponGeneratorUpgradeCostList).items = prices;
        const platform::Json pile = {{"itemLimit", inputLimit},
                                     {"moveDuration", 0},
                                     {"arcHeight", 1},
                                     {"space", {0.4, 0.2, 0.4}},
                                     {"groundSize", {2, 2}}};
        // This is a copy, so the new limit leaves the input piles alone: by default they keep 8
        // while the output gets 6.
        platform::Json output = pile;
        output["itemLimit"] = outputLimit;
        const platform::Json file = {{"generateInterval", 1.0},
                                     {"recipes", recipes},
                                     {"inputPiles", pile},
                                     {"outputPile", output},
                                     {"pickupInterval", 0.2}};
        content::ContentError error;
        ASSERT_TRUE(content::RegisterGenerators(engine, file, "production.json", error)) << error.Describe();
    }

    // Builds the generator and gives it the record (as its handler does).
    Production::WeaponGenerator& Open() {
        // Piles the test already put in slots 0 and 1 survive the resize; the loop fills just the
        // null slots.
        record->receivedItemStacks.resize(2);
        for (auto& pile : record->receivedItemStacks) {
            if (!pile) pile = std::make_shared<StackData>();
        }
        platform::GameObject* object = engine.Instantiate(content::kWeaponGeneratorTemplate);
        generator = object->GetComponent<Production::WeaponGenerator>();
        // Bound before Init, so an event fired from Init onwards is recorded too.
        for (const char* name : {"ItemGenerateProcessStarted", "SpawnItem", "ItemGenerateProcessEnded"})
            generator->factoryAnimator->Bind(name, [this, name] { events.emplace_back(name); });
        generator->Init(record);
        return *generator;
    }

    StackController& Input(int i) const {
        return *generator->receivedItemStacks[static_cast<std::size_t>(i)];
    }
    StackController& Output() const { return *generator->generatedItemStack; }
    // Counts the slots that hold an item. A slot can be null, so the size of the list may be
    // higher: item, null, item gives 2.
    static int Landed(const StackController& stack) {
        int n = 0;
        for (const auto& item : stack.items)
            n += item ? 1 : 0;
        return n;
    }
    // Writes straight to the pile's data, where Fill goes through a controller and creates the
    // item in the world.
    static void Put(StackData& pile, const std::string& type, int count) {
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<StackItemData>();
            item->type = type;
            pile.itemData.push_back(item);
        }
    }

    // Runs frame by frame until `done` holds; the game seconds it took, or -1.
    template <class Done>
    double SecondsUntil(Done done, double limit) {
        // The condition is tested before each tick, so one that holds already gives 0 without
        // running a frame. The last test after the loop catches a condition that the final tick
        // fulfilled, and makes a limit of 0 still test once.
        const double start = engine.time().time;
        while (engine.time().time - start < limit) {
            if (done()) return engine.time().time - start;
            engine.Tick(kFrame);
        }
        return done() ? engine.time().time - start : -1.0;
    }

    platform::Variable<int>& gold() { return engine.assets().Var<int>("goldAmount"); }

    // Plain pointers to parts that live in the engine; owner stays null for a bot, so check it
    // before use.
    struct Carrier {
        platform::GameObject* object = nullptr;
        CrewController* crew = nullptr;
        OwnerController* owner = nullptr;
        StackController* bag = nullptr;

        int Count(const std::string& type) const {
            int n = 0;
            for (const auto& item : bag->items)
                n += item && item->data->type == type ? 1 : 0;
            return n;
        }
    };

    // A character tagged "Player" away from the station: the player (gold counting into
    // "goldAmount") or a farming bot.
    Carrier MakeCarrier(bool isPlayer, int bagLimit = 12) {
        Carrier carrier;
        platform::GameObject& object = engine.CreateObject(isPlayer ? "Player" : "Bot");
        // Bots carry this tag as well, so the tag does not tell the two kinds apart; the owner
        // component does.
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
            auto& goldStack = goldObject.AddComponent<StackController>();
            // Unlike the bag's items, coins take time to move: 0.1 s is about six frames of 1/60
            // s.
            goldStack.moveDuration = 0.1f;
            goldStack.itemLimit = 100;
            carrier.owner = &object.AddComponent<OwnerController>();
            carrier.owner->crewController = carrier.crew;
            carrier.owner->goldStack = &goldStack;
            carrier.owner->gold = &gold();
        } else {
            carrier.crew->Init(botBags_.emplace_back(), false);
        }
        carrier.object = &object;
        RunFrames(1);
        return carrier;
    }

    // Each item must be accepted by the bag, so a count above its free room fails the test.
    void Fill(const Carrier& carrier, const std::string& type, int count) {
        for (int i = 0; i < count; ++i) {
            auto data = std::make_shared<StackItemData>();
            data->type = type;
            ASSERT_TRUE(carrier.bag->AddItem(carrier.bag->GenerateItem(data)));
        }
    }
    // No frame runs here; the test has to tick before the station can react.
    void MoveTo(const Carrier& carrier, const glm::vec3& position) {
        carrier.object->transform().SetPosition(position);
    }

private:
    // A deque keeps references to its elements valid while it grows at the end, so adding another
    // bot does not disturb the bag data given to an earlier one.
    std::deque<CrewData> botBags_;
};

}  // namespace production_testing
