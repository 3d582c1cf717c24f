/*
 * Checks resource content in three stages: reading the JSON, building templates from it, and
 * harvesting a field on the island. The reading tests break one value at a time in a small test
 * document and expect an error naming the file, the field and the reason. The template tests
 * register the designer's content, instantiate each field under "ResourceSources/" and inspect its
 * nodes. The last test loads the game scene, creates a field through the data handler and lets a
 * harvester fill its bag. Item templates have to be registered before resource content, because a
 * kind's item type is looked up among them.
 */
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "content/AssetFiles.h"
#include "content/DataHandlers.h"
#include "core/DataCreationHandler.h"
#include "core/IslandSlots.h"
#include "economy/ResourceWorld.h"
#include "platform/Layers.h"
#include "platform/MeshRenderer.h"
#include "platform/NavGeometry.h"
#include "platform/SphereCollider.h"
#include "support/GameWorld.h"

namespace {

using platform::Json;
using ResourceSource::ResourceGenerator;
using ResourceSource::ResourceSourceController;

// --- Checked at load ----------------------------------------------------------------------------

struct BadContent {
    const char* what;
    // Gets a newly built document for each case, so a case may erase or overwrite freely without
    // affecting the next one.
    std::function<void(Json&)> edit;
    // The full path of the expected error, compared exactly, including list indexes such as
    // nodes[1].
    const char* field;
    const char* reason;  // a part of the reason
};

class ResourceContentCheckTest : public testing_support::TestWorld {
protected:
    // Without the item templates the check would already stop at kinds.Tree.itemType, and cases
    // about later fields would never see their own error.
    void SetUp() override { content::RegisterItemTemplates(engine); }

    // Returns the error of a document that must be refused. The expectation is not fatal, so if
    // the document is accepted the caller still gets a default error and its own comparisons
    // report which case it was.
    content::ContentError Read(const Json& json) {
        content::ContentError error;
        content::ResourceSettings settings;
        EXPECT_FALSE(
            content::ReadResourceSettings(json, "resources.json", engine.templates(), settings, error));
        return error;
    }
};

// Each edit leaves the rest of the document valid, so the reported field shows which rule was hit.
// Erasing node 1 of the farm, for instance, leaves a farm that is fine by itself but no fish in
// any field, so the error belongs to "fields" as a whole.
TEST_F(ResourceContentCheckTest, BadValuesNameTheFieldAndTheReason) {
    const BadContent cases[] = {
        {"no reach", [](Json& j) { j["harvester"].erase("collectRadius"); }, "harvester.collectRadius",
         "missing"},
        {"zero reach", [](Json& j) { j["harvester"]["collectRadius"] = 0; }, "harvester.collectRadius",
         "above 0"},
        {"negative wait", [](Json& j) { j["harvester"]["waitBeforeCollect"] = -0.1; },
         "harvester.waitBeforeCollect", "negative"},
        {"text interval", [](Json& j) { j["harvester"]["collectInterval"] = "fast"; },
         "harvester.collectInterval", "number"},
        {"unknown look", [](Json& j) { j["kinds"]["Tree"]["look"] = "Palm"; }, "kinds.Tree.look", "one of"},
        {"coins from a tree", [](Json& j) { j["kinds"]["Tree"]["itemType"] = "Gold"; }, "kinds.Tree.itemType",
         "one of"},
        {"type in lower case", [](Json& j) { j["kinds"]["Tree"]["itemType"] = "wood"; },
         "kinds.Tree.itemType", "one of"},
        {"half a unit", [](Json& j) { j["kinds"]["Rock"]["maxResourceLevel"] = 2.5; },
         "kinds.Rock.maxResourceLevel", "whole number"},
        {"empty node", [](Json& j) { j["kinds"]["Rock"]["maxResourceLevel"] = 0; },
         "kinds.Rock.maxResourceLevel", "whole number"},
        {"too many levels to show", [](Json& j) { j["kinds"]["Rock"]["maxResourceLevel"] = 10; },
         "kinds.Rock.maxResourceLevel", "from 1 to 9"},
        {"instant regrowth", [](Json& j) { j["kinds"]["Corn"]["regrowthDuration"] = 0; },
         "kinds.Corn.regrowthDuration", "above 0"},
        {"negative flight", [](Json& j) { j["kinds"]["Corn"]["moveDuration"] = -1; },
         "kinds.Corn.moveDuration", "negative"},
        {"flat obstacle",
         [](Json& j) {
             j["kinds"]["Pond"]["obstacle"] = {2.2, 0};
         },
         "kinds.Pond.obstacle", "above 0"},
        {"obstacle as wide as the zone",
         [](Json& j) {
             // Only the second side changes the outcome: half of 2.0 puts the obstacle 1.0 from
             // the node's centre, which has to count as reaching the zone's edge.
             j["kinds"]["Rock"]["obstacle"] = {0.9, 2.0};
         },
         "kinds.Rock.obstacle", "reaches the edge of the node's zone"},
        {"bot outside the zone",
         [](Json& j) {
             j["kinds"]["Tree"]["botTarget"] = {0, 0, -1.2};
         },
         "kinds.Tree.botTarget", "outside the node's zone"},
        {"bot inside the trunk",
         [](Json& j) {
             // The target is 0.5 from the centre, while the tree's obstacle in the test content
             // reaches only 0.3. It must still be refused, so the check has to keep more distance
             // than the bare footprint.
             j["kinds"]["Tree"]["botTarget"] = {0, 0, -0.5};
         },
         "kinds.Tree.botTarget", "obstacle"},
        {"unknown field", [](Json& j) { j["fields"]["Swamp"] = j["fields"]["Forest"]; }, "fields.Swamp",
         "unlock keys are Forest, StoneMine, CornFarm"},
        {"missing field", [](Json& j) { j["fields"].erase("CornFarm"); }, "fields.CornFarm", "missing"},
        {"field too large for a slot",
         [](Json& j) {
             // Twelve units wide means 6 on either side of the centre, more than the 5.5 that the
             // template test below allows a zone to reach.
             j["fields"]["Forest"]["groundSize"] = {12, 8};
         },
         "fields.Forest.groundSize", "fits its slot"},
        {"no nodes", [](Json& j) { j["fields"]["Forest"]["nodes"] = Json::array(); }, "fields.Forest.nodes",
         "non-empty"},
        {"unknown kind", [](Json& j) { j["fields"]["Forest"]["nodes"][1]["kind"] = "Oak"; },
         "fields.Forest.nodes[1].kind", "no kind"},
        {"zone beyond the ground",
         [](Json& j) {
             j["fields"]["Forest"]["nodes"][0]["position"] = {-4.5, 0, 0};
         },
         "fields.Forest.nodes[0].position", "outside the field's ground"},
        {"overlapping rocks",
         [](Json& j) {
             // Only node 1 moves, and the error is expected at node 1, the later of the
             // overlapping pair.
             j["fields"]["StoneMine"]["nodes"][1]["position"] = {-0.5, 0, 0};
         },
         "fields.StoneMine.nodes[1]", "overlaps"},
        {"bot target in another rock",
         [](Json& j) {
             // The edit moves node 1, but the error is expected at node 0: its bot target is the
             // one that now lies in the other rock's obstacle.
             j["fields"]["StoneMine"]["nodes"][1]["position"] = {-1.2, 0, -1.4};
         },
         "fields.StoneMine.nodes[0]", "blocked by the obstacle of node 1"},
        {"no fish anywhere", [](Json& j) { j["fields"]["CornFarm"]["nodes"].erase(1); }, "fields",
         "\"Fish\""},
    };
    for (const BadContent& bad : cases) {
        Json json = resource_testing::TestContent();
        bad.edit(json);
        const content::ContentError error = Read(json);
        EXPECT_EQ(error.file, "resources.json") << bad.what;
        // Field paths must match exactly, while the reason below only has to contain the given
        // words, so its wording can grow without breaking the cases.
        EXPECT_EQ(error.field, bad.field) << bad.what << ": " << error.Describe();
        EXPECT_NE(error.reason.find(bad.reason), std::string::npos) << bad.what << ": " << error.Describe();
    }
}

class ResourceContentWithoutItemsTest : public testing_support::TestWorld {};

// The fixture has no SetUp that registers items, so otherwise valid content fails at the first
// item type it needs.
TEST_F(ResourceContentWithoutItemsTest, NodesNeedTheirItemTemplatesAndBadContentRegistersNothing) {
    content::ContentError error;
    EXPECT_FALSE(
        content::RegisterResourceSources(engine, resource_testing::TestContent(), "resources.json", error));
    EXPECT_EQ(error.field, "kinds.Tree.itemType");
    EXPECT_NE(error.reason.find("no item template \"Wood\""), std::string::npos) << error.Describe();
    // A refused document must leave nothing half registered: neither a field template nor the
    // settings asset may be found afterwards.
    EXPECT_FALSE(engine.templates().Has("ResourceSources/Forest"));
    EXPECT_EQ(engine.assets().Find<content::ResourceSettings>(content::kResourceSettingsAsset), nullptr);
}

// --- The designer's file and the templates built from it ----------------------------------------

class ResourceTemplatesTest : public testing_support::TestWorld {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on the
    // templates being registered.
    void SetUp() override {
        content::RegisterItemTemplates(engine);
        content::ContentError error;
        ASSERT_TRUE(content::RegisterResourceSources(engine, error)) << error.Describe();
    }
};

// Every field stands on its slot's footprint with nodes a harvester and a bot can work: zones on
// the "Resource" layer, one shown look per level, obstacles where the node blocks walking, and a
// bot target inside the zone but clear of every obstacle. Together they yield all five resources.
TEST_F(ResourceTemplatesTest, TheThreeFieldsYieldAllFiveResources) {
    const int layer = content::ResourceLayer();
    ASSERT_GE(layer, 0);
    EXPECT_EQ(platform::Layers::LayerToName(layer), content::kResourceLayer);
    const std::pair<const char*, const char*> expected[] = {
        {"Forest", "Wood"}, {"StoneMine", "Stone"}, {"CornFarm", "Corn"}};
    std::set<std::string> yielded;
    std::set<std::string> blocking;
    for (const auto& [key, type] : expected) {
        platform::GameObject* root = engine.Instantiate(std::string("ResourceSources/") + key);
        ASSERT_NE(root, nullptr) << key;
        auto* field = root->GetComponent<ResourceSourceController>();
        ASSERT_NE(field, nullptr);
        field->Init(std::make_shared<ResourceSourceData>(ResourceSourceData{3, key}));
        EXPECT_EQ(field->ResourceType(), type);
        EXPECT_EQ(field->data->slotID, 3);
        // Two is the least that works: bots leave out the last node, so a field with one node
        // would give them nothing to farm.
        ASSERT_GE(field->generators.size(), 2u) << key;
        for (ResourceGenerator* node : field->generators) {
            const std::string where = std::string(key) + "/" + node->gameObject().name();
            yielded.insert(node->ItemType());
            EXPECT_EQ(node->gameObject().layer(), layer) << where;
            auto* zone = node->gameObject().GetComponent<platform::SphereCollider>();
            ASSERT_NE(zone, nullptr) << where;
            EXPECT_TRUE(zone->isTrigger) << where;
            // The zone's outer edge counts, not its centre: a zone of radius 1 may be centred at
            // 4.5, but at 4.6 it would reach 5.6 and fail.
            EXPECT_LE(std::abs(node->transform().localPosition().x) + zone->radius(), 5.5f) << where;
            EXPECT_LE(std::abs(node->transform().localPosition().z) + zone->radius(), 5.5f) << where;
            EXPECT_EQ(node->ResourceLevel(), node->maxResourceLevel) << where;
            // Levels run from 0 to the maximum, so a node of 5 units has 6 children. This is an
            // ASSERT because the loop below fetches a child for each of those levels.
            ASSERT_EQ(node->resourceParent->childCount(), node->maxResourceLevel + 1) << where;
            for (int k = 0; k <= node->maxResourceLevel; ++k) {
                platform::GameObject& look = node->resourceParent->GetChild(k)->gameObject();
                EXPECT_EQ(look.activeSelf(), k == node->maxResourceLevel) << where;
                // The look of level 0 is exempt, so an emptied node may show nothing.
                if (k > 0) {
                    EXPECT_NE(look.GetComponent<platform::MeshRenderer>(), nullptr)
                        << where << " level " << k;
                }
            }
            EXPECT_GT(node->regrowthDuration, 0.0f) << where;
            EXPECT_NE(node->hitParticle, nullptr) << where;
            // The bot target is a world position, so the node's own position is taken off before
            // its horizontal distance is compared with the zone's radius.
            const glm::vec3 target = node->GetBotTargetPosition() - node->transform().position();
            EXPECT_LE(std::hypot(target.x, target.z), zone->radius()) << where;
            if (node->gameObject().GetComponent<platform::NavGeometry>() != nullptr)
                blocking.insert(node->ItemType());
        }
        // The two sets hold copies of the type names, so the comparisons after the loop do not
        // depend on the destroyed nodes.
        engine.Destroy(root);
    }
    EXPECT_EQ(yielded, (std::set<std::string>{"Wood", "Stone", "Metal", "Fish", "Corn"}));
    EXPECT_EQ(blocking, (std::set<std::string>{"Wood", "Stone", "Metal", "Fish"})) << "one walks into corn";
}

// Farming bots pick any node of a field but its last, so the odd node out (the metal vein of the
// mine, the pond of the farm) comes last, where only the player harvests it.
TEST_F(ResourceTemplatesTest, TheOddNodeOfAFieldComesLast) {
    for (const auto& [key, odd] : {std::pair{"StoneMine", "Metal"}, std::pair{"CornFarm", "Fish"}}) {
        platform::GameObject* root = engine.Instantiate(std::string("ResourceSources/") + key);
        auto* field = root->GetComponent<ResourceSourceController>();
        // An empty record is enough here, since neither the slot nor the key is examined.
        field->Init(std::make_shared<ResourceSourceData>());
        EXPECT_EQ(field->generators.back()->ItemType(), odd) << key;
        // Stops one short of the last node. With i + 1 on the left the bound cannot wrap round, as
        // an unsigned size() - 1 would at zero.
        for (std::size_t i = 0; i + 1 < field->generators.size(); ++i) {
            EXPECT_EQ(field->generators[i]->ItemType(), field->ResourceType()) << key << " node " << i;
        }
    }
}

// --- On the island --------------------------------------------------------------------------------

class ResourceIslandTest : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        content::ContentError error;
        ASSERT_TRUE(content::RegisterResourceSources(engine, error)) << error.Describe();
    }
};

// A forest unlocked on slot 2 stands there with its record; a harvester by its first tree fills
// its bag with wood, and every swing is announced on the feedback channel.
TEST_F(ResourceIslandTest, AForestOnASlotIsHarvested) {
    ASSERT_TRUE(engine.LoadScene("Game"));
    auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
        content::kDataCreationHandlerAsset);
    auto* slots = engine.assets().Find<DataManagement::IslandSlots>(content::kIslandSlotsAsset);
    ASSERT_NE(creation, nullptr);
    ASSERT_NE(slots, nullptr);
    ASSERT_TRUE(creation->CreateData("Forest", 2));

    platform::Transform* slot = slots->Slot(2);
    ASSERT_NE(slot, nullptr);
    // Searching below the slot's object proves that the field was attached to slot 2, not merely
    // created somewhere in the scene.
    auto* field = slot->gameObject().GetComponentInChildren<ResourceSourceController>();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->data, nullptr);
    EXPECT_EQ(field->data->key, "Forest");
    EXPECT_EQ(field->data->slotID, 2);
    EXPECT_EQ(field->ResourceType(), "Wood");

    // Declared before the subscription because the callback captures it by reference; locals are
    // destroyed in reverse order, so the list outlives the subscription.
    std::vector<std::string> announced;
    auto subscription = engine.assets()
                            .Chan<std::string>(content::kResourceCollectChannel)
                            .Subscribe([&](const std::string& type) { announced.push_back(type); });

    // The crew writes its bag into this record, which is read back at the end of the test. It
    // therefore has to outlive the character, which is destroyed before the test returns.
    CrewData record;
    engine.BeginBuild();
    platform::GameObject& character = engine.CreateObject("Harvester");
    // Zones count only objects tagged "Player" as workers, so the HasWorker check at the end
    // depends on this tag.
    character.SetTag("Player");
    // The bot target lies inside the tree's zone and clear of obstacles, so the harvester can work
    // without having to walk.
    character.transform().SetPosition(field->generators[0]->GetBotTargetPosition());
    character.AddComponent<platform::Rigidbody>();
    character.AddComponent<platform::SphereCollider>().SetRadius(0.4f);
    auto& bag = engine.CreateObject("Bag", &character.transform()).AddComponent<StackController>();
    // Harvesting must end at exactly this limit: the bag is expected to hold 6 items after the
    // run, however much wood is left.
    bag.itemLimit = 6;
    auto& crew = character.AddComponent<CrewController>();
    crew.bagStack = &bag;
    content::AddHarvester(character, &crew);
    engine.EndBuild();
    crew.Init(record, false);

    RunSeconds(12);
    EXPECT_EQ(record.bagStackData.itemData.size(), 6u);
    for (const auto& item : record.bagStackData.itemData)
        EXPECT_EQ(item->type, "Wood");
    // Checked fatally because front() on an empty list is undefined.
    ASSERT_FALSE(announced.empty());
    EXPECT_EQ(announced.front(), "Wood");
    EXPECT_TRUE(field->HasWorker());
    engine.Destroy(&character);
}

}  // namespace
