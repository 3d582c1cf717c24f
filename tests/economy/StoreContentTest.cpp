/*
 * Checks stores from three sides: the designer file with its settings reader, the barriers tied to
 * the store count, and a store living in the "Game" scene. The file tests start from the real
 * asset and break one value at a time, so each refusal can be pinned to a field and a reason. The
 * barrier tests set the "storeCount" variable by hand, while the island tests let the data
 * creation handler unlock a store. Both groups also watch the walkable surface, which catches up
 * over several frames, so they run frames before looking at it again.
 */
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "StoreWorld.h"
#include "content/DataHandlers.h"
#include "core/DataCreationHandler.h"
#include "economy/StoreBarrierController.h"
#include "platform/UiElements.h"
#include "platform/WalkableSurface.h"
#include "support/GameWorld.h"

namespace store_testing {
namespace {

// --- The designer file -------------------------------------------------------------------------

platform::Json RealStoresFile() {
    content::ContentError error;
    const auto json = content::ReadAssetFile(content::kStoresFile, error);
    // A function that returns a value cannot use ASSERT, so a failed read is recorded here and the
    // caller carries on with a default Json.
    EXPECT_TRUE(json) << error.Describe();
    return json ? *json : platform::Json();
}

TEST(StoreSettingsTest, TheRealFileGivesABriskFirstOrder) {
    content::StoreSettings settings;
    content::ContentError error;
    ASSERT_TRUE(content::ReadStoreSettings(RealStoresFile(), content::kStoresFile, settings, error))
        << error.Describe();
    // Fatal, because the next step indexes level 0; the same goes for the size check before
    // data[0].
    ASSERT_GE(settings.orderLevelData.size(), static_cast<std::size_t>(content::kMinimumClientLevels));
    // The first client wants a few logs of the first forest, and pays for them.
    const ProductLevelData& first = settings.orderLevelData[0];
    ASSERT_EQ(first.data.size(), 1u);
    EXPECT_EQ(first.data[0].type, "Wood");
    EXPECT_LE(first.data[0].maxAmount, 3);
    EXPECT_GE(first.minPaymentAmount, 1);
}

// One way to spoil the real file. The edit changes a single aspect of a parsed copy, `field` is
// the exact path the reader must report, and `reasonPart` only has to occur somewhere in its
// reason.
struct BadFile {
    const char* name;
    std::function<void(platform::Json&)> edit;
    const char* field;
    const char* reasonPart;

    // GoogleTest finds this by argument lookup and prints the case name in failure messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }
};

class StoreSettingsErrorTest : public testing::TestWithParam<BadFile> {};

TEST_P(StoreSettingsErrorTest, NamesTheFieldAndTheReason) {
    // Parsed anew for each case, so an edit never reaches another case.
    platform::Json json = RealStoresFile();
    GetParam().edit(json);
    content::StoreSettings settings;
    // A marker value set before the read: if it is still there afterwards, the refused read did
    // not write the interval into the caller's settings.
    settings.spawnInterval = 42.0f;
    content::ContentError error;
    EXPECT_FALSE(content::ReadStoreSettings(json, content::kStoresFile, settings, error));
    EXPECT_EQ(error.file, content::kStoresFile);
    EXPECT_EQ(error.field, GetParam().field);
    EXPECT_NE(error.reason.find(GetParam().reasonPart), std::string::npos) << error.reason;
    EXPECT_EQ(settings.spawnInterval, 42.0f) << "a refused file changes nothing";
}

// The reported field is not always the edited one. In AmountsUpsideDown minAmount becomes 5 while
// maxAmount stays at 3 or less, and the error names maxAmount. In BasketTooSmall the limit drops
// to 4, and the error names the first level whose order no longer fits, level 1. The lambda at the
// end turns each name into part of the test name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Files, StoreSettingsErrorTest,
    testing::Values(BadFile{"GoldIsNotHarvested",
                            [](platform::Json& j) { j["orderLevelData"][1]["data"][0]["type"] = "Gold"; },
                            "orderLevelData[1].data[0].type", "cannot be harvested"},
                    BadFile{"CaseCounts",
                            [](platform::Json& j) { j["orderLevelData"][0]["data"][0]["type"] = "wood"; },
                            "orderLevelData[0].data[0].type", "cannot be harvested"},
                    BadFile{"TypeTwiceInALevel",
                            [](platform::Json& j) { j["orderLevelData"][2]["data"][1]["type"] = "Wood"; },
                            "orderLevelData[2].data[1].type", "twice"},
                    BadFile{"TooFewLevels",
                            [](platform::Json& j) {
                                // Erases from the second level to the end, which leaves one level
                                // where four are required.
                                j["orderLevelData"].erase(j["orderLevelData"].begin() + 1,
                                                          j["orderLevelData"].end());
                            },
                            "orderLevelData", "at least 4"},
                    BadFile{"BasketTooSmall", [](platform::Json& j) { j["client"]["basketLimit"] = 4; },
                            "orderLevelData[1].data", "basket"},
                    BadFile{"AmountsUpsideDown",
                            [](platform::Json& j) { j["orderLevelData"][0]["data"][0]["minAmount"] = 5; },
                            "orderLevelData[0].data[0].maxAmount", "below minAmount"},
                    BadFile{"PaymentUpsideDown",
                            [](platform::Json& j) { j["orderLevelData"][3]["maxPaymentAmount"] = 1; },
                            "orderLevelData[3].maxPaymentAmount", "below minPaymentAmount"},
                    BadFile{"AnOrderOfNothing",
                            [](platform::Json& j) { j["orderLevelData"][0]["data"][0]["minAmount"] = 0; },
                            "orderLevelData[0].data", "order nothing"},
                    BadFile{"FractionalAmount",
                            [](platform::Json& j) { j["orderLevelData"][0]["data"][0]["maxAmount"] = 2.5; },
                            "orderLevelData[0].data[0].maxAmount", "whole number"},
                    BadFile{"MissingSpeed", [](platform::Json& j) { j["client"].erase("speed"); },
                            "client.speed", "missing"},
                    BadFile{"NegativeInterval", [](platform::Json& j) { j["spawnInterval"] = -1; },
                            "spawnInterval", "at least 0"},
                    BadFile{"BarrierForNoStore", [](platform::Json& j) { j["barriers"][0]["storeId"] = 0; },
                            "barriers[0].storeId", "from 1"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// The refused call and the successful one use the same engine, so a refusal must leave nothing
// behind that blocks a later registration.
TEST(StoreRegistrationTest, NeedsTheItemTemplatesFirst) {
    platform::Engine engine;
    content::ContentError error;
    EXPECT_FALSE(content::RegisterStores(engine, error));
    EXPECT_NE(error.reason.find("item templates"), std::string::npos) << error.Describe();
    EXPECT_FALSE(engine.templates().Has(content::kStoreTemplate));

    content::RegisterItemTemplates(engine);
    ASSERT_TRUE(content::RegisterStores(engine, error)) << error.Describe();
    for (std::string_view path : {content::kStoreTemplate, content::kClientTemplate,
                                  content::kOrderItemViewTemplate, content::kStoreBarrierTemplate}) {
        EXPECT_TRUE(engine.templates().Has(path)) << path;
    }
    EXPECT_GE(engine.assets().List<ProductLevelData>(content::kOrderLevelDataList).size(),
              static_cast<std::size_t>(content::kMinimumClientLevels));
}

// --- Barriers ----------------------------------------------------------------------------------

class StoreBarrierTest : public StoreWorld {
protected:
    platform::Variable<int>& storeCount() { return engine.assets().Var<int>("storeCount"); }

    // Replaces the whole barrier list in the shared settings with one entry, so the island's child
    // 0 is the barrier asked for. Its box is centred on z = 8 and covers x from -10 to 10 and z
    // from 7.7 to 8.3.
    platform::GameObject& MakeBarrier(int storeId) {
        content::StoreSettings& settings =
            engine.assets().Object<content::StoreSettings>(content::kStoreSettingsAsset);
        settings.barriers = {{storeId, {0.0f, 0.0f, 8.0f}, {20.0f, 1.2f, 0.6f}}};
        platform::GameObject& island = engine.CreateObject("Island");
        content::BuildStoreBarriersInGame(engine, island.transform());
        return island.transform().GetChild(0)->gameObject();
    }
};

// On an island of 64 × 40 m: a barrier closes off a part only if it runs from edge to edge.
TEST(StoreBarrierReachTest, ABarrierMustRunFromOneEdgeOfTheIslandToTheOther) {
    // The ground is centred on the origin, so its edges lie at x = ±32 and z = ±20. A box 64 wide
    // centred on x = -1 covers -33 to 31 and misses the east edge by one metre. The last case
    // covers z from -9.5 to 29.5, past one edge but far from the other, and x only from -15 to 15.
    content::IslandLayout island;
    island.groundSize = {64.0f, 40.0f};
    const struct {
        const char* what;
        glm::vec3 position;
        glm::vec3 size;
        bool reaches;
    } cases[] = {
        {"across the width", {0, 0, 10}, {64, 1.2f, 0.5f}, true},
        {"across the depth, off centre and long", {5, 0, 0}, {0.5f, 1.2f, 60}, true},
        {"a metre short of the east edge", {-1, 0, 10}, {64, 1.2f, 0.5f}, false},
        {"short of both ends", {0, 0, 10}, {40, 1.2f, 0.5f}, false},
        {"long but across nothing", {0, 0, 10}, {30, 1.2f, 39}, false},
    };
    for (const auto& c : cases) {
        content::StoreSettings settings;
        // The first barrier does span the island, so an error has to carry index 1 and cannot
        // simply name the first entry.
        settings.barriers = {{2, {0, 0, -5}, {64, 1, 1}}, {3, c.position, c.size}};
        content::ContentError error;
        EXPECT_EQ(content::CheckStoreBarriers(settings, island, error), c.reaches) << c.what;
        if (c.reaches) continue;
        EXPECT_EQ(error.file, "stores.json") << c.what;
        EXPECT_EQ(error.field, "barriers[1]") << c.what;
        EXPECT_NE(error.reason.find("walk round it"), std::string::npos) << error.Describe();
    }
}

TEST_F(StoreBarrierTest, ABarrierGoesWhenItsStoreIsBuilt) {
    storeCount().SetValue(0);
    // The handle turns false once the object is destroyed, which a plain reference could not show.
    const platform::Handle<platform::GameObject> barrier(MakeBarrier(2));
    engine.System<platform::WalkableSurface>().Build();
    // This is the centre of the barrier's own box, so the distance to the nearest walkable point
    // tells whether the ground under it is cut out.
    const glm::vec3 behind{0.0f, 0.0f, 8.0f};
    auto& surface = engine.System<platform::WalkableSurface>();
    // Nobody walks through it meanwhile.
    ASSERT_TRUE(surface.NearestPoint(behind));
    // The box reaches only 0.3 m from its centre along z, so more than 0.5 m means the surface
    // also keeps some clearance around it.
    EXPECT_GT(glm::length(*surface.NearestPoint(behind) - behind), 0.5f);

    // One store is still below the barrier's store id of 2, so the barrier has to stay.
    storeCount().SetValue(1);
    RunFrames(1);
    ASSERT_TRUE(barrier);
    EXPECT_TRUE(barrier->activeSelf());

    storeCount().SetValue(2);
    RunFrames(1);
    EXPECT_FALSE(barrier);
    // The surface opens the way by itself, a tile a frame, across the barrier's length.
    for (int frame = 0; frame < 20 && surface.pendingTiles() > 0; ++frame)
        RunFrames(1);
    EXPECT_EQ(surface.pendingTiles(), 0);
    EXPECT_LT(glm::length(*surface.NearestPoint(behind) - behind), 0.2f);
}

// With the count already at 2, the barrier is built inactive and so never shows, but the object
// itself is only gone after a frame has run.
TEST_F(StoreBarrierTest, ABarrierWhoseStoreExistsIsGoneAtOnce) {
    storeCount().SetValue(2);
    const platform::Handle<platform::GameObject> barrier(MakeBarrier(2));
    ASSERT_TRUE(barrier);
    EXPECT_FALSE(barrier->activeSelf());
    RunFrames(1);
    EXPECT_FALSE(barrier);
}

// --- On the island -----------------------------------------------------------------------------

class StoreIslandTest : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure()) return;
        content::ContentError error;
        ASSERT_TRUE(content::RegisterStores(engine, error)) << error.Describe();
        ASSERT_TRUE(engine.LoadScene("Game"));
    }

    // Looked up on each call, because loading the scene again replaces the store and leaves
    // earlier pointers stale.
    StoreController* Store() { return engine.FindObjectOfType<StoreController>(); }
    // Tests before each frame, so a client already at the desk costs no frames. There may be no
    // current client for a while, hence the null check; after 900 frames it gives up.
    bool RunUntilClientStands(StoreController& store) {
        for (int i = 0; i < 900; ++i) {
            if (store.currentClient && store.currentClient->IsReachedToTargetPosition()) return true;
            RunFrames(1);
        }
        return false;
    }
    // The type serves both as the template name and as the record's type. The item belongs to no
    // stack yet; the caller hands it to one.
    StackItem* NewItem(const char* type) {
        auto data = std::make_shared<StackItemData>();
        data->type = type;
        StackItem* item = engine.Instantiate(type)->GetComponent<StackItem>();
        item->data = data;
        return item;
    }
};

// Nothing rebuilds the surface by hand after an unlock: it follows the new desk by itself, and the
// clients walk round it.
TEST_F(StoreIslandTest, AStoreUnlockedDuringPlayCutsItsDeskOutOfTheWalkableSurface) {
    RunFrames(1);  // the scene's first frame builds the surface
    auto& surface = engine.System<platform::WalkableSurface>();
    ASSERT_TRUE(surface.hasSurface());
    auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
        content::kDataCreationHandlerAsset);
    ASSERT_NE(creation, nullptr);
    ASSERT_TRUE(creation->CreateData("Store", 1));
    StoreController* store = Store();
    ASSERT_NE(store, nullptr);
    // Height is zeroed so that the distances below are measured from a point on the ground.
    const glm::vec3 desk = store->deskMesh->transform().position() * glm::vec3(1.0f, 0.0f, 1.0f);
    const auto before = surface.NearestPoint(desk);
    ASSERT_TRUE(before.has_value());
    EXPECT_LT(glm::length(*before - desk), 0.05f) << "open ground until the tiles are rebuilt";

    // The unlock alone must have queued tiles, since no frame has run after it. The loop's limit
    // of 30 frames keeps a stuck rebuild from hanging the test.
    ASSERT_GT(surface.pendingTiles(), 0);
    for (int frame = 0; frame < 30 && surface.pendingTiles() > 0; ++frame)
        RunFrames(1);
    EXPECT_EQ(surface.pendingTiles(), 0);
    const auto after = surface.NearestPoint(desk);
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(glm::length(glm::vec2(after->x - desk.x, after->z - desk.z)), 0.5f);
}

// The client at the desk and its half-served order survive the game being closed: after the
// restart it walks in again from the spawn point with its basket and the remaining order.
TEST_F(StoreIslandTest, ASavedClientWalksInAgainAfterARestart) {
    auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
        content::kDataCreationHandlerAsset);
    ASSERT_NE(creation, nullptr);
    ASSERT_TRUE(creation->CreateData("Store", 1));  // the first store's slot
    StoreController* store = Store();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(engine.assets().Var<int>("storeCount").value(), 1);
    ASSERT_TRUE(RunUntilClientStands(*store));

    ClientController* client = store->currentClient.get();
    // Payment, type and amount are copied by value, as the client they are read from does not
    // outlive the scene load below.
    const int payment = client->data->paymentGold;
    ASSERT_EQ(client->data->orderList.size(), 1u);
    const std::string type = client->data->orderList[0]->type;
    const int wanted = client->data->orderList[0]->amount;
    // At least two, so that handing over one item leaves the order open. With 3 wanted, 2 must
    // remain after the restart.
    ASSERT_GE(wanted, 2);
    // Put straight into the basket and onto the payment pile, without a player, so the saved state
    // is known exactly: one item delivered and two coins waiting.
    client->AddToBaset({NewItem(type.c_str())});
    store->paymentStack->AddItem(NewItem("Gold"));
    store->paymentStack->AddItem(NewItem("Gold"));
    // Gives the item time to settle in the basket; the check after it needs it there before the
    // scene is loaded again.
    RunSeconds(1.0);
    ASSERT_EQ(client->stack->items.size(), 1u);

    // Loading the scene again stands in for the restart. `store` and `client` point into the old
    // scene from here on and are fetched anew before use.
    ASSERT_TRUE(engine.LoadScene("Game"));
    store = Store();
    ASSERT_NE(store, nullptr);
    // Still 1: restoring a saved store must not count it a second time.
    EXPECT_EQ(engine.assets().Var<int>("storeCount").value(), 1);
    EXPECT_EQ(store->paymentStack->items.size(), 2u);
    // The pile is back without a frame having run, but the client is not: five frames pass with
    // none, and the sixth brings it.
    RunFrames(5);
    EXPECT_TRUE(engine.FindObjectsOfType<ClientController>().empty());
    RunFrames(1);
    client = store->currentClient.get();
    ASSERT_NE(client, nullptr);
    // Compares pointers: the client must work on the store's own record and not on a copy, or
    // later deliveries would be lost to the save.
    EXPECT_EQ(client->data, store->data->clientData);
    EXPECT_EQ(client->data->paymentGold, payment);
    // Near the spawn point, so it has to walk in again and was not put back at the desk.
    EXPECT_LT(glm::length(client->transform().position() - store->spawnPoint->position()), 0.3f);
    ASSERT_EQ(client->stack->items.size(), 1u);
    EXPECT_EQ(client->stack->items[0]->data->type, type);
    ASSERT_EQ(store->_views.size(), 1u);
    EXPECT_EQ(store->_views[0]->GetItemCount(), wanted - 1);
    EXPECT_EQ(store->_views[0]->amountText->text, std::to_string(wanted - 1));
    EXPECT_TRUE(RunUntilClientStands(*store));
    // The client that arrives is the restored one, not a replacement created on the way.
    EXPECT_EQ(store->currentClient.get(), client);
}

}  // namespace
}  // namespace store_testing
