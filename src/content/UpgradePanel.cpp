/*
 * Reads and checks the upgrade prices and step sizes, then builds what uses them: growing bags,
 * the player's full sign and speed limit, and the shop panel. The parts do not call each other;
 * they meet through variables and lists in the engine's assets whose names are derived from the
 * upgrade's key. A panel row and the component that applies the upgrade are given the same index
 * variable. RegisterUpgrades has to run first, as the builders look for the stored settings and
 * leave without them.
 */
#include "content/UpgradePanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characters/MovementSpeedUpgrade.h"
#include "characters/PlayerMovementController.h"
#include "content/AssetReader.h"
#include "content/PlayerTemplate.h"
#include "content/Progression.h"
#include "content/TemplateParts.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"
#include "production/UpgradeItem.h"
#include "production/UpgradePanelController.h"
#include "stack/MaxSign.h"
#include "stack/StackCapacityUpgrade.h"
#include "stack/StackController.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Json;

// More steps than a panel row can show make no sense; a typing slip, more likely.
constexpr std::size_t kMostSteps = 20;
// Together with the limit of 20 steps this keeps a bag from growing by more than 1000 items.
constexpr int kMostCapacityPerStep = 50;
constexpr float kFastestSpeedPerStep = 5.0f;

// --- Reading upgrades.json ---------------------------------------------------------------------

bool ReadPrices(AssetReader& read, const Json& upgrade, const std::string& field, std::vector<int>& out) {
    // Checks the whole list and hands it over only if each price is good, so `out` keeps its old
    // content on failure.
    const Json* list = read.Array(upgrade, field, "prizeConfig");
    if (list == nullptr) return false;
    const std::string name = AssetReader::Join(field, "prizeConfig");
    if (list->empty() || list->size() > kMostSteps)
        return read.Fail(name, "must hold 1 to " + std::to_string(kMostSteps) + " prices, one per step");
    std::vector<int> prices;
    bool ok = true;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& price = (*list)[i];
        // The integer test comes first so that get is not called on a string or an object, which
        // would throw. Reading as long long lets a number too large for int be compared with the
        // limit before it is narrowed. A price written as 5.0 is not an integer here and is
        // refused.
        if (!price.is_number_integer() || price.get<long long>() < 0 ||
            price.get<long long>() > kHighestPrice) {
            // The loop goes on after a bad price, so others further down are checked too, each
            // named by its index.
            ok = read.Fail(AssetReader::Index(name, i), "must be a whole number of coins from 0 (free) to " +
                                                            std::to_string(kHighestPrice));
        } else {
            prices.push_back(price.get<int>());
        }
    }
    if (ok) out = std::move(prices);
    return ok;
}

// Reads one bag section; both bags have the same two fields. As long as the section is an object,
// a wrong set of keys does not stop the prices and the step from being checked.
bool ReadBag(AssetReader& read, const Json& json, const std::string& field, std::vector<int>& prices,
             int& perStep) {
    const Json* upgrade = read.Member(json, "", field);
    if (upgrade == nullptr) return false;
    if (!read.Exactly(*upgrade, field, {"prizeConfig", "capacityPerStep"}) && !upgrade->is_object())
        return false;
    return AssetReader::All(
        {ReadPrices(read, *upgrade, field, prices),
         read.Integer(*upgrade, field, "capacityPerStep", 0, kMostCapacityPerStep, perStep)});
}

// --- Wiring ------------------------------------------------------------------------------------

const UpgradeSettings* SettingsOf(Engine& engine) {
    // Null until RegisterUpgrades has succeeded; callers take that as "no upgrades in this game"
    // and build nothing.
    return engine.assets().Find<UpgradeSettings>(kUpgradeSettingsAsset);
}

// Any key other than the two bags gets the walking speed prices, so a new upgrade needs its own
// branch here. The result refers into `settings` and must not outlive it.
const std::vector<int>& PricesOf(const UpgradeSettings& settings, std::string_view upgrade) {
    if (upgrade == kPlayerBagUpgrade) return settings.playerBagPrices;
    if (upgrade == kCrewBagUpgrade) return settings.crewBagPrices;
    return settings.walkingSpeedPrices;
}

// Meaningful for the bags alone: any key but the crew bag's, walking speed included, gets the
// player bag's step.
int CapacityPerStep(const UpgradeSettings& settings, std::string_view upgrade) {
    return upgrade == kCrewBagUpgrade ? settings.crewBagCapacityPerStep : settings.playerBagCapacityPerStep;
}

// --- The panel -----------------------------------------------------------------------------------

const glm::vec4 kPanelColour{0.09f, 0.12f, 0.16f, 0.94f};
const glm::vec4 kRowColour{0.18f, 0.23f, 0.29f, 1.0f};
const glm::vec4 kBuyColour{0.13f, 0.45f, 0.22f, 1.0f};
const glm::vec4 kAccent{1.0f, 0.84f, 0.3f, 1.0f};

// What sets one row apart: the key that the object, list and variable names are made from, and the
// two texts shown to the player.
struct RowLook {
    std::string_view upgrade;
    std::string title;
    std::string effect;
};

// Builds one row `top` units below the panel's upper edge and wires its parts to an UpgradeItem.
// The item still has to be readied with Init and SetInfo, which the caller does once all rows
// exist.
Production::UpgradeItem& BuildRow(Engine& engine, GameObject& list, const RowLook& look, float top) {
    platform::Assets& assets = engine.assets();
    constexpr glm::vec2 kRowSize{800.0f, 180.0f};
    GameObject& row = UiElement(engine, list, UpgradeRowName(look.upgrade), {0.5f, 0.0f}, {0.5f, 0.0f},
                                {0.0f, top}, kRowSize);
    row.AddComponent<platform::Image>().color = kRowColour;

    GameObject& title =
        UiElement(engine, row, "Title", {0.0f, 0.0f}, {0.0f, 0.0f}, {32.0f, 16.0f}, {430.0f, 64.0f});
    Label(title, look.title, 50.0f, platform::TextAlign::Left);
    GameObject& effect =
        UiElement(engine, row, "Effect", {0.0f, 0.0f}, {0.0f, 0.0f}, {32.0f, 80.0f}, {430.0f, 40.0f});
    Label(effect, look.effect, 32.0f, platform::TextAlign::Left, {0.75f, 0.85f, 0.95f, 1.0f});
    GameObject& level =
        UiElement(engine, row, "Level", {0.0f, 1.0f}, {0.0f, 1.0f}, {32.0f, -10.0f}, {260.0f, 48.0f});
    platform::Text& levelText = Label(level, "LEVEL 1", 36.0f, platform::TextAlign::Left, kAccent);

    GameObject& buy = UiElement(engine, row, UpgradeBuyButtonName(look.upgrade), {1.0f, 0.5f}, {1.0f, 0.5f},
                                {-28.0f, 0.0f}, {270.0f, 124.0f});
    buy.AddComponent<platform::Image>().color = kBuyColour;
    auto& button = buy.AddComponent<platform::Button>();

    GameObject& price =
        UiElement(engine, buy, "Price", {0.5f, 0.5f}, {0.5f, 0.5f}, {-40.0f, 0.0f}, {170.0f, 90.0f});
    platform::Text& priceText = Label(price, "", 58.0f, platform::TextAlign::Right);
    // A child of the price, so hiding the price hides the coin too. The price ends 45 units right
    // of the button's centre (-40 + 85) and the coin reaches from 57 to 113, inside the button's
    // half width of 135.
    GameObject& coin =
        UiElement(engine, price, "Coin", {1.0f, 0.5f}, {0.0f, 0.5f}, {12.0f, 0.0f}, {56.0f, 56.0f});
    auto& coinImage = coin.AddComponent<platform::Image>();
    coinImage.sprite = "Icons/Gold";
    coinImage.color = {1.0f, 0.84f, 0.05f, 1.0f};

    // Price, Free and Max lie over one another in the button, so the item gets a pointer to each
    // and can show the one that fits.
    GameObject& free =
        UiElement(engine, buy, "Free", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {250.0f, 90.0f});
    Label(free, "FREE", 58.0f, platform::TextAlign::Center);
    GameObject& max =
        UiElement(engine, buy, "Max", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {250.0f, 90.0f});
    Label(max, "MAX", 58.0f, platform::TextAlign::Center, kAccent);

    // Over the buy button: while a battle runs nothing can be bought.
    GameObject& lock =
        UiElement(engine, row, "Lock", {1.0f, 0.5f}, {1.0f, 0.5f}, {-28.0f, 0.0f}, {270.0f, 124.0f});
    // The cover has the button's anchor, offset and size, so the two must be changed together. It
    // is a child of the row and not of the button, which lets it be switched without touching the
    // button.
    lock.AddComponent<platform::Image>().color = {0.05f, 0.05f, 0.07f, 0.96f};
    GameObject& lockText =
        UiElement(engine, lock, "LockText", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {250.0f, 90.0f});
    Label(lockText, "LOCKED", 46.0f, platform::TextAlign::Center, {0.85f, 0.85f, 0.85f, 1.0f});

    auto& item = row.AddComponent<Production::UpgradeItem>();
    // Points at the shared list and index variable, not at copies. The index is the same variable
    // the bag and speed components are given, and that is the link between buying a step and its
    // effect.
    item.prizeConfig = &assets.List<int>(PrizeConfigList(look.upgrade));
    item.upgradeIndex = &assets.Var<int>(UpgradeIndexVariable(look.upgrade), 0);
    item.goldVariable = &assets.Var<int>(kGoldAmountVariable, 0);
    item.upgradeButton = &button;
    item.levelText = &levelText;
    item.priceText = &priceText;
    item.freeInfo = &free;
    item.maxInfo = &max;
    item.openUpgradePanelEvent = &assets.Chan<>(kOpenUpgradePanelChannel);
    item.upgradeItemEvent = &assets.Chan<>(kUpgradeItemChannel);
    // Shared by the three rows; BuildUpgradePanelInGame keeps it opposite to the battle mode.
    item.canUpgrade = &assets.Var<bool>(kCanUpgradeVariable, true);
    item.lockObject = &lock;
    return item;
}

// As a share of the walking speed of a new game, which players can judge.
std::string SpeedEffect(const UpgradeSettings& settings) {
    // Rounded to a whole percent: a step of a twentieth of the base speed reads "+5%", and one
    // below half a percent reads "+0%".
    const int percent = static_cast<int>(
        std::lround(100.0f * settings.walkingSpeedPerStep / PlayerMovementController::kMaxSpeed));
    return "+" + std::to_string(percent) + "% speed per level";
}

}  // namespace

// The prefix keeps an upgrade's index apart from its price list, as both are named after the same
// key. Registration, rows and upgrade components must all get the name from here, or they would
// end up with different variables.
std::string UpgradeIndexVariable(std::string_view upgrade) {
    return "upgradeIndex." + std::string(upgrade);
}

std::string PrizeConfigList(std::string_view upgrade) {
    return "prizeConfig." + std::string(upgrade);
}

std::string UpgradeRowName(std::string_view upgrade) {
    return "UpgradeRow/" + std::string(upgrade);
}

// The slashes are part of one long name that includes the key, so the buttons of different rows
// can be told apart by name alone.
std::string UpgradeBuyButtonName(std::string_view upgrade) {
    return UpgradeRowName(upgrade) + "/Buy";
}

// Fills a scratch object and moves it into `settings` at the end, so a failure in one section
// leaves the caller's values whole.
bool ReadUpgradeSettings(const Json& json, std::string_view file, UpgradeSettings& settings,
                         ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    if (!read.Exactly(json, "", {"playerBag", "crewBag", "walkingSpeed"}) && !json.is_object()) return false;
    UpgradeSettings result;
    ReadBag(read, json, "playerBag", result.playerBagPrices, result.playerBagCapacityPerStep);
    ReadBag(read, json, "crewBag", result.crewBagPrices, result.crewBagCapacityPerStep);
    // Exactly runs first so that it can report wrong keys; is_object then lets the fields be
    // checked all the same. Something that is not an object skips the block, and Ok() below turns
    // the report into a failure.
    if (const Json* speed = read.Member(json, "", "walkingSpeed");
        speed != nullptr &&
        (read.Exactly(*speed, "walkingSpeed", {"prizeConfig", "speedPerStep"}) || speed->is_object())) {
        AssetReader::All({ReadPrices(read, *speed, "walkingSpeed", result.walkingSpeedPrices),
                          read.Between(*speed, "walkingSpeed", "speedPerStep", 0.0f, kFastestSpeedPerStep,
                                       result.walkingSpeedPerStep)});
    }
    if (!read.Ok()) return false;
    settings = std::move(result);
    return true;
}

bool RegisterUpgrades(Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kUpgradesFile, error);
    if (!json) return false;
    return RegisterUpgrades(engine, *json, kUpgradesFile, error);
}

// Nothing is written to the assets until the content has passed. After that the settings, prices
// and shared variables are in place for the builders.
bool RegisterUpgrades(Engine& engine, const Json& content, std::string_view file, ContentError& error) {
    UpgradeSettings settings;
    if (!ReadUpgradeSettings(content, file, settings, error)) return false;
    platform::Assets& assets = engine.assets();
    assets.Object<UpgradeSettings>(kUpgradeSettingsAsset) = settings;
    for (const std::string_view upgrade : kUpgradeNames) {
        assets.Var<int>(UpgradeIndexVariable(upgrade), 0);
        // Assigns the whole list, so registering again replaces the prices instead of adding to
        // them.
        assets.List<int>(PrizeConfigList(upgrade)).items = PricesOf(settings, upgrade);
    }
    assets.Chan<>(kOpenUpgradePanelChannel);
    assets.Chan<>(kUpgradeItemChannel);
    assets.Var<bool>(kCanUpgradeVariable, true);
    assets.Var<bool>(kBattleModeVariable, false);
    return true;
}

// The list has one entry more than there are prices, since entry 0 is the speed before anything is
// bought. Three prices and a step of 0.5 give the base speed, then +0.5, +1.0 and +1.5.
std::vector<float> WalkingSpeeds(const UpgradeSettings& settings) {
    std::vector<float> speeds;
    for (std::size_t step = 0; step <= settings.walkingSpeedPrices.size(); ++step)
        speeds.push_back(PlayerMovementController::kMaxSpeed +
                         settings.walkingSpeedPerStep * static_cast<float>(step));
    return speeds;
}

// Entry 0 is the bag without upgrades, and each price adds an entry. A base of 10 with 5 per step
// and three prices gives 10, 15, 20, 25. Without settings the base stands alone.
std::vector<int> BagCapacities(Engine& engine, std::string_view upgrade, int baseCapacity) {
    std::vector<int> capacities{baseCapacity};
    const UpgradeSettings* settings = SettingsOf(engine);
    if (settings == nullptr) return capacities;
    const std::size_t steps = PricesOf(*settings, upgrade).size();
    for (std::size_t step = 1; step <= steps; ++step)
        capacities.push_back(baseCapacity + CapacityPerStep(*settings, upgrade) * static_cast<int>(step));
    return capacities;
}

void AddBagCapacityUpgrade(StackController& bag, std::string_view upgrade) {
    Engine& engine = bag.engine();
    if (SettingsOf(engine) == nullptr) return;
    auto& capacity = bag.gameObject().AddComponent<StackCapacityUpgrade>();
    capacity.stack = &bag;
    capacity.upgradeIndex = &engine.assets().Var<int>(UpgradeIndexVariable(upgrade), 0);
    // Takes the bag's present limit as level 0, so this must run while the bag still has its
    // starting limit; a limit already raised would be counted on top of the steps.
    capacity.capacities = BagCapacities(engine, upgrade, bag.itemLimit.value());
    // Comes last because it needs the stack, the index and the list set above.
    capacity.Follow();
}

// Adds the bag upgrade, the full sign and the speed upgrade to a player who is already built, with
// its bag. The player settings serve just as a sign that the player's content was registered; no
// value is read from them here.
void AddPlayerUpgrades(GameObject& player, StackController& bag) {
    Engine& engine = player.engine();
    const UpgradeSettings* settings = SettingsOf(engine);
    const PlayerSettings* playerSettings = engine.assets().Find<PlayerSettings>(kPlayerSettingsAsset);
    if (settings == nullptr || playerSettings == nullptr) return;
    platform::Assets& assets = engine.assets();

    AddBagCapacityUpgrade(bag, kPlayerBagUpgrade);
    // The call above returns nothing and may add nothing, so the component is looked up and
    // checked again before use.
    auto* capacity = bag.gameObject().GetComponent<StackCapacityUpgrade>();

    // The full sign is the player's own: a small red tag beside the bag, low on the screen. Over
    // the pile it stood right under a station's price sign and read as the station's, and a tall
    // pile carried it up into the gold counter.
    GameObject& signObject = engine.CreateObject(std::string(kBagFullSign), &bag.transform());
    signObject.transform().SetLocalPosition(kBagFullSignHeight);
    auto& canvas = signObject.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    // Beside the bag on the screen however the player turns.
    canvas.worldOffset = kBagFullSignBeside;
    canvas.referenceSize = {112.0f, 48.0f};
    GameObject& plate =
        UiElement(engine, signObject, "Plate", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {112.0f, 48.0f});
    plate.AddComponent<platform::Image>().color = {0.85f, 0.12f, 0.1f, 0.92f};
    GameObject& words =
        UiElement(engine, signObject, "Text", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {104.0f, 44.0f});
    Label(words, "MAX", 34.0f, platform::TextAlign::Center);

    auto& sign = bag.gameObject().AddComponent<MaxSign>();
    sign.stack = &bag;
    sign.signObject = &signObject;
    // The sign depends on the item count and on the limit, so both are followed. The limit matters
    // by itself: buying a step makes room in a full bag although no item moves. The callbacks can
    // hold a reference because the sign sits on the bag's own object.
    bag.onAddItem.Add([&sign](StackItem*) { sign.Refresh(); });
    bag.onRemoveItem.Add([&sign](StackItem*) { sign.Refresh(); });
    if (capacity != nullptr) capacity->onCapacityChanged.Add([&sign] { sign.Refresh(); });

    // The stick already drives the character into its speed limit, so the limit is what a step
    // raises.
    auto* movement = player.GetComponent<PlayerMovementController>();
    // A player without this component still keeps the bag upgrade and the sign set up above.
    if (movement == nullptr) return;
    platform::Variable<float>& topSpeed =
        assets.Var<float>(kTopSpeedVariable, PlayerMovementController::kMaxSpeed);
    // The movement reads its limit from the same variable that the upgrade component below is
    // given to write. It starts at the base speed, which is also entry 0 of the speeds.
    movement->maxSpeed = platform::ValueRef<float>(topSpeed);
    auto& speed = player.AddComponent<MovementSpeedUpgrade>();
    speed.upgradeIndex = &assets.Var<int>(UpgradeIndexVariable(kWalkingSpeedUpgrade), 0);
    speed.speed = &topSpeed;
    speed.speeds = WalkingSpeeds(*settings);
}

void BuildUpgradePanelInGame(Engine& engine) {
    const UpgradeSettings* settings = SettingsOf(engine);
    if (settings == nullptr) return;
    platform::Assets& assets = engine.assets();

    GameObject& screen = engine.CreateObject(std::string(kUpgradeScreen));
    screen.AddComponent<platform::Canvas>().sortOrder = 30;
    auto& bindings = screen.AddComponent<ChannelBindings>();
    // Nothing can be bought while a battle runs.
    platform::Variable<bool>& battleMode = assets.Var<bool>(kBattleModeVariable, false);
    platform::Variable<bool>& canUpgrade = assets.Var<bool>(kCanUpgradeVariable, true);
    // Set once by hand, because the subscription below reports later changes only; a scene built
    // during a battle would otherwise start with buying allowed.
    canUpgrade.SetValue(!battleMode.value());
    // Both variables belong to the assets and outlast the screen, so the subscription is kept on
    // the screen object.
    bindings.subscriptions.push_back(
        battleMode.Changed.Subscribe([&canUpgrade](bool battle) { canUpgrade.SetValue(!battle); }));

    // Under the gold counter at the right edge, clear of where a thumb steers.
    GameObject& opener = UiElement(engine, screen, std::string(kUpgradePanelButton), {1.0f, 0.0f},
                                   {1.0f, 0.0f}, {-40.0f, 60.0f}, {300.0f, 110.0f});
    opener.AddComponent<platform::Image>().color = {0.96f, 0.62f, 0.18f, 1.0f};
    auto& openButton = opener.AddComponent<platform::Button>();
    GameObject& openLabel =
        UiElement(engine, opener, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {280.0f, 90.0f});
    Label(openLabel, "UPGRADES", 52.0f, platform::TextAlign::Center);

    // Below the gold counter, so the gold to spend stays in sight.
    constexpr glm::vec2 kPanelSize{860.0f, 815.0f};
    GameObject& panel = UiElement(engine, screen, std::string(kUpgradePanel), {0.5f, 0.0f}, {0.5f, 0.0f},
                                  {0.0f, 190.0f}, kPanelSize);
    panel.AddComponent<platform::Image>().color = kPanelColour;
    GameObject& heading =
        UiElement(engine, panel, "Heading", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 28.0f}, {600.0f, 90.0f});
    Label(heading, "UPGRADES", 72.0f, platform::TextAlign::Center, kAccent);
    GameObject& close = UiElement(engine, panel, std::string(kUpgradePanelClose), {1.0f, 0.0f}, {1.0f, 0.0f},
                                  {-24.0f, 24.0f}, {100.0f, 100.0f});
    close.AddComponent<platform::Image>().color = {0.8f, 0.22f, 0.2f, 1.0f};
    auto& closeButton = close.AddComponent<platform::Button>();
    GameObject& cross =
        UiElement(engine, close, "X", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {90.0f, 90.0f});
    Label(cross, "X", 64.0f, platform::TextAlign::Center);

    // The order here is the order on the panel. The effect texts are made from the settings once,
    // when the scene is built.
    const RowLook looks[] = {
        {kPlayerBagUpgrade, "Bag size",
         "+" + std::to_string(settings->playerBagCapacityPerStep) + " items per level"},
        {kCrewBagUpgrade, "Crew bag size",
         "+" + std::to_string(settings->crewBagCapacityPerStep) + " items per level"},
        {kWalkingSpeedUpgrade, "Walking speed", SpeedEffect(*settings)},
    };
    auto& controller = screen.AddComponent<Production::UpgradePanelController>();
    controller.panel = &panel;
    controller.openUpgradePanelEvent = &assets.Chan<>(kOpenUpgradePanelChannel);
    controller.goldVariable = &assets.Var<int>(kGoldAmountVariable, 0);
    // Rows are 180 high and start 215 apart, at 150, 365 and 580, so the last ends at 760 of the
    // panel's 815. A fourth row would need a taller panel or a smaller step.
    float top = 150.0f;
    for (const RowLook& look : looks) {
        Production::UpgradeItem& row = BuildRow(engine, panel, look, top);
        controller.rows.push_back(&row);
        top += 215.0f;
    }
    // Init comes before SetInfo for each row, and the panel is still active while they run.
    for (Production::UpgradeItem* row : controller.rows) {
        row->Init();
        row->SetInfo();
    }
    // The controller sits on the screen, the parent of both the opener and the panel, so the
    // reference stays valid for as long as the buttons exist.
    openButton.onClick.Add([&controller] { controller.Toggle(); });
    closeButton.onClick.Add([&controller] { controller.Close(); });
    // Hides the panel and not the screen, so the opener and the controller stay active and the
    // panel can be opened again.
    panel.SetActive(false);
}

}  // namespace content
