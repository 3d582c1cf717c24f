/*
 * Reads the stores file into StoreSettings, passing its problems through one AssetReader, and
 * registers the templates for the order line, the client, the store and the barrier.
 * RegisterStores has to run after the item templates are registered; it fills the order level list
 * and the settings asset. CheckStoreBarriersReachTheShore and BuildStoreBarriersInGame work from
 * that asset later, once there is an island. The builders wire components together by pointer, and
 * stores and barriers share the "storeCount" variable.
 */
#include "content/StoreTemplates.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/AssetReader.h"
#include "content/Feedback.h"
#include "content/PileSetup.h"
#include "content/PlayerTemplate.h"
#include "content/TemplateParts.h"
#include "core/OnBoardingDataHandler.h"
#include "economy/ClientController.h"
#include "economy/OrderItemView.h"
#include "economy/RandomPositionSelector.h"
#include "economy/StoreBarrierController.h"
#include "economy/StoreController.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/NavAgent.h"
#include "platform/NavGeometry.h"
#include "platform/ParticleEffect.h"
#include "platform/UiElements.h"
#include "stack/StackController.h"

namespace content {

namespace {

using platform::GameObject;
using platform::Json;

// Largest amounts a designer may write; far above any sensible order, and safe to add up.
constexpr int kMaximumAmount = 1000;

// The stores file calls any bad element of a vector "not a finite number", even one that is no
// number at all.
template <glm::length_t N>
bool ReadVec(AssetReader& read, const Json& object, const std::string& field, std::string_view name,
             glm::vec<N, float>& out) {
    const Json* value = read.Member(object, field, name);
    if (value == nullptr) return false;
    const std::string at = AssetReader::Join(field, name);
    // The loop names the first bad element: [1, "a", 2] is refused at index 1. A value that is no
    // array, or whose length is not N, skips the loop and is left to read.Vec, which also fills
    // `out`.
    if (value->is_array() && value->size() == N) {
        for (std::size_t i = 0; i < N; ++i) {
            const Json& element = (*value)[i];
            float number = 0.0f;
            if (!element.is_number()) return read.Fail(AssetReader::Index(at, i), "must be a finite number");
            if (!read.Number(element, AssetReader::Index(at, i), number)) return false;
        }
    }
    return read.Vec(*value, at, out);
}

// Accepts a type found in either list, harvestable or crafted. OrderableListing prints the same
// two lists in the error, so a further source of items has to be added to both functions.
bool IsOrderable(std::string_view type) {
    return std::find(kHarvestableTypes.begin(), kHarvestableTypes.end(), type) != kHarvestableTypes.end() ||
           std::find(kCraftedTypes.begin(), kCraftedTypes.end(), type) != kCraftedTypes.end();
}

std::string OrderableListing() {
    return AssetReader::Listing(kHarvestableTypes) + ", " + AssetReader::Listing(kCraftedTypes);
}

// Reads one client level into `level`, whose data must be empty at the start because the search
// for duplicates walks it. A bad payment range is reported through `read` but neither stops the
// products from being checked nor changes the result, so the caller has to ask read.Ok() as well.
bool ReadLevel(AssetReader& read, const Json& json, const std::string& path, int basketLimit,
               ProductLevelData& level) {
    // Wrong keys in an object do not end the reading, so its other fields are still checked; a
    // value that is no object at all does end it. Entries, barriers and the file itself are
    // handled the same way.
    if (!read.Exactly(json, path, {"minPaymentAmount", "maxPaymentAmount", "data"}) && !json.is_object()) {
        return false;
    }
    // Both reads sit in a braced list, so the second one runs even when the first fails; joined by
    // && it would be skipped. The comparison needs two good values. Equal amounts pass: 5 and 5 is
    // a range of one value.
    if (read.All({read.Integer(json, path, "minPaymentAmount", 0, kMaximumAmount, level.minPaymentAmount),
                  read.Integer(json, path, "maxPaymentAmount", 0, kMaximumAmount, level.maxPaymentAmount)}) &&
        level.maxPaymentAmount < level.minPaymentAmount) {
        read.Fail(path + ".maxPaymentAmount", "must not be below minPaymentAmount");
    }
    const Json* products = read.Array(json, path, "data");
    if (products == nullptr) return false;
    if (products->empty()) return read.Fail(path + ".data", "a client must order at least one product");
    // The fewest and the most items one order can hold, with each product at its minimum or at its
    // maximum. Amounts of 0 to 4 and 1 to 3 give 1 and 7.
    int smallestOrder = 0;
    int largestOrder = 0;
    bool ok = true;
    for (std::size_t i = 0; i < products->size(); ++i) {
        const Json& entry = (*products)[i];
        const std::string at = path + ".data[" + std::to_string(i) + "]";
        if (!read.Exactly(entry, at, {"type", "minAmount", "maxAmount"}) && !entry.is_object()) {
            // Nothing can be read from an entry that is no object, but the entries after it are
            // still checked.
            ok = false;
            continue;
        }
        ProductLimitData product;
        if (const Json* type = read.Member(entry, at, "type"); type == nullptr) {
            ok = false;
        } else if (!type->is_string()) {
            ok = read.Fail(at + ".type", "must be an item type");
        } else {
            product.type = type->get<std::string>();
            if (!IsOrderable(product.type)) {
                ok = read.Fail(at + ".type", "\"" + product.type +
                                                 "\" cannot be harvested or crafted by anyone; orders take " +
                                                 OrderableListing());
            }
            // The later of two equal types gets the blame: the same type in data[0] and data[3] is
            // reported at data[3]. Entries with a bad amount are kept in the level too, so a
            // repeat of one of them is still found.
            for (const ProductLimitData& earlier : level.data) {
                if (earlier.type == product.type)
                    ok = read.Fail(at + ".type", "\"" + product.type + "\" is ordered twice in one level");
            }
        }
        if (!read.All({read.Integer(entry, at, "minAmount", 0, kMaximumAmount, product.minAmount),
                       read.Integer(entry, at, "maxAmount", 0, kMaximumAmount, product.maxAmount)})) {
            ok = false;
        } else if (product.maxAmount < product.minAmount) {
            ok = read.Fail(at + ".maxAmount", "must not be below minAmount");
        }
        smallestOrder += product.minAmount;
        largestOrder += product.maxAmount;
        level.data.push_back(std::move(product));
    }
    // The sums say nothing when a line of them is wrong.
    if (!ok) return false;
    // Amounts cannot be negative here, so a sum of 0 means that no product has a minimum above 0.
    // A single product with a minimum of 1 is enough to pass.
    if (smallestOrder == 0) {
        return read.Fail(path + ".data", "every minAmount is 0: a client could order nothing and still pay");
    }
    // An order that fills the basket exactly is allowed: 7 items pass with a limit of 7 and fail
    // with 6. BuildClient gives the same limit to the client's stack, so a larger order could not
    // be carried whole.
    if (largestOrder > basketLimit) {
        return read.Fail(path + ".data", "an order of up to " + std::to_string(largestOrder) +
                                             " items does not fit the client's basket of " +
                                             std::to_string(basketLimit) + " (client.basketLimit)");
    }
    return true;
}

// Reads one barrier. The size has to be above 0 on each axis because CheckStoreBarriers and
// PlaceBarrier take it as the full extent of a box.
bool ReadBarrier(AssetReader& read, const Json& json, const std::string& path,
                 StoreBarrierPlacement& barrier) {
    if (!read.Exactly(json, path, {"storeId", "position", "size"}) && !json.is_object()) return false;
    read.All({read.Integer(json, path, "storeId", 1, kMaximumAmount, barrier.storeId),
              ReadVec(read, json, path, "position", barrier.position)});
    if (ReadVec(read, json, path, "size", barrier.size) &&
        (barrier.size.x <= 0 || barrier.size.y <= 0 || barrier.size.z <= 0)) {
        return read.Fail(path + ".size", "must be above 0 in every direction");
    }
    // The results of reading storeId and position are not kept above, so success is judged by
    // whether anything was reported under this path.
    return !read.Reported(path);
}

// --- Looks ------------------------------------------------------------------------------------

// Idle, walking to a place, waving once there.
std::shared_ptr<platform::AnimatorController> MakeClientAnimator() {
    auto controller = std::make_shared<platform::AnimatorController>("Client");
    controller->AddTrigger("Run");
    controller->AddTrigger("Wave");
    controller->AddState("Idle", 1.0, true);
    controller->AddState("Run", 0.6, true);
    controller->AddState("Wave", 1.0, false);
    // To itself too, so a client sent on while still walking uses the trigger up.
    controller->AddTransition("", "Run").OnTrigger("Run").ToSelfToo().Fade(0.1);
    controller->AddTransition("", "Wave").OnTrigger("Wave").Fade(0.1);
    // The only transition into Idle. Run has no exit of its own, so by these transitions a walking
    // client gets back to Idle by way of Wave, which leaves once its clip has played through.
    controller->AddTransition("Wave", "Idle").AfterExitTime(1.0f).Fade(0.2);
    return controller;
}

// --- Templates --------------------------------------------------------------------------------

// Store layout, in the store's own axes: the player comes from -z to the zone in front of the
// desk; clients walk in behind it from +z.
constexpr glm::vec3 kZoneCenter{0.0f, 0.0f, -1.6f};
// The zone covers z from -3.2 to 0 (-1.6 ± 1.6) and x from -2.5 to 2.5. The desk's front edge lies
// at 0.15 (0.6 - 0.45), so the two do not overlap, and the payment pile's position falls inside
// the zone. A change to one of these constants means checking the others.
constexpr glm::vec3 kZoneSize{5.0f, 1.0f, 3.2f};
constexpr glm::vec3 kDeskPosition{0.0f, 0.0f, 0.6f};
constexpr glm::vec3 kDeskSize{3.2f, 1.0f, 0.9f};
// The desk's back edge is at z = 1.05 (0.6 + 0.45) and a client's agent has a radius of 0.35, so a
// client standing at 1.8 has 0.4 to spare. A deeper desk eats into that, and the desk is an
// obstacle to navigation.
constexpr glm::vec3 kStandPoint{0.0f, 0.0f, 1.8f};
constexpr glm::vec3 kSpawnPoint{-4.2f, 0.0f, 4.2f};
constexpr glm::vec3 kLeavePoint{4.2f, 0.0f, 4.2f};
constexpr glm::vec3 kPaymentPilePosition{1.9f, 0.0f, -0.9f};
constexpr glm::vec3 kDropAreaPosition{0.0f, 0.0f, -2.1f};
constexpr glm::vec3 kDropAreaSize{3.0f, 0.0f, 1.0f};
// Shares x and z with kStandPoint; move one without the other and the order no longer hangs over
// the client.
constexpr glm::vec3 kOrderPanelPosition{0.0f, 3.4f, 1.8f};

// Builds one line of the order panel: a translucent background with an icon, an amount and a done
// mark as children. The view is handed pointers to its parts here, so the wiring does not depend
// on the children's names.
void BuildOrderItemView(GameObject& root) {
    platform::Engine& engine = root.engine();
    Rect(root, {240.0f, 72.0f}, {0.5f, 0.0f}, {0.0f, 0.0f});
    root.AddComponent<platform::Image>().color = {1.0f, 1.0f, 1.0f, 0.85f};
    auto& view = root.AddComponent<OrderItemView>();

    GameObject& icon = engine.CreateObject("Icon", &root.transform());
    Rect(icon, {60.0f, 60.0f}, {0.0f, 0.5f}, {8.0f, 0.0f});
    view.iconImage = &icon.AddComponent<platform::Image>();

    GameObject& amount = engine.CreateObject("Amount", &root.transform());
    Rect(amount, {110.0f, 60.0f}, {0.0f, 0.5f}, {84.0f, 0.0f});
    auto& text = amount.AddComponent<platform::Text>();
    text.fontSize = 44.0f;
    text.color = {0.15f, 0.12f, 0.1f, 1.0f};
    view.amountText = &text;

    GameObject& done = engine.CreateObject("Done", &root.transform());
    Rect(done, {56.0f, 56.0f}, {1.0f, 0.5f}, {-8.0f, 0.0f});
    auto& mark = done.AddComponent<platform::Image>();
    mark.sprite = "OrderIcons/Done";
    mark.color = {0.2f, 0.75f, 0.3f, 1.0f};
    // Starts hidden, as a new line is not filled yet. The view gets the whole object rather than
    // its image, so the mark can be switched on through it.
    done.SetActive(false);
    view.doneImage = &done;
}

// Builds a client around its ClientController, which gets pointers to the agent, the animator, the
// basket's stack and the effect. The animator controller is shared by the clients built from this
// template, so it has to stay unchanged; hence the pointer to const.
void BuildClient(GameObject& root, const StoreSettings& settings,
                 const std::shared_ptr<const platform::AnimatorController>& animation) {
    platform::Engine& engine = root.engine();
    auto& client = root.AddComponent<ClientController>();

    auto& agent = root.AddComponent<platform::NavAgent>();
    agent.speed = settings.clientSpeed;
    // Tied to the speed so that a client takes a quarter of a second to reach full pace whatever
    // the designer writes: a speed of 3 gives an acceleration of 12, and 3 / 12 = 0.25.
    agent.acceleration = settings.clientSpeed * 4.0f;
    agent.stoppingDistance = settings.clientStoppingDistance;
    agent.radius = 0.35f;
    // Switched on while walking only.
    agent.SetEnabled(false);
    client.agent = &agent;
    client.animator = &root.AddComponent<platform::Animator>(animation);

    GameObject& body = Child(root, "Body", {0.0f, 0.0f, 0.0f});
    AddMesh(body, platform::PrimitiveShape::Capsule, {0.6f, 1.1f, 0.6f},
            Paint(engine, "Client/Body", {0.35f, 0.55f, 0.85f, 1.0f}));
    GameObject& head = Child(root, "Head", {0.0f, 1.1f, 0.0f});
    AddMesh(head, platform::PrimitiveShape::Sphere, {0.45f, 0.45f, 0.45f},
            Paint(engine, "Client/Skin", {0.96f, 0.8f, 0.66f, 1.0f}));

    GameObject& basket = Child(root, "Basket", {0.0f, 0.55f, 0.45f});
    auto& stack = basket.AddComponent<StackController>();
    stack.itemLimit = settings.basketLimit;
    stack.moveDuration = settings.basketMoveDuration;
    // The extra height of an item on its way into the basket: from 0 up to 0.6 at half time and
    // back to 0 at the end, so that it lands without a jump.
    stack.movementYCurve =
        platform::Curve({{0.0f, 0.0f, 0.0f, 3.0f}, {0.5f, 0.6f, 0.0f, 0.0f}, {1.0f, 0.0f, -3.0f, 0.0f}});
    stack.grid.space = glm::vec3(0.24f, 0.14f, 0.24f);
    stack.grid.groundSize = glm::vec2(2.0f, 2.0f);
    RaiseItemTransfers(stack);
    client.stack = &stack;

    GameObject& emoji = Child(root, "OrderCompletedEmoji", {0.0f, 2.0f, 0.0f});
    auto& effect = emoji.AddComponent<platform::ParticleEffect>();
    // Without this the burst would go off as soon as the client appears; it belongs to a completed
    // order, so it waits to be started through client.orderCompletedEmoji.
    effect.playOnEnable = false;
    effect.burstCount = 14;
    effect.speed = 2.5f;
    effect.lifetime = 0.8f;
    effect.size = 0.18f;
    effect.color = {1.0f, 0.85f, 0.2f, 1.0f};
    effect.spreadAngle = 60.0f;
    effect.gravity = 3.0f;
    client.orderCompletedEmoji = &effect;
}

// Builds a store with its parts as children of the root, so the layout constants hold wherever the
// store is put and however it is turned. The order line's template must already be registered,
// because it is loaded here; RegisterStores registers it before this one.
void BuildStore(GameObject& root, const StoreSettings& settings) {
    platform::Engine& engine = root.engine();
    platform::Assets& assets = engine.assets();

    // The zone where the player and the crew are served.
    auto& zone = root.AddComponent<platform::BoxCollider>();
    zone.isTrigger = true;
    zone.SetSize(kZoneSize);
    zone.SetCenter(kZoneCenter);
    // Raised by 0.01 so that the floor does not lie in the plane y = 0, where it would flicker
    // against ground at the same height.
    GameObject& floor = Child(root, "ZoneFloor", kZoneCenter + glm::vec3(0.0f, 0.01f, 0.0f));
    AddMesh(floor, platform::PrimitiveShape::Plane, {kZoneSize.x, 1.0f, kZoneSize.z},
            Paint(engine, "Store/Floor", {0.86f, 0.76f, 0.55f, 1.0f}));

    auto& store = root.AddComponent<StoreController>();
    store.spawnPoint = &Child(root, "SpawnPoint", kSpawnPoint).transform();
    store.leavePoint = &Child(root, "LeavePoint", kLeavePoint).transform();
    store.clientStandPoint = &Child(root, "ClientStandPoint", kStandPoint).transform();
    store.clientLevel = assets.Var<int>("clientLevel");
    store.spawnInterval = settings.spawnInterval;
    store.itemTransportDuration = settings.itemTransportDuration;
    store.orderCompleteEvent = &assets.Chan<>(kOrderCompleteChannel);
    store.cantSellEvent = &assets.Chan<>(kCantSellChannel);
    // Points at the shared list and not at settings.orderLevelData. RegisterStores fills both with
    // the same levels, but the controller follows the list.
    store.orderLevelData = &assets.List<ProductLevelData>(kOrderLevelDataList);
    store.storeCount = &assets.Var<int>("storeCount");
    store.itemViewTemplate = engine.templates().Load(kOrderItemViewTemplate);
    store.onBoardingDataHandler =
        assets.Find<DataManagement::Handlers::OnBoardingDataHandler>("OnBoardingDataHandler");

    // The desk: clients walk around it, the player bumps into it.
    GameObject& desk = Child(root, "Desk", kDeskPosition);
    AddMesh(desk, platform::PrimitiveShape::Box, kDeskSize,
            Paint(engine, "Store/Desk", {0.6f, 0.4f, 0.22f, 1.0f}));
    // The obstacle's center is raised by half the desk's height, so its box runs from the desk's
    // foot at 0 up to 1.0 instead of sinking halfway below it.
    desk.AddComponent<platform::NavGeometry>(platform::NavGeometry::Kind::Obstacle, kDeskSize,
                                             glm::vec3(0.0f, kDeskSize.y * 0.5f, 0.0f));
    desk.AddComponent<platform::BoxCollider>().SetSize(kDeskSize);
    const platform::Material* wood = Paint(engine, "Store/Post", {0.45f, 0.3f, 0.16f, 1.0f});
    for (const float side : {-1.45f, 1.45f}) {
        // A post stands on the desk top: it starts at y = 1.0 and is 1.6 high, so it ends at 2.6.
        // At ±1.45 both posts stay within the desk's half width of 1.6.
        GameObject& post = Child(desk, "Post", {side, kDeskSize.y, 0.0f});
        AddMesh(post, platform::PrimitiveShape::Cylinder, {0.14f, 1.6f, 0.14f}, wood);
    }
    // Sits on top of the posts at 1.0 + 1.6 = 2.6. The 1.6 repeats the posts' height, so the two
    // have to change together.
    GameObject& awning = Child(desk, "Awning", {0.0f, kDeskSize.y + 1.6f, 0.0f});
    AddMesh(awning, platform::PrimitiveShape::Box, {3.6f, 0.16f, 1.4f},
            Paint(engine, "Store/Awning", {0.9f, 0.3f, 0.28f, 1.0f}));
    // The whole desk object, not just its mesh: the posts and the awning are its children and go
    // with it.
    store.deskMesh = &desk;

    GameObject& pile = Child(root, "PaymentPile", kPaymentPilePosition);
    auto& paymentStack = pile.AddComponent<StackController>();
    ConfigurePile(paymentStack, settings.paymentPile);
    store.paymentStack = &paymentStack;

    GameObject& dropArea = Child(root, "DropArea", kDropAreaPosition);
    auto& selector = dropArea.AddComponent<RandomPositionSelector>();
    selector.shape = RandomPositionSelector::Shape::Rectangle;
    selector.scale = kDropAreaSize;
    store.botTargetPoint = &selector;

    // The order panel floats above the client's place.
    GameObject& panel = Child(root, "OrderPanel", kOrderPanelPosition);
    auto& canvas = panel.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    canvas.referenceSize = {260.0f, 320.0f};
    GameObject& list = engine.CreateObject("OrderList", &panel.transform());
    Rect(list, {250.0f, 310.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    auto& layout = list.AddComponent<platform::VerticalLayout>();
    layout.spacing = 6.0f;
    layout.padding = {5.0f, 5.0f, 5.0f, 5.0f};
    store.orderListParent = &list.transform();

    // The designer's bindings: the store pauses for a battle and comes back after it.
    auto& bindings = root.AddComponent<ChannelBindings>();
    // `store` is a reference to the component, so the lambdas refer to the component itself and
    // not to a local of this function. The subscriptions are kept in a component of the same root,
    // which ties their lifetime to that of the store they call.
    bindings.subscriptions.push_back(
        assets.Chan<>(kBattleStartedChannel).Subscribe([&store] { store.OnBattleStart(); }));
    bindings.subscriptions.push_back(
        assets.Chan<>(kBattleEndedChannel).Subscribe([&store] { store.OnBattleEnd(); }));
}

// Builds a barrier as a unit box without a storeId or a place; PlaceBarrier supplies both. It
// reads the same "storeCount" variable that BuildStore hands to the stores.
void BuildBarrier(GameObject& root) {
    platform::Engine& engine = root.engine();
    auto& barrier = root.AddComponent<StoreBarrierController>();
    barrier.storeCount = &engine.assets().Var<int>("storeCount");
    AddMesh(root, platform::PrimitiveShape::Box, glm::vec3(1.0f),
            Paint(engine, "Store/Barrier", {0.55f, 0.42f, 0.3f, 1.0f}));
    root.AddComponent<platform::BoxCollider>();
    root.AddComponent<platform::NavGeometry>(platform::NavGeometry::Kind::Obstacle);
}

// Gives a barrier its place and size (the template is a unit box).
void PlaceBarrier(GameObject& barrier, const StoreBarrierPlacement& placement) {
    barrier.transform().SetLocalPosition(placement.position);
    // The components looked up here are used without a null check, so each of them has to be added
    // by BuildBarrier.
    barrier.GetComponent<StoreBarrierController>()->storeId = placement.storeId;
    platform::MeshRenderer* mesh = barrier.GetComponent<platform::MeshRenderer>();
    mesh->localScale = placement.size;
    // Lifts the mesh by half its height so that placement.position marks the middle of the
    // barrier's foot: a height of 2 gives an offset of 1, and the box runs from 0 to 2. The
    // obstacle's center below follows the same rule.
    mesh->localOffset = {0.0f, placement.size.y * 0.5f, 0.0f};
    barrier.GetComponent<platform::BoxCollider>()->SetSize(placement.size);
    platform::NavGeometry* obstacle = barrier.GetComponent<platform::NavGeometry>();
    obstacle->size = placement.size;
    obstacle->center = {0.0f, placement.size.y * 0.5f, 0.0f};
}

}  // namespace

// Reads and checks the whole file into a local result and carries on after a problem, so the
// remaining sections are still looked at. `settings` is assigned only when nothing was wrong; on
// failure it keeps what it held.
bool ReadStoreSettings(const Json& json, std::string_view file, StoreSettings& settings,
                       ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    if (!read.Exactly(json, "",
                      {"spawnInterval", "itemTransportDuration", "client", "paymentPile", "orderLevelData",
                       "barriers"}) &&
        !json.is_object()) {
        return false;
    }
    StoreSettings result;
    // Within each pair && lets the upper bound be checked only on a value that was read and is not
    // negative. Between the pairs the braced list makes sure that both fields are looked at.
    read.All({read.AtLeast(json, "", "spawnInterval", 0.0f, result.spawnInterval) &&
                  read.NotLongerThanAWait("", "spawnInterval", result.spawnInterval),
              read.AtLeast(json, "", "itemTransportDuration", 0.0f, result.itemTransportDuration) &&
                  read.NotLongerThanAWait("", "itemTransportDuration", result.itemTransportDuration)});

    // Tells whether basketLimit was read properly. If it was not, result.basketLimit is no measure
    // for the orders, and the levels below are checked against 100 times kMaximumAmount, that is
    // 100000, instead.
    bool basket = false;
    if (const Json* client = read.Member(json, "", "client");
        client != nullptr &&
        (read.Exactly(*client, "client",
                      {"speed", "stoppingDistance", "basketLimit", "basketMoveDuration"}) ||
         client->is_object())) {
        // A negative speed is told the bound, 0 itself that it must be above it.
        read.All(
            {read.AtLeast(*client, "client", "speed", 0.0f, result.clientSpeed) &&
                 read.Above(*client, "client", "speed", 0.0f, result.clientSpeed),
             read.AtLeast(*client, "client", "stoppingDistance", 0.0f, result.clientStoppingDistance),
             basket = read.Integer(*client, "client", "basketLimit", 1, kMaximumAmount, result.basketLimit),
             read.AtLeast(*client, "client", "basketMoveDuration", 0.0f, result.basketMoveDuration) &&
                 read.NotLongerThanAWait("client", "basketMoveDuration", result.basketMoveDuration)});
    }

    if (const Json* pile = read.Member(json, "", "paymentPile");
        pile != nullptr && (read.Exactly(*pile, "paymentPile",
                                         {"itemLimit", "moveDuration", "arcHeight", "space", "groundSize"}) ||
                            pile->is_object())) {
        PileLayout& p = result.paymentPile;
        read.All({read.Integer(*pile, "paymentPile", "itemLimit", 1, kMaximumAmount, p.itemLimit),
                  read.AtLeast(*pile, "paymentPile", "moveDuration", 0.0f, p.moveDuration) &&
                      read.NotLongerThanAWait("paymentPile", "moveDuration", p.moveDuration),
                  read.AtLeast(*pile, "paymentPile", "arcHeight", 0.0f, p.arcHeight),
                  ReadVec(read, *pile, "paymentPile", "space", p.space)});
        // The ground size counts the pile's places along each side, so fractions are refused
        // although the field is a float: 3 by 2 passes, 2.5 by 2 fails because floor(2.5) is 2.
        if (ReadVec(read, *pile, "paymentPile", "groundSize", p.groundSize) &&
            (p.groundSize.x < 1 || p.groundSize.y < 1 || p.groundSize.x != std::floor(p.groundSize.x) ||
             p.groundSize.y != std::floor(p.groundSize.y))) {
            read.Fail("paymentPile.groundSize", "must be whole numbers of at least 1");
        }
    }

    if (const Json* levels = read.Array(json, "", "orderLevelData"); levels != nullptr) {
        // Too few levels is reported, but the levels that are there are still read, so their own
        // mistakes come up as well.
        if (levels->size() < static_cast<std::size_t>(kMinimumClientLevels)) {
            read.Fail("orderLevelData", "has " + std::to_string(levels->size()) +
                                            " client levels; the first steps reach at least " +
                                            std::to_string(kMinimumClientLevels));
        }
        for (std::size_t i = 0; i < levels->size(); ++i) {
            ProductLevelData level;
            // Without a basket limit, no order can be told it does not fit.
            ReadLevel(read, (*levels)[i], "orderLevelData[" + std::to_string(i) + "]",
                      basket ? result.basketLimit : kMaximumAmount * 100, level);
            // The level is added whatever ReadLevel returned. That does no harm, because a
            // reported problem makes read.Ok() false below and the whole result is dropped.
            result.orderLevelData.push_back(std::move(level));
        }
    }

    if (const Json* barriers = read.Array(json, "", "barriers"); barriers != nullptr) {
        for (std::size_t i = 0; i < barriers->size(); ++i) {
            StoreBarrierPlacement barrier;
            ReadBarrier(read, (*barriers)[i], "barriers[" + std::to_string(i) + "]", barrier);
            result.barriers.push_back(barrier);
        }
    }
    if (!read.Ok()) return false;
    settings = std::move(result);
    return true;
}

// Makes every check that can fail before it touches the engine's assets or templates, so a false
// return leaves both as they were. New checks belong above that point too.
bool RegisterStores(platform::Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kStoresFile, error);
    if (!json) return false;
    StoreSettings settings;
    if (!ReadStoreSettings(*json, kStoresFile, settings, error)) return false;

    const platform::Templates& templates = engine.templates();
    if (!templates.Has("Gold")) {
        error = {std::string(kStoresFile), "",
                 "clients pay in \"Gold\" coins, which have no template yet "
                 "(register the item templates first)"};
        return false;
    }
    // ReadLevel made sure that a type is on the lists of orderable items; this makes sure that the
    // type also has a template. The first one without is reported with its place, such as
    // orderLevelData[2].data[0].type.
    for (std::size_t i = 0; i < settings.orderLevelData.size(); ++i) {
        const auto& products = settings.orderLevelData[i].data;
        for (std::size_t j = 0; j < products.size(); ++j) {
            if (templates.Has(products[j].type)) continue;
            error = {std::string(kStoresFile),
                     "orderLevelData[" + std::to_string(i) + "].data[" + std::to_string(j) + "].type",
                     "\"" + products[j].type + "\" has no item template (register the item templates first)"};
            return false;
        }
    }
    std::shared_ptr<const platform::AnimatorController> animation = MakeClientAnimator();
    // Check returns a description of the problem, and an empty text means there is none. Asking
    // here turns a broken state or transition into a content error before a client is built.
    if (const std::string problem = animation->Check(); !problem.empty()) {
        error = {std::string(kStoresFile), "", "the client's animation: " + problem};
        return false;
    }

    platform::Assets& assets = engine.assets();
    // The order levels are stored twice: in the list that StoreController reads, and inside the
    // settings asset that the barrier functions look up. Both have to be replaced together.
    assets.List<ProductLevelData>(kOrderLevelDataList).items = settings.orderLevelData;
    assets.Object<StoreSettings>(kStoreSettingsAsset) = settings;

    platform::Templates& registry = engine.templates();
    registry.Register(std::string(kOrderItemViewTemplate), BuildOrderItemView);
    // The builders capture `settings` by value because the local is gone once this function
    // returns. The animation is captured as a shared pointer, which keeps the one controller alive
    // as long as the builder. A later change to the settings asset does not reach these copies.
    registry.Register(std::string(kClientTemplate),
                      [settings, animation](GameObject& root) { BuildClient(root, settings, animation); });
    registry.Register(std::string(kStoreTemplate),
                      [settings](GameObject& root) { BuildStore(root, settings); });
    registry.Register(std::string(kStoreBarrierTemplate), BuildBarrier);
    return true;
}

// Passes when each barrier spans the island along x or along z, and otherwise reports the first
// one that does not. It takes the island as centered on the origin and the barriers as unrotated.
// An empty list passes.
bool CheckStoreBarriers(const StoreSettings& settings, const IslandLayout& island, ContentError& error) {
    const glm::vec2 half = island.groundSize * 0.5f;
    // A hair of overlap is enough: the shore walls start right at the edge.
    constexpr float kSlack = 1e-3f;
    for (std::size_t i = 0; i < settings.barriers.size(); ++i) {
        const StoreBarrierPlacement& b = settings.barriers[i];
        // On an island 40 wide the edges are at -20 and 20. A barrier at x = 0 with size 40
        // reaches both; with size 39 it ends at 19.5 and fails. The slack forgives a gap of a
        // millimeter, such as rounding leaves.
        const bool acrossX =
            b.position.x - b.size.x / 2 <= -half.x + kSlack && b.position.x + b.size.x / 2 >= half.x - kSlack;
        // groundSize is a vec2 whose y is the island's extent along z, hence half.y against
        // position.z.
        const bool acrossZ =
            b.position.z - b.size.z / 2 <= -half.y + kSlack && b.position.z + b.size.z / 2 >= half.y - kSlack;
        if (acrossX || acrossZ) continue;
        error.file = std::string(kStoresFile);
        error.field = "barriers[" + std::to_string(i) + "]";
        error.reason = "does not reach from one edge of the island to the other (the island is " +
                       AssetReader::Format(island.groundSize.x) + " × " +
                       AssetReader::Format(island.groundSize.y) + " m): the player could walk round it";
        return false;
    }
    return true;
}

// Without a settings asset there are no barriers to check, so this counts as passed. The check
// applies only if RegisterStores ran before it.
bool CheckStoreBarriersReachTheShore(platform::Engine& engine, const IslandLayout& island,
                                     ContentError& error) {
    const StoreSettings* settings = engine.assets().Find<StoreSettings>(kStoreSettingsAsset);
    return settings == nullptr || CheckStoreBarriers(*settings, island, error);
}

// Creates the barriers as children of the island, so their positions are read in the island's own
// axes, the ones CheckStoreBarriers measures in. If the settings or the template are not there, it
// does nothing and reports nothing.
void BuildStoreBarriersInGame(platform::Engine& engine, platform::Transform& island) {
    const StoreSettings* settings = engine.assets().Find<StoreSettings>(kStoreSettingsAsset);
    const platform::Template* barrierTemplate = engine.templates().Load(kStoreBarrierTemplate);
    if (settings == nullptr || barrierTemplate == nullptr) return;
    for (const StoreBarrierPlacement& placement : settings->barriers) {
        // Placed before it wakes up: it looks at the store count with its own storeId.
        engine.BeginBuild();
        // Each barrier gets its own BeginBuild and EndBuild pair, and PlaceBarrier has to stay
        // between them: after EndBuild the barrier would already have compared the store count
        // with a storeId that was not set.
        GameObject* barrier = engine.Instantiate(*barrierTemplate, &island);
        PlaceBarrier(*barrier, placement);
        engine.EndBuild();
    }
}

}  // namespace content
