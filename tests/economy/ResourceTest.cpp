#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>

#include "economy/ResourceWorld.h"
#include "platform/ParticleEffect.h"

namespace {

using resource_testing::Crew;
using ResourceSource::ResourceGenerator;
using ResourceSource::ResourceSourceController;

// With the test values: 0.1 s before the hit, 0.25 s after it, then one frame to look again.
constexpr int kHitFrames = 6;
constexpr int kSwingFrames = 6 + 15 + 1;
// The squash before an item pops out, and the 0.5 s flight to its drop point.
constexpr int kPopFrames = 6;
constexpr int kDropFrames = 30;
// Regrowth: 2 s of the clock in question.
constexpr int kRegrowthFrames = 120;

float Horizontal(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The level children of a node that are shown.
std::vector<int> ShownLevels(const ResourceGenerator& node) {
    std::vector<int> shown;
    for (int i = 0; i < node.resourceParent->childCount(); ++i) {
        if (node.resourceParent->GetChild(i)->gameObject().activeSelf()) shown.push_back(i);
    }
    return shown;
}

class ResourceHarvestTest : public resource_testing::ResourceWorld {};

// Between two trees: a swing every 22 frames, each hit 6 frames after its swing taking one unit of
// each tree, and every unit arriving in the bag.
TEST_F(ResourceHarvestTest, SwingsAtAFixedRhythmAndHitsEveryNodeInReach) {
    ResourceSourceController& forest = Field("Forest");
    ResourceGenerator& left = *forest.generators[0];
    ResourceGenerator& right = *forest.generators[1];
    Crew& crew = AddCrew({0, 0, 0});

    std::vector<std::uint64_t> swingFrames;
    std::vector<std::uint64_t> hitFrames;
    int lastLeft = left.ResourceLevel();
    while (swingFrames.size() < 3 && Frame() < 200) {
        const std::size_t before = crew.swings.size();
        RunFrames(1);
        if (crew.swings.size() > before) swingFrames.push_back(Frame());
        if (left.ResourceLevel() != lastLeft) {
            hitFrames.push_back(Frame());
            lastLeft = left.ResourceLevel();
            EXPECT_EQ(right.ResourceLevel(), lastLeft) << "both trees are hit by the same swing";
        }
    }
    ASSERT_EQ(swingFrames.size(), 3u);
    EXPECT_EQ(swingFrames[1] - swingFrames[0], static_cast<std::uint64_t>(kSwingFrames));
    EXPECT_EQ(swingFrames[2] - swingFrames[1], static_cast<std::uint64_t>(kSwingFrames));
    ASSERT_GE(hitFrames.size(), 2u);
    EXPECT_EQ(hitFrames[0], swingFrames[0] + kHitFrames);
    EXPECT_EQ(hitFrames[1], swingFrames[1] + kHitFrames);
    EXPECT_EQ(crew.swings, (std::vector<std::string>{"Wood", "Wood", "Wood"}));
    EXPECT_EQ(crew.ShownTools(), std::vector<std::string>{"Axe"});

    // Two items per swing: five swings empty both trees; then there is nothing to swing at.
    RunFrames(5 * kSwingFrames + kPopFrames + kDropFrames);
    EXPECT_EQ(crew.swings.size(), 5u);
    EXPECT_EQ(left.ResourceLevel(), 0);
    EXPECT_EQ(right.ResourceLevel(), 0);
    EXPECT_EQ(crew.BagCount(), 10u);
    for (const auto& record : crew.bag->data->itemData)
        EXPECT_EQ(record->type, "Wood");
}

// One hit: the node squashes for 0.1 s, then an item appears above it at height 1 and flies for
// moveDuration to a drop point 1 above the node and at most 2 away, and only then goes to the bag.
TEST_F(ResourceHarvestTest, AHitPopsAnItemOutToADropPointBeforeTheBag) {
    // Raised, so that "height 1" and "1 above the node" differ.
    ResourceSourceController& forest = Field("Forest", {0, 0.5f, 0});
    ResourceGenerator& tree = *forest.generators[0];
    Crew& crew = AddCrew(kAway);
    RunFrames(1);
    const glm::vec3 node = tree.transform().position();
    const std::size_t before = ItemCount();

    tree.GetResource(crew.crew);
    EXPECT_EQ(tree.ResourceLevel(), 4);
    RunFrames(kPopFrames - 1);
    EXPECT_EQ(ItemCount(), before) << "the item waits for the squash";
    RunFrames(1);
    ASSERT_EQ(ItemCount(), before + 1);
    StackItem* item = engine.FindObjectsOfType<StackItem>().back();
    EXPECT_EQ(item->data->type, "Wood");
    EXPECT_FLOAT_EQ(item->transform().position().x, node.x);
    EXPECT_FLOAT_EQ(item->transform().position().y, 1.0f);
    EXPECT_FLOAT_EQ(item->transform().position().z, node.z);
    const glm::vec3 squashed = tree.resourceParent->localScale();
    EXPECT_FLOAT_EQ(squashed.x, 0.85f);
    EXPECT_FLOAT_EQ(squashed.y, 1.15f);

    RunFrames(kPopFrames);
    EXPECT_FLOAT_EQ(tree.resourceParent->localScale().y, 1.0f) << "back to size 0.1 s later";
    RunFrames(kDropFrames - kPopFrames - 1);
    EXPECT_EQ(crew.BagCount(), 0u) << "still flying to its drop point";
    RunFrames(1);
    ASSERT_EQ(crew.BagCount(), 1u);
    ASSERT_EQ(crew.bag->UpdateItems.size(), 1u);
    const glm::vec3 drop = crew.bag->UpdateItems.front().StartPosition;
    EXPECT_LE(Horizontal(drop, node), 2.0f + 1e-4f);
    EXPECT_FLOAT_EQ(drop.y, node.y + 1.0f);
}

TEST_F(ResourceHarvestTest, DropPointsCoverTheDiscOfRadiusTwo) {
    ResourceGenerator& tree = *Field("Forest", {5, 0.5f, -3}).generators[0];
    const glm::vec3 node = tree.transform().position();
    float farthest = 0;
    for (int i = 0; i < 400; ++i) {
        const glm::vec3 drop = tree.GetTargetPositionForResource();
        ASSERT_FLOAT_EQ(drop.y, node.y + 1.0f);
        farthest = std::max(farthest, Horizontal(drop, node));
    }
    EXPECT_LE(farthest, 2.0f + 1e-4f);
    EXPECT_GT(farthest, 1.8f);
}

// A rock of three units hit four times: three items; the fourth hit does nothing at all.
TEST_F(ResourceHarvestTest, AnEmptyNodeIgnoresHits) {
    ResourceGenerator& rock = *Field("StoneMine").generators[0];
    Crew& crew = AddCrew(kAway);
    RunFrames(1);
    for (int expected : {2, 1, 0}) {
        rock.GetResource(crew.crew);
        EXPECT_EQ(rock.ResourceLevel(), expected);
        EXPECT_EQ(ShownLevels(rock), std::vector<int>{expected});
        RunFrames(kPopFrames + kDropFrames + 1);
    }
    EXPECT_EQ(crew.BagCount(), 3u);

    rock.hitParticle->Clear();
    const std::size_t items = ItemCount();
    EXPECT_FALSE(rock.TryToDecreaseResourceLevel());
    rock.GetResource(crew.crew);
    EXPECT_FALSE(engine.tweens().IsTweening(rock.resourceParent)) << "no squash";
    RunFrames(kPopFrames + kDropFrames + 1);
    EXPECT_EQ(rock.ResourceLevel(), 0);
    EXPECT_EQ(ItemCount(), items) << "no item";
    EXPECT_EQ(rock.hitParticle->particleCount(), 0u) << "no chips";
}

// An emptied node refills regrowthDuration seconds of real time after its last unit, however fast
// the game clock runs (even stopped), with a squash of 0.2 s and 0.1 s back.
class ResourceRegrowthOnRealTime : public resource_testing::ResourceWorld,
                                   public ::testing::WithParamInterface<double> {};

TEST_P(ResourceRegrowthOnRealTime, AnEmptiedNodeRefillsOnTheRealClock) {
    ResourceGenerator& rock = *Field("StoneMine").generators[0];
    engine.SetTimeScale(GetParam());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rock.TryToDecreaseResourceLevel());
    ASSERT_EQ(rock.ResourceLevel(), 0);

    RunFrames(kRegrowthFrames - 1);
    EXPECT_EQ(rock.ResourceLevel(), 0);
    RunFrames(1);
    EXPECT_EQ(rock.ResourceLevel(), 3);
    EXPECT_EQ(ShownLevels(rock), std::vector<int>{3}) << "shown at once, at the start of the squash";
    if (GetParam() == 0.0) return;  // tweens run on the game clock

    // 0.2 s and 0.1 s of game time, counted from the frame of the refill.
    const auto frames = [&](double gameSeconds) {
        return static_cast<int>(std::lround(gameSeconds * 60 / GetParam()));
    };
    RunFrames(frames(0.2) - 1);
    EXPECT_LT(rock.resourceParent->localScale().y, 1.15f - 1e-4f);
    RunFrames(1);
    EXPECT_NEAR(rock.resourceParent->localScale().y, 1.15f, 1e-4f);
    EXPECT_NEAR(rock.resourceParent->localScale().x, 0.85f, 1e-4f);
    RunFrames(frames(0.1));
    EXPECT_NEAR(rock.resourceParent->localScale().y, 1.0f, 1e-4f);
    EXPECT_FALSE(engine.tweens().IsTweening(rock.resourceParent));
}

INSTANTIATE_TEST_SUITE_P(TimeScales, ResourceRegrowthOnRealTime, ::testing::Values(1.0, 0.5, 0.0));

class ResourceRegrowthTest : public resource_testing::ResourceWorld {
protected:
    // Runs until the node's zone is empty; the frame it happened.
    std::uint64_t UntilLeft(const ResourceGenerator& node) {
        EXPECT_TRUE(RunUntil([&] { return !node.HasWorker(); }, 10));
        return Frame();
    }
};

// A harvester takes one unit and walks off: the node refills after regrowthDuration of game time
// (here the game runs twice as fast) without anybody inside.
TEST_F(ResourceRegrowthTest, APartlyHarvestedNodeRefillsOnceLeftAlone) {
    ResourceSourceController& forest = Field("Forest");
    ResourceGenerator& tree = *forest.generators[0];
    Crew& crew = AddCrew({-1.5f, 0, 0.5f});
    ASSERT_TRUE(RunUntil([&] { return tree.ResourceLevel() == 4; }, 30));
    EXPECT_TRUE(tree.HasWorker());
    EXPECT_TRUE(forest.HasWorker());

    engine.SetTimeScale(2.0);
    crew.MoveTo(kAway);
    UntilLeft(tree);
    EXPECT_FALSE(forest.HasWorker());
    RunFrames(kRegrowthFrames / 2 - 1);
    EXPECT_EQ(tree.ResourceLevel(), 4);
    RunFrames(1);
    EXPECT_EQ(tree.ResourceLevel(), 5);
}

// Somebody coming back before the refill cancels it; it waits again from the next leave.
TEST_F(ResourceRegrowthTest, ComingBackCancelsTheRefill) {
    ResourceGenerator& tree = *Field("Forest").generators[0];
    platform::GameObject& visitor = AddVisitor({-1.5f, 0, 0.5f});
    RunFrames(2);
    ASSERT_TRUE(tree.HasWorker());
    tree.TryToDecreaseResourceLevel();
    tree.TryToDecreaseResourceLevel();

    visitor.transform().SetPosition(kAway);
    UntilLeft(tree);
    RunFrames(kRegrowthFrames / 2);
    visitor.transform().SetPosition({-1.5f, 0, -0.5f});
    ASSERT_TRUE(RunUntil([&] { return tree.HasWorker(); }, 10));
    RunFrames(2 * kRegrowthFrames);
    EXPECT_EQ(tree.ResourceLevel(), 3) << "nobody harvests, nothing refills while someone stands there";

    visitor.transform().SetPosition(kAway);
    UntilLeft(tree);
    RunFrames(kRegrowthFrames - 1);
    EXPECT_EQ(tree.ResourceLevel(), 3);
    RunFrames(1);
    EXPECT_EQ(tree.ResourceLevel(), 5);
}

// The refill of an emptied node is not held back by someone staying, and only "Player" counts.
TEST_F(ResourceRegrowthTest, AnEmptiedNodeRefillsWithSomeoneInside) {
    ResourceSourceController& forest = Field("Forest");
    ResourceGenerator& tree = *forest.generators[0];
    AddVisitor({-1.5f, 0, 0.5f}, "Item");
    RunFrames(2);
    EXPECT_FALSE(forest.HasWorker()) << "an item is nobody";
    AddVisitor({-1.5f, 0, -0.5f});
    RunFrames(2);
    ASSERT_TRUE(forest.HasWorker());

    while (tree.TryToDecreaseResourceLevel()) {
    }
    RunFrames(kRegrowthFrames);
    EXPECT_EQ(tree.ResourceLevel(), 5);
    EXPECT_TRUE(tree.HasWorker());
}

class ResourceHarvesterTest : public resource_testing::ResourceWorld {};

// Between a rock and a metal vein: one item of each per swing; the tool and the swing's type are
// the rock's, the node the query finds first.
TEST_F(ResourceHarvesterTest, TwoKindsInReachGiveOneOfEachPerSwing) {
    Field("StoneMine");
    Crew& crew = AddCrew({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return crew.swings.size() == 2; }));
    EXPECT_EQ(crew.swings, (std::vector<std::string>{"Stone", "Stone"}));
    EXPECT_EQ(crew.ShownTools(), std::vector<std::string>{"Pickaxe"});
    RunFrames(kHitFrames + kPopFrames + kDropFrames + 1);
    std::multiset<std::string> types;
    for (const auto& record : crew.bag->data->itemData)
        types.insert(record->type);
    EXPECT_EQ(types, (std::multiset<std::string>{"Metal", "Metal", "Stone", "Stone"}));
}

// Only empty nodes in reach: no swing, and the tool stays out; nothing in reach puts it away.
TEST_F(ResourceHarvesterTest, EmptyNodesGetNoSwingAndKeepTheTool) {
    ResourceSourceController& forest = Field("Forest");
    Crew& crew = AddCrew({-1.5f, 0, 0.5f});  // out of reach of the second tree
    ASSERT_TRUE(RunUntil([&] { return forest.generators[0]->ResourceLevel() == 0; }));
    EXPECT_EQ(forest.generators[1]->ResourceLevel(), 5);
    const std::size_t swings = crew.swings.size();
    EXPECT_EQ(swings, 5u);

    RunFrames(3 * kSwingFrames);
    EXPECT_EQ(crew.swings.size(), swings);
    EXPECT_EQ(crew.ShownTools(), std::vector<std::string>{"Axe"});

    crew.MoveTo(kAway);
    RunFrames(2);
    EXPECT_TRUE(crew.ShownTools().empty());
}

// A bag of three: items that arrive once it is full are destroyed, their units stay taken, the
// tools go away at the next look; taking an item out starts the swings again.
TEST_F(ResourceHarvesterTest, AFullBagStopsHarvestingAndDropsLateItems) {
    ResourceSourceController& forest = Field("Forest");
    Crew& crew = AddCrew({0, 0, 0}, 3);
    RunFrames(6 * kSwingFrames);
    EXPECT_EQ(crew.BagCount(), 3u);
    EXPECT_EQ(ItemCount(), 3u) << "late items are destroyed on arrival";
    const int taken = 10 - forest.generators[0]->ResourceLevel() - forest.generators[1]->ResourceLevel();
    EXPECT_EQ(taken, 2 * static_cast<int>(crew.swings.size()));
    EXPECT_GT(taken, 3);
    EXPECT_TRUE(crew.ShownTools().empty());

    const std::size_t swings = crew.swings.size();
    StackItem* taken_out = crew.bag->TakeLastItem();
    ASSERT_NE(taken_out, nullptr);
    engine.Destroy(&taken_out->gameObject());
    RunFrames(1);
    EXPECT_EQ(crew.swings.size(), swings + 1);
    EXPECT_EQ(crew.ShownTools(), std::vector<std::string>{"Axe"});
}

// The loop ends with the character's deactivation and starts again when it comes back.
TEST_F(ResourceHarvesterTest, HarvestingResumesAfterTheCharacterWasAway) {
    Field("Forest");
    Crew& crew = AddCrew({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return crew.swings.size() == 1; }));
    crew.object->SetActive(false);
    RunFrames(2 * kSwingFrames);
    EXPECT_EQ(crew.swings.size(), 1u);
    crew.object->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(crew.swings.size(), 2u);
}

TEST_F(ResourceHarvesterTest, EachToolShowsForExactlyItsItemType) {
    Crew& crew = AddCrew(kAway);
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Wood", {"Axe"}},
        {"Stone", {"Pickaxe"}},
        {"Metal", {"MetalPickaxe"}},
        {"Fish", {"Harpoon"}},
        {"Corn", {"Sickle"}},
        {"wood", {}},
        {"Gold", {}},
        {"", {}},
    };
    EXPECT_TRUE(crew.ShownTools().empty()) << "tools start hidden";
    for (const auto& [type, shown] : cases) {
        crew.tools->SetToolActive(type);
        EXPECT_EQ(crew.ShownTools(), shown) << type;
    }
    crew.tools->SetToolActive("Wood");
    crew.tools->DisableAllTools();
    EXPECT_TRUE(crew.ShownTools().empty());
}

// A character that already holds a tool of that name keeps it; the harvester builds only the rest.
TEST_F(ResourceHarvesterTest, AddHarvesterTakesToolsTheCharacterAlreadyHas) {
    platform::GameObject& character = engine.CreateObject("Character");
    platform::GameObject& hand = engine.CreateObject("Hand", &character.transform());
    platform::GameObject& axe = engine.CreateObject("Axe", &hand.transform());
    content::AddHarvester(character, nullptr, &hand.transform());

    auto* tools = character.GetComponent<ResourceSource::ToolHandler>();
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->tools.size(), content::kHarvestTools.size());
    EXPECT_EQ(tools->tools.front().object, &axe);
    EXPECT_EQ(hand.transform().childCount(), static_cast<int>(content::kHarvestTools.size()));
    EXPECT_EQ(character.transform().Find("ToolMount"), nullptr);
    auto* collector = character.GetComponent<ResourceSource::SourceCollectHandler>();
    EXPECT_EQ(collector->toolHandler, tools);
    EXPECT_FLOAT_EQ(collector->collectRadius, 1.0f);
    EXPECT_FLOAT_EQ(collector->waitBeforeCollect, 0.1f);
    EXPECT_TRUE(collector->resourceLayerMask.Contains(content::ResourceLayer()));
}

// --- Solid nodes --------------------------------------------------------------------------------

struct SolidNodeCase {
    const char* field;
    int node;
    const char* type;
    float halfFootprint;  // the test content's obstacle, half of it

    friend void PrintTo(const SolidNodeCase& c, std::ostream* out) { *out << c.type; }
};

class ResourceSolidNodeTest : public resource_testing::ResourceWorld,
                              public testing::WithParamInterface<SolidNodeCase> {};

// A character running straight at a node from either side stops at its footprint, yet stands in
// its zone and harvests it.
TEST_P(ResourceSolidNodeTest, ACharacterRunningAtANodeStopsAtItsFootprintAndHarvests) {
    const SolidNodeCase& c = GetParam();
    ResourceSourceController& field = Field(c.field);
    RunFrames(1);
    ResourceGenerator& node = *field.generators[static_cast<std::size_t>(c.node)];
    const glm::vec3 centre = node.transform().position();
    constexpr float kCrewRadius = 0.4f;
    for (const float side : {-1.0f, 1.0f}) {
        Crew& crew = AddCrew(centre + glm::vec3(0.0f, 0.0f, 3.0f * side));
        auto* body = crew.object->GetComponent<platform::Rigidbody>();
        for (int frame = 0; frame < 120; ++frame) {
            const glm::vec3 at = crew.object->transform().position();
            body->SetVelocity(glm::vec3(0.0f, 0.0f, centre.z - at.z > 0 ? 4.0f : -4.0f));
            RunFrames(1);
        }
        const glm::vec3 at = crew.object->transform().position();
        EXPECT_GT(std::abs(at.z - centre.z), c.halfFootprint + kCrewRadius - 0.05f)
            << "side " << side << ": walked into the footprint";
        EXPECT_TRUE(node.HasWorker()) << "side " << side;
        EXPECT_NE(std::find(crew.swings.begin(), crew.swings.end(), c.type), crew.swings.end())
            << "side " << side;
        crew.MoveTo(kAway);
        body->SetVelocity(glm::vec3(0.0f));
        RunFrames(2);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ResourceSolidNodeTest,
                         testing::Values(SolidNodeCase{"Forest", 0, "Wood", 0.3f},
                                         SolidNodeCase{"StoneMine", 0, "Stone", 0.45f},
                                         SolidNodeCase{"StoneMine", 1, "Metal", 0.45f},
                                         SolidNodeCase{"CornFarm", 1, "Fish", 1.1f}),
                         [](const testing::TestParamInfo<SolidNodeCase>& info) {
                             return std::string(info.param.type);
                         });

}  // namespace
