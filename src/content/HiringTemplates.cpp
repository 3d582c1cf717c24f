/*
 * Turns the hiring station's JSON settings into two registered templates: the candidate on its
 * platform, and the station whose queue takes candidates. The settings are first read and checked
 * as a whole. Then the price list and delivery delay go into the engine's shared assets, while the
 * remaining values travel as copies inside the template builders. Those builders run later, once
 * for each object created, and wire meshes, stacks, price tag and event channels to the production
 * components. The coin and price tag templates must already be registered, since the build steps
 * don't look for them again.
 */
#include "content/HiringTemplates.h"

#include <memory>
#include <string>

#include "content/AssetReader.h"
#include "content/Feedback.h"
#include "content/IslandLayout.h"
#include "content/PileSetup.h"
#include "content/PlayerTemplate.h"
#include "content/StoreTemplates.h"
#include "content/TemplateParts.h"
#include "core/CrewDataHandler.h"
#include "economy/OrderItemView.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/UiElements.h"
#include "production/CrewHRController.h"
#include "production/CrewHRItem.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace content {

namespace {

using platform::GameObject;
using platform::Json;

// The dearest candidate a designer may price: far above any sensible price, safe to add up.
constexpr int kMaximumPrice = 100000;
// The most that queue.itemLimit and goldPile.shownCoins may ask for in the settings file;
// ReadHiringSettings enforces both.
constexpr int kLongestQueue = 8;
constexpr int kMostShownCoins = 100;

// --- Looks ------------------------------------------------------------------------------------

}  // namespace

// Transitions find their states and triggers by name, so a renamed state or trigger has to change
// in AddTransition and OnTrigger as well. Nothing is verified here: a caller should run Check() on
// the result, as RegisterHiring does before it registers anything.
std::shared_ptr<platform::AnimatorController> MakeRunIdleAnimator(const std::string& name) {
    auto controller = std::make_shared<platform::AnimatorController>(name);
    controller->AddTrigger("Run");
    controller->AddTrigger("Idle");
    controller->AddState("Idle", 1.0, true);
    controller->AddState("Run", 0.6, true);
    controller->AddTransition("", "Run").OnTrigger("Run").Fade(0.1);
    controller->AddTransition("", "Idle").OnTrigger("Idle").Fade(0.2);
    return controller;
}

namespace {

// --- Templates --------------------------------------------------------------------------------

// Station layout, in the station's own axes: the player comes from -z onto the zone in front of
// the queue; the front candidate stands at the zone's back edge and the others queue to its
// right. Candidates come in from the back right and hired platforms leave to the back left.
constexpr glm::vec3 kZoneCenter{-1.6f, 0.0f, -2.0f};
// Around its center the zone covers x from -3.3 to 0.1 and z from -3.4 to -0.6. The deck starts at
// z = -0.1, which leaves a gap of 0.5 between the two. Move or resize one and the other needs
// checking.
constexpr glm::vec3 kZoneSize{3.4f, 1.0f, 2.8f};
constexpr glm::vec3 kQueueFront{-1.6f, 0.0f, 0.9f};
constexpr glm::vec3 kSpawnPoint{4.6f, 0.0f, 3.6f};
constexpr glm::vec3 kLeavePoint{-4.8f, 0.0f, 4.2f};
constexpr glm::vec3 kDeckCenter{0.8f, 0.0f, 0.9f};
// Around its center the deck covers x from -2.8 to 4.4, so the queue's front at x = -1.6 stands
// 1.2 in from the left end. The height of 0.12 also lifts the queue in BuildStation, which keeps
// the candidates on top of the deck.
constexpr glm::vec3 kDeckSize{7.2f, 0.12f, 2.0f};
constexpr glm::vec3 kSignPosition{-4.1f, 0.0f, -0.6f};

// The candidate's price tag floats over its head.
constexpr float kTagHeight = 2.5f;
constexpr float kTagWidth = 180.0f;
constexpr glm::vec3 kGoldPilePosition{0.55f, 0.1f, -0.45f};

// Fills a fresh root each time the template is instantiated. Parts are created first and then
// handed to the CrewHRItem as plain pointers to objects in its own hierarchy, so a child that is
// removed or replaced later must also be updated there.
void BuildCandidate(GameObject& root, const HiringSettings& settings,
                    const std::shared_ptr<const platform::AnimatorController>& animation) {
    platform::Engine& engine = root.engine();
    root.AddComponent<StackItem>();
    auto& candidate = root.AddComponent<Production::CrewHRItem>();
    // Looked up by name while the candidate is being built, not at registration, so the handler
    // has to be among the assets by the time the first candidate appears.
    candidate.crewDataHandler =
        engine.assets().Find<DataManagement::Handlers::CrewDataHandler>("CrewDataHandler");

    GameObject& platformObject = Child(root, "Platform", glm::vec3(0.0f));
    AddMesh(platformObject, platform::PrimitiveShape::Cylinder, {1.5f, 0.12f, 1.5f},
            Paint(engine, "CrewHR/Platform", {0.28f, 0.52f, 0.78f, 1.0f}));

    // The figure: a crew member in overalls with a cap, so it reads as a worker to come.
    GameObject& dummy = Child(root, "crewDummy", {0.0f, 0.12f, 0.0f});
    // Heights are measured from the dummy, which itself starts at 0.12, the platform's height. The
    // head starts where the body's 1.15 ends, and the cap at 1.45 overlaps the top of the 0.45
    // high head. A change to one height shifts the ones above it.
    GameObject& body = Child(dummy, "Body", glm::vec3(0.0f));
    AddMesh(body, platform::PrimitiveShape::Capsule, {0.6f, 1.15f, 0.6f},
            Paint(engine, "CrewHR/Overalls", {0.95f, 0.55f, 0.15f, 1.0f}));
    GameObject& head = Child(dummy, "Head", {0.0f, 1.15f, 0.0f});
    AddMesh(head, platform::PrimitiveShape::Sphere, {0.45f, 0.45f, 0.45f},
            Paint(engine, "CrewHR/Skin", {0.96f, 0.8f, 0.66f, 1.0f}));
    GameObject& cap = Child(dummy, "Cap", {0.0f, 1.45f, 0.0f});
    AddMesh(cap, platform::PrimitiveShape::Cylinder, {0.42f, 0.12f, 0.42f},
            Paint(engine, "CrewHR/Cap", {0.2f, 0.3f, 0.6f, 1.0f}));
    candidate.crewDummy = &dummy;
    // The animator sits on the dummy, the parent of body, head and cap, and not on the root that
    // also carries the platform and the price tag. All candidates share one read-only controller.
    candidate.animator = &dummy.AddComponent<platform::Animator>(animation);

    // Narrower than a store's line, so the tags of neighbours in the queue stay apart.
    candidate.itemView = AddGoldPriceTag(root, {0.0f, kTagHeight, 0.0f}, kTagWidth);

    GameObject& pile = Child(root, "goldStack", kGoldPilePosition);
    auto& goldStack = pile.AddComponent<StackController>();
    goldStack.moveDuration = settings.goldMoveDuration;
    goldStack.movementYCurve = PileArc(settings.goldArcHeight);
    // Never refuses a coin: what the dearest candidate costs, and what is shown is trimmed below.
    goldStack.itemLimit = kMaximumPrice;
    goldStack.grid.direction = QueueDirection::Y;
    goldStack.grid.space = glm::vec3(0.3f, 0.08f, 0.3f);
    goldStack.grid.groundSize = glm::vec2(2.0f, 2.0f);
    RaiseItemTransfers(goldStack);
    // Affects only how many coins are seen, up to 100; the stack's own limit above stays at the
    // highest price.
    ShowFirstCoinsOnly(goldStack, settings.shownCoins);
    candidate.goldStack = &goldStack;

    // The candidate's own channel tells the game's feedback that a bot has joined.
    platform::Channel<>* const joined = &engine.assets().Chan<>(kCrewGenerateChannel);
    // The lambda holds a plain pointer to the shared channel, so that channel must outlive the
    // subscription. The subscription is kept on the candidate's own root, beside the component
    // whose event it listens to.
    root.AddComponent<ChannelBindings>().subscriptions.push_back(
        candidate.crewGenerateEvent.Subscribe([joined] { joined->Raise(); }));
}

// Builds the zone, the deck, the controller with its queue, and the sign. The controller gets its
// values from two sources: shared assets that RegisterHiring has filled, and the copied settings.
void BuildStation(GameObject& root, const HiringSettings& settings) {
    platform::Engine& engine = root.engine();
    platform::Assets& assets = engine.assets();

    auto& zone = root.AddComponent<platform::BoxCollider>();
    zone.isTrigger = true;
    zone.SetSize(kZoneSize);
    zone.SetCenter(kZoneCenter);
    // Raised by 0.01 so that it does not lie in the same plane as ground at y = 0, where the two
    // surfaces would flicker.
    GameObject& floor = Child(root, "ZoneFloor", kZoneCenter + glm::vec3(0.0f, 0.01f, 0.0f));
    AddMesh(floor, platform::PrimitiveShape::Plane, {kZoneSize.x, 1.0f, kZoneSize.z},
            Paint(engine, "CrewHR/Floor", {0.55f, 0.8f, 0.95f, 1.0f}));

    GameObject& deck = Child(root, "Deck", kDeckCenter);
    AddMesh(deck, platform::PrimitiveShape::Box, kDeckSize,
            Paint(engine, "CrewHR/Deck", {0.62f, 0.45f, 0.28f, 1.0f}));

    auto& station = root.AddComponent<Production::CrewHRController>();
    // Both points are children of the station, so they move and turn with it wherever it is
    // placed.
    station.spawnPoint = &Child(root, "SpawnPoint", kSpawnPoint).transform();
    station.leavePoint = &Child(root, "LeavePoint", kLeavePoint).transform();
    station.itemDeliveryDelay = assets.Var<float>(kHiringDeliveryDelayVariable);
    station.goldValue = assets.Var<int>("goldAmount");
    station.spawnInterval = settings.spawnInterval;
    // The controller points at the shared list itself, so a later change to that list reaches
    // stations that already exist.
    station.crewPriceList = &assets.List<int>(kCrewPriceList);
    station.crewDataHandler = assets.Find<DataManagement::Handlers::CrewDataHandler>("CrewDataHandler");

    // The queue: the front candidate by the zone, the others to its right along the deck.
    GameObject& queue = Child(root, "CrewStack", kQueueFront + glm::vec3(0.0f, kDeckSize.y, 0.0f));
    auto& crewStack = queue.AddComponent<StackController>();
    crewStack.itemLimit = settings.queueLimit;
    crewStack.moveDuration = settings.queueMoveDuration;
    // An arc height of zero: candidates move up the queue along the deck, while coins fly in an
    // arc to the gold pile.
    crewStack.movementYCurve = PileArc(0.0f);
    crewStack.shouldScaleTheAddedItem = false;
    crewStack.grid.direction = QueueDirection::X;
    crewStack.grid.space = glm::vec3(0.0f, settings.queueSpacing, 0.0f);
    crewStack.grid.groundSize = glm::vec2(1.0f, 1.0f);
    station.crewStack = &crewStack;

    // A sign by the zone, so the station reads as the place to hire crew.
    GameObject& sign = Child(root, "Sign", kSignPosition);
    const platform::Material* wood = Paint(engine, "CrewHR/Post", {0.45f, 0.3f, 0.16f, 1.0f});
    AddMesh(sign, platform::PrimitiveShape::Cylinder, {0.14f, 2.2f, 0.14f}, wood);
    GameObject& board = Child(sign, "Board", {0.0f, 2.2f, 0.0f});
    AddMesh(board, platform::PrimitiveShape::Box, {2.6f, 0.8f, 0.1f},
            Paint(engine, "CrewHR/Board", {0.2f, 0.3f, 0.6f, 1.0f}));
    // 2.6 is the middle of the board: its offset of 2.2 plus half of its 0.8 height.
    GameObject& label = Child(sign, "Label", {0.0f, 2.6f, 0.0f});
    auto& labelCanvas = label.AddComponent<platform::Canvas>();
    labelCanvas.space = platform::Canvas::Space::World;
    labelCanvas.referenceSize = {220.0f, 60.0f};
    GameObject& labelText = engine.CreateObject("Text", &label.transform());
    Rect(labelText, {220.0f, 60.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    auto& text = labelText.AddComponent<platform::Text>();
    text.text = "Hire crew";
    text.fontSize = 40.0f;
    text.alignment = platform::TextAlign::Center;

    // The lambdas below keep a plain pointer to the station's controller. Their subscriptions live
    // on the same root as that controller; kept elsewhere, they could call into a station that is
    // already destroyed.
    auto& bindings = root.AddComponent<ChannelBindings>();
    Production::CrewHRController* const bound = &station;
    bindings.subscriptions.push_back(
        assets.Chan<>(kBattleStartedChannel).Subscribe([bound] { bound->OnBattleStart(); }));
    bindings.subscriptions.push_back(
        assets.Chan<>(kBattleEndedChannel).Subscribe([bound] { bound->OnBattleEnd(); }));
}

}  // namespace

// Stops at the first missing template and names it, with the coin checked before the price tag.
// `error` is written only on failure, and `file` and `station` serve only the message text.
bool HasCoinAndPriceTagTemplates(platform::Engine& engine, std::string_view file, std::string_view station,
                                 ContentError& error) {
    for (const std::string_view needed : {std::string_view("Gold"), kOrderItemViewTemplate}) {
        if (engine.templates().Has(needed)) continue;
        error = {std::string(file), "",
                 std::string(station) + " needs the template \"" + std::string(needed) +
                     "\" (register the items and the stores first)"};
        return false;
    }
    return true;
}

// Puts one order line on a world-space canvas above the parent. Returns null if the line can't be
// instantiated, in which case the empty tag object stays under the parent. Checking
// HasCoinAndPriceTagTemplates beforehand rules out a missing template.
OrderItemView* AddGoldPriceTag(GameObject& parent, const glm::vec3& localPosition, float width) {
    platform::Engine& engine = parent.engine();
    GameObject& tag = Child(parent, "PriceTag", localPosition);
    auto& canvas = tag.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    // The canvas is 10 units wider than the line, which is centered below, leaving 5 on either
    // side: a candidate's 180 wide tag gets a canvas of 190.
    canvas.referenceSize = {width + 10.0f, 82.0f};
    GameObject* const line = engine.Instantiate(kOrderItemViewTemplate, &tag.transform());
    if (line == nullptr) return nullptr;
    platform::UiRect& rect = platform::UiRect::Of(*line);
    rect.anchor = {0.5f, 0.5f};
    rect.pivot = {0.5f, 0.5f};
    rect.anchoredPosition = {0.0f, 0.0f};
    // Only the width is replaced; the height stays as the order line's template set it.
    rect.size = {width, rect.size.y};
    return line->GetComponentInChildren<OrderItemView>(true);
}

// Collects everything in a local result and goes on after a bad value, so one run can report
// problems from several sections. `settings` is assigned only at the very end and stays untouched
// when the answer is false.
bool ReadHiringSettings(const Json& json, std::string_view file, int crewSpawnPoints,
                        HiringSettings& settings, ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    // A wrong set of keys does not end the reading as long as there is an object to read from;
    // only a value that is no object returns here.
    if (!read.Exactly(json, "",
                      {"itemDeliveryDelay", "spawnInterval", "crewPriceList", "queue", "goldPile"}) &&
        !json.is_object()) {
        return false;
    }
    HiringSettings result;
    // Every entry of a braced list is evaluated, so both values get checked, while && stops at the
    // first complaint about a single value. A delay of -1 fails at AtLeast, and 0 gets past it but
    // fails at Above. The spawn interval has no Above, so 0 is accepted there.
    read.All({read.AtLeast(json, "", "itemDeliveryDelay", 0.0f, result.itemDeliveryDelay) &&
                  read.Above(json, "", "itemDeliveryDelay", 0.0f, result.itemDeliveryDelay) &&
                  read.NotLongerThanAWait("", "itemDeliveryDelay", result.itemDeliveryDelay),
              read.AtLeast(json, "", "spawnInterval", 0.0f, result.spawnInterval) &&
                  read.NotLongerThanAWait("", "spawnInterval", result.spawnInterval)});

    if (const Json* prices = read.Array(json, "", "crewPriceList"); prices != nullptr) {
        for (std::size_t i = 0; i < prices->size(); ++i) {
            const Json& entry = (*prices)[i];
            const bool whole = entry.is_number_integer() || entry.is_number_unsigned();
            // Compared as long long before narrowing to int, so 5000000000 is refused as too large
            // instead of wrapping into a valid price. A fraction, or 50.0 written with a decimal
            // point, does not count as whole.
            const long long price = whole ? entry.get<long long>() : 0;
            if (!whole || price < 1 || price > kMaximumPrice) {
                read.Fail(AssetReader::Index("crewPriceList", i),
                          "must be a whole number of gold from 1 to " + std::to_string(kMaximumPrice));
                // A refused price is left out of the list, but the loop goes on so that later bad
                // entries are reported under their own index.
                continue;
            }
            result.crewPriceList.push_back(static_cast<int>(price));
        }
        // Counted only while nothing has failed: refused prices are missing from the list, so six
        // entries with one bad would also be reported as five prices for six bots. More prices
        // than bots are accepted.
        if (read.Ok() && static_cast<int>(result.crewPriceList.size()) < crewSpawnPoints) {
            read.Fail("crewPriceList", "has " + std::to_string(result.crewPriceList.size()) +
                                           " prices; the island holds " + std::to_string(crewSpawnPoints) +
                                           " bots, and each needs one");
        }
    }

    // As at the top level, wrong keys still let the known members be read, provided the value is
    // an object.
    if (const Json* queue = read.Member(json, "", "queue");
        queue != nullptr &&
        (read.Exactly(*queue, "queue", {"itemLimit", "moveDuration", "spacing"}) || queue->is_object())) {
        read.All({read.Integer(*queue, "queue", "itemLimit", 1, kLongestQueue, result.queueLimit),
                  read.AtLeast(*queue, "queue", "moveDuration", 0.0f, result.queueMoveDuration) &&
                      read.NotLongerThanAWait("queue", "moveDuration", result.queueMoveDuration),
                  read.Between(*queue, "queue", "spacing", 1.0f, 4.0f, result.queueSpacing)});
    }

    if (const Json* pile = read.Member(json, "", "goldPile");
        pile != nullptr &&
        (read.Exactly(*pile, "goldPile", {"moveDuration", "arcHeight", "shownCoins"}) || pile->is_object())) {
        // Zero is allowed for all three: coins that move at once, a flat path, and a pile that
        // shows no coins.
        read.All({read.AtLeast(*pile, "goldPile", "moveDuration", 0.0f, result.goldMoveDuration) &&
                      read.NotLongerThanAWait("goldPile", "moveDuration", result.goldMoveDuration),
                  read.Between(*pile, "goldPile", "arcHeight", 0.0f, 10.0f, result.goldArcHeight),
                  read.Integer(*pile, "goldPile", "shownCoins", 0, kMostShownCoins, result.shownCoins)});
    }
    if (!read.Ok()) return false;
    settings = std::move(result);
    return true;
}

// Runs every check before the first write to the engine, so a false result leaves no
// half-registered station. Keep new checks above the asset writes.
bool RegisterHiring(platform::Engine& engine, const Json& json, std::string_view file, int crewSpawnPoints,
                    ContentError& error) {
    HiringSettings settings;
    if (!ReadHiringSettings(json, file, crewSpawnPoints, settings, error)) return false;
    if (!HasCoinAndPriceTagTemplates(engine, file, "the hiring station", error)) return false;
    std::shared_ptr<const platform::AnimatorController> animation = MakeRunIdleAnimator("CrewHRItem");
    if (const std::string problem = animation->Check(); !problem.empty()) {
        error = {std::string(file), "", "the candidate's animation: " + problem};
        return false;
    }

    platform::Assets& assets = engine.assets();
    // Filled before any station can be built from the template; BuildStation fetches the same list
    // and variable by these names.
    assets.List<int>(kCrewPriceList).items = settings.crewPriceList;
    assets.Var<float>(kHiringDeliveryDelayVariable).SetValue(settings.itemDeliveryDelay);

    platform::Templates& registry = engine.templates();
    // The builders outlive this call, so they capture the settings by value and share ownership of
    // the animation. Capturing by reference would leave them with dangling locals.
    registry.Register(std::string(kCrewHRItemTemplate),
                      [settings, animation](GameObject& root) { BuildCandidate(root, settings, animation); });
    registry.Register(std::string(kCrewHRTemplate),
                      [settings](GameObject& root) { BuildStation(root, settings); });
    return true;
}

// The island file is read only to count its crew spawn points, which sets the minimum number of
// prices. The first file that can't be read or checked ends the call, before anything is
// registered.
bool RegisterHiring(platform::Engine& engine, ContentError& error) {
    const auto island = ReadAssetFile(kIslandFile, error);
    if (!island) return false;
    IslandLayout layout;
    if (!ReadIslandLayout(*island, kIslandFile, layout, error)) return false;
    const auto json = ReadAssetFile(kHiringFile, error);
    if (!json) return false;
    return RegisterHiring(engine, *json, kHiringFile, static_cast<int>(layout.crewSpawnPoints.size()), error);
}

}  // namespace content
