/*
 * Tests the bot's decisions and timed routines one at a time, in small worlds built from hand-made
 * stores, fields and bots. Init gives a bot its record and sets it going; tests of a single step
 * then stop its routines and start just the one under test, so nothing else moves the bot or
 * changes its bag. Choices made at random are repeated many times and judged by the set or number
 * of results. Later tests cover the hit flash, the wiring of the bot template and the validation
 * of the crew settings file.
 */
#include <set>
#include <string>
#include <vector>

#include "characters/BotCrewWorld.h"
#include "characters/CrewMeshController.h"
#include "characters/HarpoonAnimationController.h"
#include "content/PlayerTemplate.h"
#include "content/UpgradePanel.h"
#include "economy/SourceCollectHandler.h"
#include "platform/Animator.h"
#include "platform/MeshRenderer.h"
#include "platform/Variable.h"

namespace {

using bot_testing::BotCrewWorld;
using ResourceSource::ResourceGenerator;

class BotCrewTest : public BotCrewWorld {};

// Which node the choice lands on, by field, over many tries.
struct Landing {
    std::set<const ResourceGenerator*> nodes;
    int none = 0;
};

TEST_F(BotCrewTest, TheBagIsEmptiedOnlyWhenTheClientWantsNothingOfIt) {
    struct Case {
        const char* what;
        std::vector<std::string> bag;
        std::vector<Product> order;
        std::vector<std::string> after;
    };
    // The bag is emptied if two things hold: no item in it matches a line with an amount above 0,
    // and some line above 0 can be farmed in this scene. Wood against one box and one Stone is
    // thrown away, as Stone can be fetched instead. Wood against one box and zero Stone stays, as
    // that Stone line asks for nothing.
    const Case cases[] = {
        {"a line of 0 wants nothing", {"Wood", "Wood", "Wood", "Wood"}, {{"Stone", 2}, {"Wood", 0}}, {}},
        {"one wanted item keeps the rest", {"Wood", "Stone"}, {{"Stone", 3}}, {"Wood", "Stone"}},
        {"an empty bag stays empty", {}, {{"Stone", 2}}, {}},
        // Nothing else to fetch for this client: throwing the load away would gain nothing.
        {"only a product nobody farms", {"Wood"}, {{"WeaponBox", 1}}, {"Wood"}},
        {"a product nobody farms beside a farmed one", {"Wood"}, {{"WeaponBox", 1}, {"Stone", 1}}, {}},
        {"a farmed line of 0 beside the product", {"Wood"}, {{"WeaponBox", 1}, {"Stone", 0}}, {"Wood"}},
        {"a line for no field of this scene", {"Wood"}, {{"Fish", 2}}, {"Wood"}},
    };
    // The scene's fields: stone and wood grow here, fish and boxes do not.
    MakeField("Stone", 2, {30, 0, 0});
    MakeField("Wood", 2, {-30, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BotCrewController& bot = MakeBot();
        // Init fills the bag from the record, but it also starts the bot's own cycle, which could
        // change the bag before the check does.
        bot.Init(Record(c.bag));
        // Only the check itself runs.
        bot.StopAllRoutines();
        ASSERT_EQ(bot.bagStack->items.size(), c.bag.size());
        StoreController& store = MakeStore(c.order);
        const platform::RoutineHandle check = bot.StartRoutine(bot.HandleUnwantedBagItems(store));
        // The check has to finish by itself within two frames, also in the cases where it throws
        // nothing away.
        RunFrames(2);
        EXPECT_FALSE(check.IsRunning());
        // The record and the visible stack are checked separately, since clearing one of them
        // alone would leave the two out of step.
        EXPECT_EQ(BagTypes(bot), c.after);
        EXPECT_EQ(bot.bagStack->items.size(), c.after.size());
        // Both go before the next case, so the next row again meets one bot and one store.
        engine.Destroy(&bot.gameObject());
        engine.Destroy(&store.gameObject());
        RunFrames(1);
    }
}

// An item still flying into the bag when it is emptied lands after the clear: it goes too, or
// the bot would carry an item its record no longer has.
TEST_F(BotCrewTest, AnEmptiedBagStaysEmptyWhenAnItemWasStillFlyingIn) {
    MakeField("Stone", 2, {30, 0, 0});
    BotCrewController& bot = MakeBot();
    bot.Init(Record({"Wood"}));
    bot.StopAllRoutines();
    auto flying = std::make_shared<StackItemData>();
    flying->type = "Wood";
    ASSERT_TRUE(bot.bagStack->AddItem(bot.bagStack->GenerateItem(flying)));
    // Proves that the item is still in flight. Had it landed already, the test would only repeat
    // the plain case of a full clear.
    ASSERT_FALSE(bot.bagStack->UpdateItems.empty());
    StoreController& store = MakeStore({{"Stone", 2}});
    const platform::RoutineHandle check = bot.StartRoutine(bot.HandleUnwantedBagItems(store));
    // Gives the flying item time to land, so that a late arrival would show up in the checks
    // below.
    RunSeconds(1.0);
    EXPECT_FALSE(check.IsRunning());
    EXPECT_TRUE(BagTypes(bot).empty());
    EXPECT_TRUE(bot.bagStack->items.empty());
    EXPECT_TRUE(bot.bagStack->UpdateItems.empty());
}

TEST_F(BotCrewTest, OneStoreIsTriedPerChoiceAndOnlyOneWithAnOrderIsTaken) {
    BotCrewController& bot = MakeBot();
    // With no store in the scene the choice gives null rather than failing.
    EXPECT_EQ(bot.TryToGetRandomStore(), nullptr);
    StoreController& serving = MakeStore({{"Wood", 2}});
    StoreController& idle = MakeStore({});
    // Two kinds of miss are set up: a store without a client, and one whose client has an empty
    // order list.
    idle.currentClient = nullptr;  // nobody at the desk
    MakeStore({});                 // a client who wants nothing more
    int served = 0;
    int none = 0;
    for (int i = 0; i < 300; ++i) {
        StoreController* chosen = bot.TryToGetRandomStore();
        if (chosen == &serving) {
            ++served;
        } else {
            // A miss must come back as null, never as one of the two stores that have nothing to
            // serve.
            EXPECT_EQ(chosen, nullptr);
            ++none;
        }
    }
    // A miss is not made good by trying the next store: about two tries in three miss.
    EXPECT_GT(served, 60);
    // One store in three can serve, so 300 tries give about 100 hits and 200 misses. The bounds of
    // 60 and 140 lie far enough away that chance will hardly ever cross them, while retrying after
    // a miss would bring the misses to 0.
    EXPECT_GT(none, 140);
}

// The draw leaves out the last index when there is more than one node: three nodes give index 0 or
// 1, two give 0, and a single node gives 0 as well. Other tests here rely on this to know the
// chosen node of a two-node field in advance.
TEST_F(BotCrewTest, TheLastNodeOfAFieldIsChosenOnlyWhenItIsTheOnlyOne) {
    BotCrewController& bot = MakeBot();
    StoreController& store = MakeStore({{"Wood", 2}});
    const Field three = MakeField("Wood", 3);
    std::set<const ResourceGenerator*> chosen;
    for (int i = 0; i < 200; ++i)
        chosen.insert(bot.TryToGetRandomResourceSource(store));
    // Comparing whole sets shows that both of the first two nodes turn up, and that neither the
    // third node nor null ever does.
    EXPECT_EQ(chosen, (std::set<const ResourceGenerator*>{three.nodes[0], three.nodes[1]}));

    // The three-node field has to go first, or the choice could still land on it instead of the
    // single node.
    engine.Destroy(&three.controller->gameObject());
    RunFrames(1);
    const Field one = MakeField("Wood", 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(bot.TryToGetRandomResourceSource(store), one.nodes[0]);
}

TEST_F(BotCrewTest, AFreeFieldOfAnyLineComesBeforeABusyOne) {
    BotCrewController& bot = MakeBot();
    StoreController& store = MakeStore({{"Fish", 2}, {"Corn", 1}});
    const Field fish = MakeField("Fish", 2, {10, 0, 0});
    const Field corn = MakeField("Corn", 2, {-10, 0, 0});
    // Fish is now busy and Corn free. Whichever line is looked at first, the answer must be Corn,
    // and its two nodes leave index 0 as the one possible result.
    Occupy(fish);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(bot.TryToGetRandomResourceSource(store), corn.nodes[0]);
}

TEST_F(BotCrewTest, WithEveryFieldBusyTheBotJoinsTheFirstFieldOfTheFirstLine) {
    BotCrewController& bot = MakeBot();
    StoreController& store = MakeStore({{"Fish", 2}, {"Corn", 1}});
    // Each field has a single node, so the node returned tells which field was picked.
    const Field fish = MakeField("Fish", 1, {10, 0, 0});
    const Field corn = MakeField("Corn", 1, {-10, 0, 0});
    const Field secondCorn = MakeField("Corn", 1, {-10, 0, 10});
    for (const Field* field : {&fish, &corn, &secondCorn})
        Occupy(*field);
    std::set<const ResourceGenerator*> chosen;
    for (int i = 0; i < 100; ++i)
        chosen.insert(bot.TryToGetRandomResourceSource(store));
    // Either line may come first; the second corn field is never the first of its type.
    EXPECT_EQ(chosen, (std::set<const ResourceGenerator*>{fish.nodes[0], corn.nodes[0]}));
}

TEST_F(BotCrewTest, LinesThatNoFieldYieldsGiveNoNode) {
    BotCrewController& bot = MakeBot();
    const Field wood = MakeField("Wood", 2);
    StoreController& boxes = MakeStore({{"WeaponBox", 2}});
    // No field grows the one thing wanted, so the result is null and the caller has to cope with
    // having no node.
    EXPECT_EQ(bot.TryToGetRandomResourceSource(boxes), nullptr);
    // Beside a line a field yields, the box line is passed over while that field is free.
    StoreController& mixed = MakeStore({{"WeaponBox", 2}, {"Wood", 1}});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(bot.TryToGetRandomResourceSource(mixed), wood.nodes[0]);
    // A client who walked off leaves no lines.
    StoreController& empty = MakeStore({});
    EXPECT_EQ(bot.TryToGetRandomResourceSource(empty), nullptr);
    // The client is still there and just has no lines, so the null above comes from the empty list
    // and not from a missing client.
    EXPECT_EQ(empty.currentClient.get()->data->orderList.size(), 0u);
}

// A store whose client wants only crafted boxes keeps the bot choosing: it stays where it is,
// with its bag whole, ready for the next client who wants wood.
TEST_F(BotCrewTest, ABotFacingOnlyBoxOrdersKeepsChoosingAStore) {
    MakeField("Wood", 3);
    StoreController& store = MakeStore({{"WeaponBox", 2}});
    BotCrewController& bot = MakeBot({0, 0, -5});
    bot.Init(Record({"Wood"}));
    // Long enough for repeated choices: the bot must neither set off nor drop its Wood, which no
    // box order would let it replace with something useful.
    RunSeconds(5.0);
    EXPECT_FALSE(bot.agent->hasPath());
    EXPECT_LT(glm::distance(bot.transform().position(), glm::vec3(0, 0, -5)), 0.1f);
    EXPECT_EQ(BagTypes(bot), std::vector<std::string>{"Wood"});
    EXPECT_EQ(bot.bagStack->items.size(), 1u);
    // The next client wants wood: the bot keeps its load and goes to farm more.
    store.data->clientData->orderList.front()->type = "Wood";
    // The order was changed in place, with no event raised, so the bot has to notice it by itself
    // at a later choice.
    RunSeconds(1.0);
    EXPECT_TRUE(bot.agent->hasPath());
    EXPECT_EQ(BagTypes(bot), std::vector<std::string>{"Wood"});
}

TEST_F(BotCrewTest, ABotSwitchedOffAndOnAgainFarmsOn) {
    // With two nodes the choice is sure to be index 0, which lets the end of the test name the
    // node where the bot must stand.
    const Field field = MakeField("Wood", 2, {10, 0, 0});
    MakeStore({{"Wood", 2}}, {-10, 0, 0});
    BotCrewController& bot = MakeBot();
    bot.Init(Record({}));
    RunSeconds(0.5);
    ASSERT_TRUE(bot.agent->hasPath());
    // Switched off in the middle of a walk, so the bot must take up its cycle again when it is
    // reactivated, without a second Init.
    bot.gameObject().SetActive(false);
    RunFrames(2);
    bot.gameObject().SetActive(true);
    RunSeconds(8.0);
    // At its node, waiting for a bag that no node in reach fills.
    EXPECT_LT(glm::distance(bot.transform().position(), field.nodes[0]->GetBotTargetPosition()), 0.5f);
    // The handler is on while the bot farms at a node, so this tells real farming from merely
    // standing in the right place.
    EXPECT_TRUE(bot.sourceCollectHandler->enabled());
}

TEST_F(BotCrewTest, AtAnExhaustedNodeTheBotRoamsAfterTheFirstCheck) {
    const Field field = MakeField("Wood", 2, {0, 0, 0});
    Exhaust(*field.nodes[0]);
    // The Field returned here is a temporary, but the node belongs to the scene, so the reference
    // stays good. With both nodes of the near field exhausted, this is the one node left to roam
    // to.
    ResourceGenerator& far = *MakeField("Wood", 1, {12, 0, 0}).nodes[0];
    Exhaust(*field.nodes[1]);
    BotCrewController& bot = MakeBot(field.nodes[0]->GetBotTargetPosition());
    bot.Init(Record({}));
    bot.StopAllRoutines();
    bot.StartRoutine(bot.WaitUntilFarmingProcessDone(*field.nodes[0]));
    // 1 s before the first look at the bag, then 0.25 s before the first look at the node.
    RunSeconds(1.2);
    // At 1.2 s the first look at the node is still 0.05 s away, so the bot stands idle. The next
    // short run reaches 1.25 s, and the bot must be on its way by then.
    EXPECT_FALSE(bot.agent->hasPath());
    EXPECT_EQ(bot.animator->GetFloat(BotCrewController::SpeedAnimationKey), 0.0f);
    RunSeconds(0.05);
    EXPECT_TRUE(bot.agent->hasPath());
    EXPECT_LT(glm::distance(bot.agent->destination(), far.GetBotTargetPosition()), 0.3f);
    // The animation value follows the walk: 0 while waiting, 1 on the way, and 0 again on arrival.
    EXPECT_EQ(bot.animator->GetFloat(BotCrewController::SpeedAnimationKey), 1.0f);
    RunSeconds(6.0);
    EXPECT_LT(glm::distance(bot.transform().position(), far.GetBotTargetPosition()), 0.5f);
    EXPECT_EQ(bot.animator->GetFloat(BotCrewController::SpeedAnimationKey), 0.0f);
}

TEST_F(BotCrewTest, AFullBagAtTheNodeLeavesAfterTheWaitBeforeTheBagCheck) {
    const Field field = MakeField("Wood", 2, {0, 0, 0});
    BotCrewController& bot = MakeBot(field.nodes[0]->GetBotTargetPosition());
    const int capacity = bot.bagStack->itemLimit;
    // Filled up to the limit read from the bot itself, so the test holds for whatever capacity the
    // settings give.
    bot.Init(Record(std::vector<std::string>(static_cast<std::size_t>(capacity), "Wood")));
    bot.StopAllRoutines();
    ASSERT_TRUE(bot.bagStack->IsFull());
    const platform::RoutineHandle farming =
        bot.StartRoutine(bot.WaitUntilFarmingProcessDone(*field.nodes[0]));
    // Collecting is switched on as soon as the routine starts, before a frame has run and even
    // though the bag is full.
    EXPECT_TRUE(bot.sourceCollectHandler->enabled());
    // The bag is first looked at after 1 s. A full bag therefore still waits at 0.95 s, and at 1 s
    // the routine ends and switches collecting off again.
    RunSeconds(0.95);
    EXPECT_TRUE(farming.IsRunning());
    RunSeconds(0.05);
    EXPECT_FALSE(farming.IsRunning());
    EXPECT_FALSE(bot.sourceCollectHandler->enabled());
}

TEST_F(BotCrewTest, AHitThatLeavesTheCharacterStandingFlashesForAMoment) {
    struct Case {
        int from;
        int to;
        bool flashes;
    };
    // A flash needs a drop that ends above 0. From 10 to 7 flashes; 3 to 0 and 5 to -2 are drops
    // that do not leave the character standing, and 7 to 10 is a gain.
    const Case cases[] = {{10, 7, true}, {3, 0, false}, {7, 10, false}, {5, -2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        BotCrewController& bot = MakeBot();
        platform::Variable<int>& health = bot.gameObject().GetComponent<CharacterHealth>()->health;
        auto* meshes = bot.gameObject().GetComponent<CrewMeshController>();
        ASSERT_NE(meshes, nullptr);
        health.SetValue(c.from);
        // Longer than the 0.15 s of a flash, so one caused by setting the start value is over
        // before the base material is read.
        RunSeconds(0.2);
        engine.assets().Chan<>(content::kBattleStartedChannel).Raise();
        ASSERT_FALSE(meshes->_renderers.empty());
        const platform::MeshRenderer& body = *meshes->_renderers.front();
        const platform::Material* base = body.material();
        // If the two materials were the same, the comparisons below could not tell a flash from
        // none.
        ASSERT_NE(base, meshes->hitMaterial);

        health.SetValue(c.to);
        // Checked before a frame runs: the material has to change within the call that sets the
        // health.
        EXPECT_EQ(body.material(), c.flashes ? meshes->hitMaterial : base);
        // Eight frames come to about 0.13 s, just short of the end of the flash; the ninth
        // completes it.
        RunFrames(8);
        EXPECT_EQ(body.material(), c.flashes ? meshes->hitMaterial : base);
        RunFrames(1);  // 0.15 s
        EXPECT_EQ(body.material(), base);
        // Each renderer must get back its own material, matched by index, and not simply that of
        // the first one.
        for (std::size_t i = 0; i < meshes->_renderers.size(); ++i)
            EXPECT_EQ(meshes->_renderers[i]->material(), meshes->_baseMaterials[i]);
        engine.Destroy(&bot.gameObject());
        RunFrames(1);
    }
}

TEST_F(BotCrewTest, ASecondHitRestartsTheFlash) {
    BotCrewController& bot = MakeBot();
    platform::Variable<int>& health = bot.gameObject().GetComponent<CharacterHealth>()->health;
    auto* meshes = bot.gameObject().GetComponent<CrewMeshController>();
    engine.assets().Chan<>(content::kBattleStartedChannel).Raise();
    health.SetValue(50);
    RunFrames(6);
    health.SetValue(40);
    // This is 14 frames after the first hit but 8 after the second. Had the first timer kept
    // running, it would have ended the flash at frame 9, three frames into the second hit; a
    // restarted one lasts exactly one frame more from here.
    RunFrames(8);
    EXPECT_EQ(meshes->_renderers.front()->material(), meshes->hitMaterial);
    RunFrames(1);
    EXPECT_EQ(meshes->_renderers.front()->material(), meshes->_baseMaterials.front());
}

TEST_F(BotCrewTest, TheTemplateIsACrewMemberThatTheStoresAndFieldsSee) {
    BotCrewController& bot = MakeBot();
    platform::GameObject& root = bot.gameObject();
    EXPECT_TRUE(root.CompareTag(content::kPlayerTag));
    ASSERT_TRUE(bot.crew && bot.sourceCollectHandler && bot.agent && bot.animator && bot.bagStack);
    // Both components must share one bag, or what one of them puts in would not be seen by the
    // other.
    EXPECT_EQ(bot.crew->bagStack, bot.bagStack);
    // Starts off, so that a bot does not collect from nodes it merely walks past; the farming
    // routine switches it on.
    EXPECT_FALSE(bot.sourceCollectHandler->enabled());
    EXPECT_EQ(bot.farmingInterval, 3.0f);
    EXPECT_EQ(bot.waitBeforeBagCheck, 1.0f);
    // The bag grows with the crew bag upgrade's steps, for every bot.
    const int base = bot.bagStack->itemLimit.value();
    platform::Variable<int>& step =
        engine.assets().Var<int>(content::UpgradeIndexVariable(content::kCrewBagUpgrade));
    // The limit has to follow the shared upgrade variable at once, in both directions, with no
    // frame in between.
    step.SetValue(1);
    EXPECT_GT(bot.bagStack->itemLimit.value(), base);
    step.SetValue(0);
    EXPECT_EQ(bot.bagStack->itemLimit.value(), base);

    auto& harpoon = *root.GetComponent<HarpoonAnimationController>();
    ASSERT_NE(harpoon.woodPlaceholder, nullptr);
    EXPECT_FALSE(harpoon.woodPlaceholder->activeSelf());
    harpoon.SetWoodActive();
    EXPECT_TRUE(harpoon.woodPlaceholder->activeSelf());
    harpoon.SetWoodInactive();
    EXPECT_FALSE(harpoon.woodPlaceholder->activeSelf());
}

}  // namespace

namespace {

TEST(CrewSettingsTest, AWrongValueNamesTheFileAndTheField) {
    content::ContentError error;
    const auto shipped = content::ReadAssetFile(content::kCrewFile, error);
    ASSERT_TRUE(shipped) << error.Describe();
    struct Case {
        // The dotted name expected in the error, while the pointer beside it tells where the value
        // is replaced in the JSON.
        const char* field;
        platform::Json::json_pointer at;
        platform::Json value;
    };
    // The values break different rules: a capacity of 0 or 2.5 is not a positive whole number, a
    // speed of 0 would never move the bot, and a wait of 100000 is refused for its size.
    const Case cases[] = {
        {"bag.capacity", platform::Json::json_pointer("/bag/capacity"), 0},
        {"bag.capacity", platform::Json::json_pointer("/bag/capacity"), 2.5},
        {"agent.speed", platform::Json::json_pointer("/agent/speed"), 0},
        {"agent.stoppingDistance", platform::Json::json_pointer("/agent/stoppingDistance"), -1},
        {"farmingInterval", platform::Json::json_pointer("/farmingInterval"), -3},
        {"waitBeforeBagCheck", platform::Json::json_pointer("/waitBeforeBagCheck"), 1e5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each case edits a fresh copy of the shipped file, so the reported field can come only
        // from the one value changed here.
        platform::Json edited = *shipped;
        edited[c.at] = c.value;
        content::CrewSettings settings;
        // A marker to show that a failed read leaves the settings alone. It matters most where the
        // capacity in the file is fine and another field is wrong: the good value must not be
        // copied over either.
        settings.bagCapacity = 77;
        // Cleared so that the field and reason left by the case before cannot satisfy the checks
        // of this one.
        error = {};
        EXPECT_FALSE(content::ReadCrewSettings(edited, content::kCrewFile, settings, error));
        EXPECT_EQ(error.file, content::kCrewFile);
        EXPECT_EQ(error.field, c.field);
        EXPECT_FALSE(error.reason.empty());
        EXPECT_EQ(settings.bagCapacity, 77);
    }
}

}  // namespace
