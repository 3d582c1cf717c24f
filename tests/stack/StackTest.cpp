/*
 * Checks how stacks take items in, fly them to their slots, land them, give them up and rebuild
 * them from saved records. An accepted item enters the owner's record at once, spends its flight
 * in UpdateItems and then moves to items, where the landing callback runs. The fixture's stack
 * writes landings and removals to lists, so tests can compare their order as well as their number.
 * Init ties a stack to its record and comes before the first item is added. The last tests use the
 * game's own item templates.
 */
#include <memory>
#include <string>
#include <vector>

#include "Near.h"
#include "content/ItemTemplates.h"
#include "platform/Collider.h"
#include "platform/Json.h"
#include "platform/Layers.h"
#include "platform/MeshRenderer.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "stack/StackController.h"
#include "support/TestWorld.h"

namespace {

using platform::GameObject;
using platform::Handle;

using stack_testing::Near;

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped. For unit quaternions the dot is the cosine of half the angle between them, so the limit
// of 1e-5 accepts about half a degree.
bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}

// A stack at (10, 0, 5) turned a quarter to the right, its anchor 1 above its origin, one item per
// layer 0.25 apart, flights of 0.5 s (thirty frames). The owner's record is `owner`; landings and
// removals are written down in order.
class StackTest : public testing_support::TestWorld {
protected:
    // Tied to moveDuration in MakeStack: 0.5 s at 60 frames a second. Change both together.
    static constexpr int kFlightFrames = 30;

    // The stack works on this object through a pointer and edits its list in place, so tests read
    // here what a save would hold.
    StackData owner;
    GameObject* stackObject = nullptr;
    StackController* stack = nullptr;
    // Raw pointers that are compared but not followed, because some tests destroy the items
    // reported here.
    std::vector<StackItem*> added;
    std::vector<StackItem*> removed;
    int stackedCount = 0;

    void SetUp() override {
        for (const char* type : {"Wood", "Stone", "Gold"}) {
            // Runs for each Instantiate, so each item gets a record of its own, not received and
            // collectable from the ground. A record made outside the lambda would be shared by all
            // items of the type.
            engine.templates().Register(type, [this, type](GameObject& root) {
                auto& item = root.AddComponent<StackItem>();
                item.data = std::make_shared<StackItemData>(StackItemData{type, false, true});
                item.OnStacked.Add([this] { ++stackedCount; });
            });
        }
        stack = &MakeStack("Stack", {10, 0, 5});
        stack->onAddItem.Add([this](StackItem* item) { added.push_back(item); });
        stack->onRemoveItem.Add([this](StackItem* item) { removed.push_back(item); });
        stackObject = &stack->gameObject();
        stack->Init(owner);
        RunFrames(1);  // the stack starts
    }

    // Leaves Init to the caller, so a test can add listeners or change settings first. The quarter
    // turn is about the vertical axis, so it turns the items without moving their slots, which lie
    // straight above the anchor.
    StackController& MakeStack(const char* name, const glm::vec3& position) {
        GameObject& object = engine.CreateObject(name);
        object.transform().SetPosition(position);
        object.transform().SetRotation(platform::EulerDegrees({0, 90, 0}));
        GameObject& point = engine.CreateObject("StackPoint", &object.transform());
        point.transform().SetLocalPosition({0, 1, 0});
        auto& controller = object.AddComponent<StackController>();
        controller.stackPoint = &point.transform();
        controller.moveDuration = 0.5f;
        controller.itemLimit = 10;
        controller.grid.space = glm::vec3(0.5f, 0.25f, 0.5f);
        controller.shouldScaleTheAddedItem = false;
        return controller;
    }

    StackItem* MakeItem(const char* type, const glm::vec3& at = {0, 0, 0}) {
        GameObject* object = engine.Instantiate(type);
        object->transform().SetPosition(at);
        return object->GetComponent<StackItem>();
    }

    // Where slot i of the fixture's stack is, worked out by hand.
    static glm::vec3 Slot(int i) { return {10.0f, 1.0f + 0.25f * static_cast<float>(i), 5.0f}; }

    // The items are added on one frame and fly together, so one flight length lands them all in
    // the order given. The stack needs room for all of them.
    void AddLanded(std::initializer_list<const char*> types) {
        for (const char* type : types)
            ASSERT_TRUE(stack->AddItem(MakeItem(type)));
        RunFrames(kFlightFrames);
        ASSERT_TRUE(stack->UpdateItems.empty());
    }

    std::vector<std::string> LandedTypes() const {
        std::vector<std::string> types;
        for (const auto& item : stack->items)
            types.push_back(item ? item->data->type : "<gone>");
        return types;
    }
};

// --- Flights --------------------------------------------------------------------------------------

TEST_F(StackTest, AFlightFollowsTheCurveAndLandsInItsSlotAfterMoveDuration) {
    // Up 2 at half time, back to 0 at the end.
    stack->movementYCurve = platform::Curve({{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 0, 0, 0}});
    const glm::vec3 start{0, 0, -4};
    StackItem* wood = MakeItem("Wood", start);
    wood->transform().SetRotation(platform::EulerDegrees({0, -90, 0}));
    ASSERT_TRUE(stack->AddItem(wood));
    EXPECT_EQ(wood->transform().parent(), nullptr);
    ASSERT_EQ(stack->UpdateItems.size(), 1u);

    RunFrames(kFlightFrames / 2);
    // The straight midpoint is (5, 0.5, 0.5) and the curve adds 2 in y, giving (5, 2.5, 0.5).
    EXPECT_TRUE(Near(wood->transform().position(), glm::mix(start, Slot(0), 0.5f) + glm::vec3(0, 2, 0)));
    // Halfway between facing left and the stack facing right is facing forward.
    EXPECT_TRUE(SameRotation(wood->transform().rotation(), glm::quat(1, 0, 0, 0)));

    // This reaches frame 29, one short of the landing, so an early change of list or an early
    // callback would show.
    RunFrames(kFlightFrames / 2 - 1);
    EXPECT_TRUE(stack->items.empty());
    EXPECT_TRUE(added.empty());

    RunFrames(1);
    ASSERT_EQ(stack->items.size(), 1u);
    EXPECT_EQ(stack->items[0].get(), wood);
    EXPECT_TRUE(stack->UpdateItems.empty());
    EXPECT_EQ(wood->transform().parent(), &stackObject->transform());
    EXPECT_TRUE(Near(wood->transform().position(), Slot(0)));
    EXPECT_TRUE(SameRotation(wood->transform().rotation(), stack->stackPoint->rotation()));
    EXPECT_EQ(added, std::vector<StackItem*>{wood});

    RunFrames(10);
    EXPECT_EQ(added.size(), 1u);
}

// The target is worked out again during the flight, not fixed at its start. The stack moves at
// frame 10, and the item still ends at (20, 3, 5) plus the anchor's height of 1.
TEST_F(StackTest, AFlightFollowsTheStackWhileItMoves) {
    StackItem* wood = MakeItem("Wood");
    ASSERT_TRUE(stack->AddItem(wood));
    RunFrames(10);
    stackObject->transform().SetPosition({20, 3, 5});
    RunFrames(kFlightFrames - 10);
    EXPECT_TRUE(Near(wood->transform().position(), {20, 4, 5}));
}

// The call itself lands nothing; the flights end on the next frame, after 4 frames instead of 30.
// Order, callbacks and records are those of a normal landing, unlike Clear, which empties the
// record.
TEST_F(StackTest, ClearForBattleLandsEveryFlightInItsSlotOnTheNextFrame) {
    StackItem* wood = MakeItem("Wood");
    StackItem* stone = MakeItem("Stone");
    ASSERT_TRUE(stack->AddItem(wood));
    ASSERT_TRUE(stack->AddItem(stone));
    RunFrames(3);
    stack->ClearForBattle();
    EXPECT_TRUE(stack->items.empty());

    RunFrames(1);
    EXPECT_TRUE(stack->UpdateItems.empty());
    EXPECT_EQ(LandedTypes(), (std::vector<std::string>{"Wood", "Stone"}));
    EXPECT_EQ(added, (std::vector<StackItem*>{wood, stone}));
    EXPECT_TRUE(Near(stone->transform().position(), Slot(1)));
    EXPECT_EQ(owner.itemData.size(), 2u);
}

// Removal covers items in flight as well: the flight and the record go at once, and the removal
// callback runs though no landing was reported.
TEST_F(StackTest, AnItemTakenOutWhileFlyingStopsFlyingHere) {
    StackItem* wood = MakeItem("Wood");
    ASSERT_TRUE(stack->AddItem(wood));
    RunFrames(5);
    stack->RemoveItem(wood);
    EXPECT_TRUE(stack->UpdateItems.empty());
    EXPECT_TRUE(owner.itemData.empty());
    RunFrames(kFlightFrames);
    EXPECT_TRUE(stack->items.empty());
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(removed, std::vector<StackItem*>{wood});
}

// Destroying the object is not the same as removing it from the stack. The flight is dropped
// without a landing, but the record stays in the owner's list.
TEST_F(StackTest, AnItemDestroyedOnTheWayNeverLandsAndItsRecordStays) {
    StackItem* wood = MakeItem("Wood");
    ASSERT_TRUE(stack->AddItem(wood));
    RunFrames(5);
    engine.Destroy(&wood->gameObject());
    RunFrames(kFlightFrames);
    EXPECT_TRUE(stack->UpdateItems.empty());
    EXPECT_TRUE(stack->items.empty());
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(owner.itemData.size(), 1u);
}

// The item lands at scale 1, reaches 1.5 after 6 frames (0.1 s) and is back at 1 after 12.
TEST_F(StackTest, ALandingPulseGrowsTheItemAndBringsItBack) {
    stack->shouldScaleTheAddedItem = true;
    StackItem* wood = MakeItem("Wood");
    ASSERT_TRUE(stack->AddItem(wood));
    RunFrames(kFlightFrames);
    ASSERT_EQ(stack->items.size(), 1u);
    EXPECT_TRUE(Near(wood->transform().localScale(), glm::vec3(1.0f)));
    RunFrames(6);
    EXPECT_TRUE(Near(wood->transform().localScale(), glm::vec3(1.5f)));
    RunFrames(6);
    EXPECT_TRUE(Near(wood->transform().localScale(), glm::vec3(1.0f)));
}

// The item leaves 3 frames into the first pulse, partway through its growth, and lands on the
// second stack 3 frames later (0.05 s). A second pulse that took the current scale as its base
// would leave the item too big.
TEST_F(StackTest, AnItemHandedOnMidPulseKeepsItsOwnScale) {
    stack->shouldScaleTheAddedItem = true;
    StackController& next = MakeStack("Next", {0, 0, 0});
    StackData nextRecord;
    next.Init(nextRecord);
    next.shouldScaleTheAddedItem = true;
    next.moveDuration = 0.05f;  // lands while the first pulse still runs
    RunFrames(1);

    StackItem* wood = MakeItem("Wood");
    ASSERT_TRUE(stack->AddItem(wood));
    RunFrames(kFlightFrames + 3);
    ASSERT_EQ(stack->TakeLastItem(), wood);
    ASSERT_TRUE(next.AddItem(wood));
    RunFrames(60);
    EXPECT_EQ(next.items.size(), 1u);
    EXPECT_TRUE(Near(wood->transform().lossyScale(), glm::vec3(1.0f)));
}

// --- Capacity, records and callbacks ------------------------------------------------------------

TEST_F(StackTest, CapacityCountsFlyingItemsAndARefusedItemIsLeftAlone) {
    // Two landed items and one in flight make three, so the stack is full before the third has
    // landed.
    stack->itemLimit = 3;
    AddLanded({"Wood", "Wood"});
    ASSERT_TRUE(stack->AddItem(MakeItem("Stone")));
    EXPECT_TRUE(stack->IsFull());

    // The refused item gets a parent first, so the test can see that a refusal does not detach it.
    GameObject& holder = engine.CreateObject("Holder");
    StackItem* fourth = MakeItem("Gold");
    fourth->transform().SetParent(&holder.transform());
    EXPECT_FALSE(stack->AddItem(fourth));
    EXPECT_FALSE(fourth->data->received);
    EXPECT_TRUE(fourth->data->collectableFromGround);
    EXPECT_EQ(fourth->transform().parent(), &holder.transform());
    EXPECT_EQ(owner.itemData.size(), 3u);
    EXPECT_EQ(stack->UpdateItems.size(), 1u);
    EXPECT_EQ(stackedCount, 3);

    EXPECT_FALSE(stack->AddItem(nullptr));
}

// AddItem puts the item's own record into the owner's list and switches its flags, received on and
// collectable off, at the start of the flight. Taking the item out removes the record and clears
// received again.
TEST_F(StackTest, TheOwnersRecordIsTheStacksListAndHoldsFlyingItems) {
    StackItem* wood = MakeItem("Wood");
    ASSERT_TRUE(stack->AddItem(wood));
    ASSERT_EQ(owner.itemData.size(), 1u);
    EXPECT_EQ(owner.itemData[0], wood->data);  // the very record, not a copy
    EXPECT_EQ(stack->data, &owner);
    EXPECT_TRUE(wood->data->received);
    EXPECT_FALSE(wood->data->collectableFromGround);
    // Saving while it flies keeps it.
    EXPECT_EQ(platform::ToJsonText(owner),
              R"({"itemData":[{"type":"Wood","received":true,"collectableFromGround":false}]})");

    RunFrames(kFlightFrames);
    ASSERT_EQ(stack->TakeLastItem(), wood);
    EXPECT_TRUE(owner.itemData.empty());
    EXPECT_FALSE(wood->data->received);
    // Handed to the caller, still where the stack left it.
    EXPECT_EQ(wood->transform().parent(), &stackObject->transform());
}

TEST_F(StackTest, CallbacksFireOncePerLandingAndRemovalAndOnStackedOncePerTaking) {
    StackItem* first = MakeItem("Wood");
    StackItem* second = MakeItem("Stone");
    ASSERT_TRUE(stack->AddItem(first));
    RunFrames(10);
    ASSERT_TRUE(stack->AddItem(second));
    // The first item lands on frame 30 and the second, added 10 frames later, on frame 40. The run
    // goes on to frame 50 to catch repeated calls.
    RunFrames(kFlightFrames + 10);
    EXPECT_EQ(added, (std::vector<StackItem*>{first, second}));
    EXPECT_EQ(stackedCount, 2);

    // A hand-over: given up here, taken there, so OnStacked runs again.
    StackData otherRecord;
    StackController& other = MakeStack("Other", {-10, 0, 0});
    other.Init(otherRecord);
    RunFrames(1);
    StackItem* taken = stack->TakeLastItem();
    ASSERT_EQ(taken, second);
    ASSERT_TRUE(other.AddItem(taken));
    EXPECT_EQ(stackedCount, 3);
    EXPECT_EQ(stack->TakeLastItem(), first);
    EXPECT_EQ(stack->TakeLastItem(), nullptr);
    EXPECT_EQ(removed, (std::vector<StackItem*>{second, first}));
    EXPECT_EQ(added.size(), 2u);
}

// A gold stack counts each landed coin and throws it away at once, from inside the landing.
TEST_F(StackTest, ABindingThatTakesTheLandedItemOutSeesEachOfSeveralSimultaneousLandings) {
    int counted = 0;
    // The listener changes the stack's lists while the stack is still landing flights. All five
    // coins are due on the same frame, so a landing loop that lost its place after a removal would
    // count fewer than five.
    stack->onAddItem.Add([&](StackItem* coin) {
        ++counted;
        stack->RemoveItem(coin);
        engine.Destroy(&coin->gameObject());
    });
    std::vector<Handle<StackItem>> coins;
    for (int i = 0; i < 5; ++i) {
        coins.emplace_back(MakeItem("Gold"));
        ASSERT_TRUE(stack->AddItem(coins.back().get()));
    }
    RunFrames(kFlightFrames);
    EXPECT_EQ(counted, 5);
    EXPECT_TRUE(stack->items.empty());
    EXPECT_TRUE(stack->UpdateItems.empty());
    EXPECT_TRUE(owner.itemData.empty());
    for (const auto& coin : coins)
        EXPECT_FALSE(coin);
}

// --- Taking out -----------------------------------------------------------------------------------

TEST_F(StackTest, TakeLastItemByTypeTakesTheTopmostOfThatTypeOnly) {
    EXPECT_EQ(stack->TakeLastItem("Wood"), nullptr);
    AddLanded({"Wood", "Stone", "Wood", "Stone"});
    StackItem* upperWood = stack->items[2].get();

    struct Case {
        const char* type;
        StackItem* expected;
    };
    // The misses come first and must leave the stack as it is, so that the last case still finds
    // the upper wood. Matching is by exact text: wood does not find Wood.
    const Case cases[] = {{"wood", nullptr}, {"Gold", nullptr}, {"Wood", upperWood}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(stack->TakeLastItem(c.type), c.expected);
    }
    EXPECT_EQ(LandedTypes(), (std::vector<std::string>{"Wood", "Stone", "Stone"}));
    EXPECT_TRUE(Near(stack->items[2]->transform().position(), Slot(2)));
}

TEST_F(StackTest, TakingFromTheMiddleDropsTheItemsAboveAndRetargetsTheFlight) {
    AddLanded({"Wood", "Stone", "Stone"});
    StackItem* stoneOnTop = stack->items[2].get();
    const glm::vec3 start{0, 0, 0};
    StackItem* flying = MakeItem("Wood", start);
    ASSERT_TRUE(stack->AddItem(flying));
    RunFrames(6);

    // The flying wood has not landed: the bottom one is the topmost landed wood.
    StackItem* bottomWood = stack->items[0].get();
    ASSERT_EQ(stack->TakeLastItem("Wood"), bottomWood);
    EXPECT_TRUE(Near(stoneOnTop->transform().position(), Slot(1)));
    // Records and slots share their index. The flying item was fourth and bound for slot 3; now it
    // is third, so its target becomes slot 2.
    EXPECT_EQ(owner.itemData.size(), 3u);
    EXPECT_EQ(owner.itemData[2], flying->data);

    RunFrames(6);  // 12 of 30 frames
    // The start point and elapsed time are kept and only the target changes: 12 of 30 frames is
    // 0.4 of the way to (10, 1.5, 5), or (4, 0.6, 2).
    EXPECT_TRUE(Near(flying->transform().position(), glm::mix(start, Slot(2), 12.0f / 30.0f)));
    RunFrames(kFlightFrames - 12);
    EXPECT_EQ(stack->items.back().get(), flying);
    EXPECT_TRUE(Near(flying->transform().position(), Slot(2)));
}

TEST_F(StackTest, TakeLastItemIgnoresItemsStillFlyingAndDestroyedOnes) {
    ASSERT_TRUE(stack->AddItem(MakeItem("Wood")));
    EXPECT_EQ(stack->TakeLastItem(), nullptr);
    RunFrames(kFlightFrames);
    StackItem* bottom = stack->items[0].get();
    AddLanded({"Stone"});
    // No frame runs between destroying the top item and taking, so TakeLastItem itself has to pass
    // over it.
    engine.Destroy(&stack->items[1]->gameObject());
    EXPECT_EQ(stack->TakeLastItem(), bottom);
}

// --- Clear ------------------------------------------------------------------------------------------

TEST_F(StackTest, ClearDestroysTheLandedItemsAndLandsTheFlyingOneUnsaved) {
    AddLanded({"Wood", "Stone"});
    Handle<StackItem> wood(stack->items[0].get());
    Handle<StackItem> stone(stack->items[1].get());
    StackItem* flying = MakeItem("Gold");
    ASSERT_TRUE(stack->AddItem(flying));
    RunFrames(3);
    added.clear();

    stack->Clear();
    EXPECT_TRUE(owner.itemData.empty());
    EXPECT_TRUE(stack->items.empty());
    RunFrames(1);
    EXPECT_FALSE(wood);
    EXPECT_FALSE(stone);
    ASSERT_EQ(stack->items.size(), 1u);
    // The flight ends in slot 0, since the items below it are gone. Its record went with the rest
    // and is not put back, so the stack can hold an item that a save will not.
    EXPECT_EQ(stack->items[0].get(), flying);
    EXPECT_EQ(flying->transform().parent(), &stackObject->transform());
    EXPECT_TRUE(Near(flying->transform().position(), Slot(0)));
    EXPECT_EQ(added, std::vector<StackItem*>{flying});
    EXPECT_TRUE(owner.itemData.empty());
    EXPECT_TRUE(stack->UpdateItems.empty());
}

// --- Restoring ------------------------------------------------------------------------------------

TEST_F(StackTest, RestoringBuildsTheItemsInTheirSlotsWithoutFlightsOrCallbacks) {
    StackData saved;
    std::string error;
    ASSERT_TRUE(platform::FromJsonText(
        R"({"itemData":[{"type":"Wood","received":true,"collectableFromGround":false},)"
        R"({"type":"Stone","received":true,"collectableFromGround":false},)"
        R"({"type":"Gold","received":false,"collectableFromGround":true}]})",
        saved, &error))
        << error;
    // Copies the shared pointers, not the records, so the checks after Init can tell whether the
    // same objects are still listed in the same order.
    const auto records = saved.itemData;

    StackController& restored = MakeStack("Restored", {10, 0, 5});
    int landings = 0;
    // Bound before Init, so a callback fired during the restore would be counted too.
    restored.onAddItem.Add([&](StackItem*) { ++landings; });
    restored.Init(saved);

    // No frame has run since Init: the items are built, parented and placed inside that call.
    ASSERT_EQ(restored.items.size(), 3u);
    EXPECT_TRUE(restored.UpdateItems.empty());
    EXPECT_EQ(restored.data, &saved);
    EXPECT_EQ(saved.itemData, records);
    for (int i = 0; i < 3; ++i) {
        StackItem* item = restored.items[i].get();
        EXPECT_EQ(item->data, records[i]);
        EXPECT_TRUE(item->data->received);
        EXPECT_EQ(item->transform().parent(), &restored.transform());
        EXPECT_TRUE(Near(item->transform().position(), Slot(i)));
    }
    // Only the coin was not yet held.
    EXPECT_EQ(stackedCount, 1);
    // Wood and Stone were saved as received and do not raise OnStacked again. Gold was not, so it
    // counts as newly taken and its flags are switched.
    EXPECT_FALSE(records[2]->collectableFromGround);
    RunFrames(kFlightFrames);
    EXPECT_EQ(landings, 0);
}

TEST_F(StackTest, RestoringKeepsARecordWithoutATemplateAndDropsAnEmptyEntry) {
    StackData saved;
    // Of three entries, one builds an item, the empty one is dropped and the unknown type stays as
    // a record without an item. So items and itemData can differ in length after a restore, and
    // the unknown type is not lost from the list.
    saved.itemData = {std::make_shared<StackItemData>(StackItemData{"Wood", true, false}), nullptr,
                      std::make_shared<StackItemData>(StackItemData{"Unobtainium", true, false})};
    StackController& restored = MakeStack("Restored", {0, 0, 0});
    restored.Init(saved);
    EXPECT_EQ(restored.items.size(), 1u);
    ASSERT_EQ(saved.itemData.size(), 2u);
    EXPECT_EQ(saved.itemData[1]->type, "Unobtainium");
}

// --- The game's item templates --------------------------------------------------------------------

class ItemTemplatesTest : public testing_support::TestWorld {
protected:
    void SetUp() override { content::RegisterItemTemplates(engine); }
};

// Restores one pile holding each listed type, so a type added to kItemTypes without a complete
// template fails here.
TEST_F(ItemTemplatesTest, EveryItemTypeRestoresAsAVisibleItemOnTheItemLayer) {
    StackData saved;
    for (std::string_view type : content::kItemTypes)
        saved.itemData.push_back(
            std::make_shared<StackItemData>(StackItemData{std::string(type), true, false}));
    GameObject& pile = engine.CreateObject("Pile");
    auto& stack = pile.AddComponent<StackController>();
    stack.itemLimit = 20;
    stack.Init(saved);

    ASSERT_EQ(stack.items.size(), content::kItemTypes.size());
    const int itemLayer = platform::Layers::NameToLayer(content::kItemLayer);
    ASSERT_GE(itemLayer, 0);
    for (std::size_t i = 0; i < stack.items.size(); ++i) {
        StackItem* item = stack.items[i].get();
        SCOPED_TRACE(item->data->type);
        EXPECT_EQ(item->data, saved.itemData[i]);
        EXPECT_TRUE(item->gameObject().CompareTag(content::kItemTag));
        EXPECT_EQ(item->gameObject().layer(), itemLayer);
        const auto* mesh = item->GetComponent<platform::MeshRenderer>();
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh->material(), nullptr);
        const auto* collider = item->GetComponent<platform::Collider>();
        ASSERT_NE(collider, nullptr);
        // A trigger collider with a kinematic body lets an item be noticed without pushing things
        // or falling off its stack.
        EXPECT_TRUE(collider->isTrigger);
        const auto* body = item->GetComponent<platform::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isKinematic);
    }
    // Each instance starts with a record of its own type, ready to be added to a stack.
    GameObject* coin = engine.Instantiate("Gold");
    EXPECT_EQ(coin->GetComponent<StackItem>()->data->type, "Gold");
    EXPECT_FALSE(coin->GetComponent<StackItem>()->data->received);
}

TEST_F(ItemTemplatesTest, ATriggerZoneNoticesALooseItem) {
    // Writes down the tag at each call, so the list shows what was noticed and how often. Three
    // frames of contact must give a single entry.
    struct Zone : platform::Component {
        std::vector<std::string> entered;
        void OnTriggerEnter(platform::Collider& other) override {
            entered.push_back(other.gameObject().tag());
        }
    };
    GameObject& zoneObject = engine.CreateObject("Zone");
    zoneObject.AddComponent<platform::SphereCollider>().isTrigger = true;
    auto& zone = zoneObject.AddComponent<Zone>();
    GameObject* wood = engine.Instantiate("Wood");
    wood->transform().SetPosition({0.2f, 0, 0});
    RunFrames(3);
    EXPECT_EQ(zone.entered, std::vector<std::string>{"Item"});
}

}  // namespace
