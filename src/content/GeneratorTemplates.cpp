/*
 * Reads the weapon production settings and registers the templates of the generator station and
 * its upgrade effect. Reading collects the problems of the whole file and hands out settings only
 * when there are none. Registration needs the upgrade prices and the item templates in place
 * first: the prices decide how many recipes are due, and the box must have a template. It then
 * publishes the recipes, the interval and the settings as shared assets. The station builder later
 * runs for each station and ties piles, animation events, sign and upgrade pad to one generator
 * component.
 */
#include "content/GeneratorTemplates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "content/AssetReader.h"
#include "content/DataHandlers.h"
#include "content/Feedback.h"
#include "content/PileSetup.h"
#include "content/StoreTemplates.h"
#include "content/TemplateParts.h"
#include "core/WeaponGeneratorDataHandler.h"
#include "economy/RandomPositionSelector.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/NavGeometry.h"
#include "platform/ParticleEffect.h"
#include "platform/SphereCollider.h"
#include "platform/UiElements.h"
#include "production/GeneratedItemPickup.h"
#include "production/WeaponGenerator.h"
#include "production/WeaponGeneratorUpgrade.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace content {

namespace {

using platform::GameObject;
using platform::Json;
using Production::RecipeData;
using Production::WeaponType;

// The saved data decides how many input piles there are. The pile positions and icon offsets below
// are written out by hand for two, so they have to follow if this count changes.
constexpr int kInputPiles = DataManagement::Handlers::WeaponGeneratorDataHandler::InputCount;

struct WeaponTypeName {
    std::string_view name;
    WeaponType type;
};
// The names are the exact spellings accepted in the file, upper and lower case included.
constexpr std::array<WeaponTypeName, 4> kWeaponTypes{{{"None", WeaponType::None},
                                                      {"Sword", WeaponType::Sword},
                                                      {"SwordShield", WeaponType::SwordShield},
                                                      {"SwordShieldHelmet", WeaponType::SwordShieldHelmet}}};

bool IsHarvestable(std::string_view type) {
    return std::find(kHarvestableTypes.begin(), kHarvestableTypes.end(), type) != kHarvestableTypes.end();
}

// --- Reading the file --------------------------------------------------------------------------

bool ReadPile(AssetReader& read, const Json& json, const std::string& field, PileLayout& out) {
    const Json* pile = read.Member(json, "", field);
    if (pile == nullptr) return false;
    // Only a value that is no object ends the check here. An object with missing or extra members
    // is read on, so that its other problems show up in the same run.
    if (!read.Exactly(*pile, field, {"itemLimit", "moveDuration", "arcHeight", "space", "groundSize"}) &&
        !pile->is_object()) {
        return false;
    }
    PileLayout result;
    // Each entry of the list is evaluated even if an earlier one failed. Within moveDuration the
    // && compares the length only once a valid number has been read.
    read.All({read.Integer(*pile, field, "itemLimit", 1, kLargestRecipeAmount, result.itemLimit),
              read.NotNegative(*pile, field, "moveDuration", result.moveDuration) &&
                  read.NotLongerThanAWait(field, "moveDuration", result.moveDuration),
              read.NotNegative(*pile, field, "arcHeight", result.arcHeight),
              read.Vec(*pile, field, "space", result.space)});
    if (read.Vec(*pile, field, "groundSize", result.groundSize)) {
        for (const float size : {result.groundSize.x, result.groundSize.y}) {
            // {4, 3} passes. {2.5, 3} fails because 2.5 differs from its floor 2, and 0 fails for
            // being below 1. One report is enough for the pair, hence the break.
            if (size < 1 || size != std::floor(size)) {
                read.Fail(AssetReader::Join(field, "groundSize"), "must be whole numbers of at least 1");
                break;
            }
        }
    }
    // Asks for any report under this field, which also covers the member check and the ground
    // size, whose results were not kept. `out` stays untouched on failure.
    if (read.Reported(field)) return false;
    out = result;
    return true;
}

// `inputLimit` is 0 when the input piles could not be read: the amounts are then not compared.
bool ReadRecipe(AssetReader& read, const Json& json, const std::string& path, int inputLimit,
                RecipeData& recipe) {
    // `recipe` is filled as the reading goes on and may be half filled when this returns false;
    // the caller drops it together with the whole result.
    if (!read.Exactly(json, path, {"requirements", "finalProduct"}) && !json.is_object()) return false;
    if (const Json* product = read.Member(json, path, "finalProduct"); product != nullptr) {
        // is_string is tested first, so the text is only asked for when there is one.
        const auto known = std::find_if(kWeaponTypes.begin(), kWeaponTypes.end(), [product](const auto& w) {
            return product->is_string() && product->get<std::string>() == w.name;
        });
        if (known == kWeaponTypes.end()) {
            // Built from the table, so a weapon added there appears in the message by itself.
            std::string names;
            for (const WeaponTypeName& weapon : kWeaponTypes)
                names += (names.empty() ? "" : ", ") + std::string(weapon.name);
            read.Fail(path + ".finalProduct", "must be one of " + names);
        } else {
            recipe.finalProduct = known->type;
        }
    }
    // A bad finalProduct does not stop the reading: the requirements are still checked.
    const Json* lines = read.Array(json, path, "requirements");
    if (lines == nullptr) return false;
    const std::string at = path + ".requirements";
    if (lines->empty()) return read.Fail(at, "a recipe must ask for at least one item");
    // Lines beyond the number of piles would have nowhere to be delivered, so the single lines are
    // not looked at any more.
    if (lines->size() > static_cast<std::size_t>(kInputPiles)) {
        return read.Fail(at, "has " + std::to_string(lines->size()) + " lines; the generator has " +
                                 std::to_string(kInputPiles) + " input piles, one per line");
    }
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const Json& entry = (*lines)[i];
        const std::string line = AssetReader::Index(at, i);
        // Skips just this line, so the ones after it are still checked.
        if (!read.Exactly(entry, line, {"type", "amount"}) && !entry.is_object()) continue;
        Product product;
        if (const Json* type = read.Member(entry, line, "type"); type != nullptr) {
            if (!type->is_string()) {
                read.Fail(line + ".type", "must be an item type");
            } else {
                product.type = type->get<std::string>();
                if (!IsHarvestable(product.type)) {
                    read.Fail(line + ".type", "\"" + product.type +
                                                  "\" cannot be harvested by anyone; recipes take " +
                                                  AssetReader::Listing(kHarvestableTypes));
                }
                // Compares with the lines already read, so of two equal types the second one is
                // reported. Each type may appear once because each line has a pile of its own.
                for (const Product& earlier : recipe.requirements) {
                    if (earlier.type == product.type)
                        read.Fail(line + ".type",
                                  "\"" + product.type + "\" is asked for twice in one recipe");
                }
            }
        }
        // With an itemLimit of 10 an amount of 12 is reported: the pile would be full before the
        // recipe is complete. An amount of exactly 10 is fine.
        if (read.Integer(entry, line, "amount", 1, kLargestRecipeAmount, product.amount) && inputLimit > 0 &&
            product.amount > inputLimit) {
            read.Fail(line + ".amount", "is more than an input pile holds (inputPiles.itemLimit " +
                                            std::to_string(inputLimit) + "): the recipe could never be made");
        }
        // Added even when it was faulty, so that later lines are still compared with it. The
        // report under `path` makes the recipe fail all the same.
        recipe.requirements.push_back(std::move(product));
    }
    // Covers everything reported under this recipe, finalProduct included.
    return !read.Reported(path);
}

// --- Building ------------------------------------------------------------------------------------

// Idle until "generate"; the crafting clip then starts, drops the box two thirds in and hands
// back. Its speed follows the float "speed", so the designer's interval is the clip's duration.
std::shared_ptr<platform::AnimatorController> MakeGeneratorAnimator() {
    auto controller = std::make_shared<platform::AnimatorController>("WeaponGenerator");
    controller->AddTrigger("generate");
    controller->AddFloat("speed", 1.0f);
    controller->AddState("Idle", 1.0, true);
    // The clip is 1 second long at speed 1. A speed of 0.25 stretches it to 4 seconds, with
    // SpawnItem at 2.6 and the end event at 3.88. The event names must match the ones
    // BuildGenerator binds. The last event lies before the exit at 1.0, so it is reached before
    // the state is left.
    controller->AddState("Generate", 1.0, false)
        .SpeedFrom("speed")
        .Event(0.02f, "ItemGenerateProcessStarted")
        .Event(0.65f, "SpawnItem")
        .Event(0.97f, "ItemGenerateProcessEnded");
    controller->AddTransition("Idle", "Generate").OnTrigger("generate");
    controller->AddTransition("Generate", "Idle").AfterExitTime(1.0f).Fade(0.1);
    return controller;
}

// Station layout, in the station's own axes: the player comes from -z. The machine stands at
// the back, the feeding zone in front of it with the two input piles, the box pile and its
// pickup to the right, the upgrade pad in front of that.
constexpr glm::vec3 kZoneCenter{-1.0f, 0.0f, -1.8f};
constexpr glm::vec3 kZoneSize{3.6f, 1.0f, 2.4f};
constexpr glm::vec3 kBodyPosition{-0.4f, 0.0f, 1.0f};
constexpr glm::vec3 kBodySize{3.2f, 1.6f, 2.0f};
constexpr glm::vec3 kInputPilePositions[kInputPiles] = {{-2.0f, 0.0f, -0.5f}, {-0.6f, 0.0f, -0.5f}};
constexpr glm::vec3 kOutputPilePosition{2.4f, 0.0f, -0.4f};
// Around the output pile this reaches from x 1.2 to 3.6, so it just touches the machine's right
// side at 1.2 (-0.4 plus half of 3.2).
constexpr float kPickupRadius = 1.2f;
constexpr glm::vec3 kPadPosition{2.4f, 0.0f, -3.6f};
constexpr glm::vec3 kPadSize{2.0f, 1.0f, 2.0f};
// Higher than the fully upgraded machine: body 1.6, gear 0.3 and crown 0.9 add up to 2.8.
constexpr float kLabelHeight = 3.4f;

// Pointers into the sign's objects, passed on to the generator. They own nothing and are good only
// as long as the sign exists.
struct SignParts {
    platform::Text* level;
    std::vector<platform::Image*> icons;
    GameObject* plus;
};

// Over the machine: the level and what the current recipe asks for.
SignParts BuildSign(platform::Engine& engine, GameObject& root) {
    GameObject& sign = Child(root, "RecipeSign", kBodyPosition);
    auto& canvas = sign.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    canvas.worldOffset = {0.0f, kLabelHeight, 0.0f};
    canvas.referenceSize = {320.0f, 96.0f};
    GameObject& plate = engine.CreateObject("Plate", &sign.transform());
    Rect(plate, {320.0f, 96.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    plate.AddComponent<platform::Image>().color = {0.08f, 0.1f, 0.16f, 0.75f};

    // The braces start the pointers as null until each part is built.
    SignParts parts{};
    GameObject& level = engine.CreateObject("LevelInfo", &plate.transform());
    Rect(level, {96.0f, 80.0f}, {0.0f, 0.5f}, {8.0f, 0.0f});
    parts.level = &level.AddComponent<platform::Text>();
    parts.level->fontSize = 44.0f;
    parts.level->color = {1.0f, 0.86f, 0.3f, 1.0f};
    parts.level->alignment = platform::TextAlign::Center;
    // A first text for a new station; the generator gets a pointer to it for later levels.
    parts.level->text = "L.1";

    // Left edges on the 320-wide plate: level 8 to 104, first icon 116 to 188, plus sign 192 to
    // 232, second icon 236 to 308. Moving one part means checking its neighbours.
    const float iconX[kInputPiles] = {116.0f, 236.0f};
    for (int i = 0; i < kInputPiles; ++i) {
        GameObject& icon = engine.CreateObject("RecipeIcon", &plate.transform());
        Rect(icon, {72.0f, 72.0f}, {0.0f, 0.5f}, {iconX[i], 0.0f});
        auto& image = icon.AddComponent<platform::Image>();
        image.color = {1.0f, 1.0f, 1.0f, 1.0f};
        parts.icons.push_back(&image);
    }
    GameObject& plus = engine.CreateObject("PlusIcon", &plate.transform());
    Rect(plus, {40.0f, 72.0f}, {0.0f, 0.5f}, {192.0f, 0.0f});
    auto& plusText = plus.AddComponent<platform::Text>();
    plusText.text = "+";
    plusText.fontSize = 52.0f;
    plusText.alignment = platform::TextAlign::Center;
    parts.plus = &plus;
    return parts;
}

Production::WeaponGeneratorUpgrade& BuildUpgradePad(platform::Engine& engine, GameObject& root) {
    GameObject& pad = Child(root, "UpgradePad", kPadPosition);
    // The trigger zone sits on the same object as the upgrade component added below.
    auto& zone = pad.AddComponent<platform::BoxCollider>();
    zone.isTrigger = true;
    zone.SetSize(kPadSize);
    GameObject& border = Child(pad, "Border", {0.0f, 0.01f, 0.0f});
    AddMesh(border, platform::PrimitiveShape::Plane, {kPadSize.x, 1.0f, kPadSize.z},
            Paint(engine, "WeaponGenerator/PadBorder", {1.0f, 1.0f, 1.0f, 0.9f}));
    // Drawn 0.01 above the border, because two planes at the same height would flicker. At 86
    // percent the floor is 1.72 wide, so 0.14 of the border shows on each side.
    GameObject& floor = Child(pad, "Floor", {0.0f, 0.02f, 0.0f});
    AddMesh(floor, platform::PrimitiveShape::Plane, {kPadSize.x * 0.86f, 1.0f, kPadSize.z * 0.86f},
            Paint(engine, "WeaponGenerator/Pad", {0.95f, 0.6f, 0.15f, 0.9f}));

    auto& upgrade = pad.AddComponent<Production::WeaponGeneratorUpgrade>();
    GameObject& pileObject = Child(pad, "GoldPile", {0.0f, 0.05f, 0.0f});
    auto& pile = pileObject.AddComponent<StackController>();
    pile.itemLimit = 1000;
    pile.moveDuration = 0.3f;
    pile.movementYCurve = PileArc(1.2f);
    // The coins need no room between them: each one is taken away as soon as it has landed.
    pile.grid.space = glm::vec3(0.0f);
    pile.shouldScaleTheAddedItem = false;
    RaiseItemTransfers(pile);
    // A paid coin goes into the machine: it vanishes where it lands.
    pile.onAddItem.Add([&engine, &pile](StackItem* coin) {
        if (coin == nullptr) return;
        // The coin leaves the pile before it is destroyed, so the pile keeps no pointer to a dead
        // object. This also keeps paid coins from counting towards the pile's limit.
        pile.RemoveItem(coin);
        coin->gameObject().SetActive(false);
        engine.Destroy(&coin->gameObject());
    });
    upgrade.goldStack = &pile;

    GameObject& label = Child(pad, "PriceLabel", glm::vec3(0.0f));
    auto& canvas = label.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    canvas.worldOffset = {0.0f, 1.2f, 0.0f};
    canvas.referenceSize = {220.0f, 130.0f};
    GameObject& plate = engine.CreateObject("Plate", &label.transform());
    Rect(plate, {210.0f, 120.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    plate.AddComponent<platform::Image>().color = {0.08f, 0.1f, 0.16f, 0.75f};
    GameObject& title = engine.CreateObject("Title", &plate.transform());
    Rect(title, {200.0f, 40.0f}, {0.5f, 0.0f}, {0.0f, 4.0f});
    auto& titleText = title.AddComponent<platform::Text>();
    titleText.text = "UPGRADE";
    titleText.fontSize = 30.0f;
    titleText.alignment = platform::TextAlign::Center;
    titleText.color = {1.0f, 0.86f, 0.3f, 1.0f};
    GameObject& coin = engine.CreateObject("Coin", &plate.transform());
    // Pinned to the lower left corner and the amount to the lower right: on the 210-wide plate the
    // coin spans 14 to 62 and the amount 70 to 200. The bottom offsets of 14 and 6 differ so that
    // both are centred at the same height, 82 from the top.
    Rect(coin, {48.0f, 48.0f}, {0.0f, 1.0f}, {14.0f, -14.0f});
    auto& coinImage = coin.AddComponent<platform::Image>();
    coinImage.sprite = "Icons/Gold";
    coinImage.color = {1.0f, 0.84f, 0.05f, 1.0f};
    GameObject& amount = engine.CreateObject("Amount", &plate.transform());
    Rect(amount, {130.0f, 64.0f}, {1.0f, 1.0f}, {-10.0f, -6.0f});
    upgrade.amountText = &amount.AddComponent<platform::Text>();
    upgrade.amountText->fontSize = 48.0f;
    upgrade.amountText->alignment = platform::TextAlign::Center;
    return upgrade;
}

// `settings` is only read during the build and no callback keeps it. The animation is shared and
// const: stations use the same controller, each through its own Animator.
void BuildGenerator(GameObject& root, const ProductionSettings& settings,
                    const std::shared_ptr<const platform::AnimatorController>& animation) {
    platform::Engine& engine = root.engine();
    platform::Assets& assets = engine.assets();

    auto& zone = root.AddComponent<platform::BoxCollider>();
    zone.isTrigger = true;
    zone.SetSize(kZoneSize);
    zone.SetCenter(kZoneCenter);
    GameObject& zoneFloor = Child(root, "ZoneFloor", kZoneCenter + glm::vec3(0.0f, 0.01f, 0.0f));
    AddMesh(zoneFloor, platform::PrimitiveShape::Plane, {kZoneSize.x, 1.0f, kZoneSize.z},
            Paint(engine, "WeaponGenerator/Floor", {0.62f, 0.66f, 0.7f, 1.0f}));

    auto& generator = root.AddComponent<Production::WeaponGenerator>();
    generator.generateInterval = assets.Var<float>(kGenerateIntervalVariable);
    // Pointers to the shared lists, so stations read the very prices and recipes that registration
    // checked.
    generator.levelUpPrize = &assets.List<int>(kWeaponGeneratorUpgradeCostList);
    generator.recipeValueList = &assets.List<RecipeData>(kRecipeValueList);
    generator.factoryAnimator = &root.AddComponent<platform::Animator>(animation);
    // Crafting is driven by the clip: these three events call back into the generator at their
    // points in the animation. The generator sits on the same object as the animator, so the
    // captured reference lives as long as the animator does.
    generator.factoryAnimator->Bind("ItemGenerateProcessStarted",
                                    [&generator] { generator.ItemGenerateProcessStarted(); });
    generator.factoryAnimator->Bind("SpawnItem", [&generator] { generator.SpawnItem(); });
    generator.factoryAnimator->Bind("ItemGenerateProcessEnded",
                                    [&generator] { generator.ItemGenerateProcessEnded(); });

    generator.level1Material = Paint(engine, "WeaponGenerator/Level1", {0.55f, 0.42f, 0.32f, 1.0f});
    generator.level2Material =
        Paint(engine, "WeaponGenerator/Level2", {0.36f, 0.5f, 0.72f, 1.0f}, {0.05f, 0.08f, 0.14f});
    GameObject& body = Child(root, "Body", kBodyPosition);
    // The body starts in the level 1 material. The generator keeps both materials and the
    // renderer, which is all it needs to change the look later.
    generator.bodyMesh = &AddMesh(body, platform::PrimitiveShape::Box, kBodySize, generator.level1Material);
    // An obstacle of the visible size for path finding. Its centre is raised by half the height,
    // 0.8, so that it stands on the ground instead of sinking halfway in.
    body.AddComponent<platform::NavGeometry>(platform::NavGeometry::Kind::Obstacle, kBodySize,
                                             glm::vec3(0.0f, kBodySize.y * 0.5f, 0.0f));
    body.AddComponent<platform::BoxCollider>().SetSize(kBodySize);
    const platform::Material* dark = Paint(engine, "WeaponGenerator/Chimney", {0.3f, 0.28f, 0.27f, 1.0f});
    // `side` is used directly as the x offset: the two stand 1 unit left and right of the body's
    // middle.
    for (const float side : {-1.0f, 1.0f}) {
        GameObject& head = Child(body, "Head", {side, kBodySize.y, 0.3f});
        generator.headMeshes.push_back(
            &AddMesh(head, platform::PrimitiveShape::Cylinder, {0.5f, 0.8f, 0.5f}, dark));
    }
    // The mouth the ingredients fly towards and the box comes out of.
    GameObject& hopper = Child(body, "Hopper", {-0.9f, kBodySize.y * 0.45f, -kBodySize.z * 0.5f});
    AddMesh(hopper, platform::PrimitiveShape::Box, {1.4f, 0.35f, 0.25f},
            Paint(engine, "WeaponGenerator/Hopper", {0.16f, 0.14f, 0.13f, 1.0f}));

    // Built now but hidden, so a level-up only has to switch it on.
    GameObject& level2 = Child(body, "Level2Part", {0.0f, kBodySize.y, -0.45f});
    AddMesh(level2, platform::PrimitiveShape::Cylinder, {1.0f, 0.3f, 1.0f},
            Paint(engine, "WeaponGenerator/Gear", {0.95f, 0.75f, 0.2f, 1.0f}, {0.2f, 0.15f, 0.0f}));
    level2.SetActive(false);
    generator.level2Part = &level2;
    // The extra 0.3 is the height of the level 2 part, on which this one sits.
    GameObject& level3 = Child(body, "Level3Part", {0.0f, kBodySize.y + 0.3f, -0.45f});
    AddMesh(level3, platform::PrimitiveShape::Cone, {0.7f, 0.9f, 0.7f},
            Paint(engine, "WeaponGenerator/Crown", {0.85f, 0.25f, 0.3f, 1.0f}, {0.15f, 0.03f, 0.03f}));
    level3.SetActive(false);
    generator.level3Part = &level3;
    // The effect's template has to be registered before a station is built; RegisterGenerators
    // registers both.
    generator.upgradeParticle = engine.templates().Load(kGeneratorUpgradeEffectTemplate);

    for (int i = 0; i < kInputPiles; ++i) {
        GameObject& pileObject = Child(root, "InputPile", kInputPilePositions[i]);
        auto& pile = pileObject.AddComponent<StackController>();
        ConfigurePile(pile, settings.inputPiles);
        // Hooked up after ConfigurePile has set the pile's limits and motion.
        RaiseItemTransfers(pile);
        // Used ingredients go into the machine: out of sight at once.
        pile.onRemoveItem.Add([&engine](StackItem* item) {
            // The item has already left the pile when this runs, so unlike a paid coin it needs no
            // RemoveItem.
            if (item == nullptr) return;
            item->gameObject().SetActive(false);
            engine.Destroy(&item->gameObject());
        });
        // Pushed in the order of kInputPilePositions, left to right like the icons on the sign. A
        // recipe has at most one line per pile.
        generator.receivedItemStacks.push_back(&pile);
    }

    GameObject& output = Child(root, "OutputPile", kOutputPilePosition);
    auto& outputPile = output.AddComponent<StackController>();
    ConfigurePile(outputPile, settings.outputPile);
    RaiseGeneratedItems(outputPile);
    generator.generatedItemStack = &outputPile;
    // Sits on the pile's own object, so the pickup circle is centred on the pile and moves with
    // it.
    auto& pickupZone = output.AddComponent<platform::SphereCollider>();
    pickupZone.isTrigger = true;
    pickupZone.SetRadius(kPickupRadius);
    auto& pickup = output.AddComponent<GeneratedItemPickup>();
    pickup.stack = &outputPile;
    pickup.interval = settings.pickupInterval;
    GameObject& pickupFloor = Child(output, "PickupFloor", {0.0f, 0.01f, 0.0f});
    // The mesh takes a full width and the collider a radius: 1.2 doubled gives a disc 2.4 wide
    // that shows where the trigger reaches.
    AddMesh(pickupFloor, platform::PrimitiveShape::Cylinder,
            {kPickupRadius * 2.0f, 0.01f, kPickupRadius * 2.0f},
            Paint(engine, "WeaponGenerator/PickupFloor", {0.45f, 0.7f, 0.4f, 1.0f}));

    GameObject& drop = Child(root, "BotTarget", kZoneCenter);
    auto& selector = drop.AddComponent<RandomPositionSelector>();
    selector.shape = RandomPositionSelector::Shape::Rectangle;
    // 60 percent of the feeding zone, 2.16 by 1.44 out of 3.6 by 2.4, around the same centre. The
    // zero keeps the chosen points at one height.
    selector.scale = {kZoneSize.x * 0.6f, 0.0f, kZoneSize.z * 0.6f};
    generator.botTargetPosition = &selector;

    const SignParts sign = BuildSign(engine, root);
    generator.levelInfoText = sign.level;
    generator.recipeItemIcons = sign.icons;
    generator.plusIcon = sign.plus;

    Production::WeaponGeneratorUpgrade& upgrade = BuildUpgradePad(engine, root);
    // The pad and the generator know each other: a level bought on the pad is passed on through
    // this event, and the generator holds the pad as its upgradeController.
    upgrade.OnLevelUp.Add([&generator] { generator.OnLevelUp(); });
    generator.upgradeController = &upgrade;
}

// A single burst that starts by itself and removes its object when it is over, so whoever creates
// one has nothing to clean up.
void BuildUpgradeEffect(GameObject& root) {
    auto& effect = root.AddComponent<platform::ParticleEffect>();
    effect.burstCount = 40;
    effect.speed = 4.0f;
    effect.lifetime = 1.0f;
    effect.size = 0.2f;
    effect.color = {1.0f, 0.85f, 0.25f, 1.0f};
    effect.spreadAngle = 70.0f;
    effect.gravity = 4.0f;
    effect.playOnEnable = true;
    effect.destroyWhenDone = true;
}

}  // namespace

// `levelUps` is the number of upgrade prices, which fixes how many recipes the file must have.
// `settings` is written only when the whole file is in order.
bool ReadProductionSettings(const Json& json, std::string_view file, int levelUps,
                            ProductionSettings& settings, ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    if (!read.Exactly(json, "",
                      {"generateInterval", "recipes", "inputPiles", "outputPile", "pickupInterval"}) &&
        !json.is_object()) {
        return false;
    }
    ProductionSettings result;
    read.All({read.Above(json, "", "generateInterval", 0.0f, result.generateInterval) &&
                  read.NotLongerThanAWait("", "generateInterval", result.generateInterval),
              read.Above(json, "", "pickupInterval", 0.0f, result.pickupInterval) &&
                  read.NotLongerThanAWait("", "pickupInterval", result.pickupInterval)});
    // Kept because the recipes are compared with this limit. The output pile's result can be
    // ignored, since Ok() below sees its reports.
    const bool inputs = ReadPile(read, json, "inputPiles", result.inputPiles);
    ReadPile(read, json, "outputPile", result.outputPile);
    if (const Json* recipes = read.Array(json, "", "recipes"); recipes != nullptr) {
        // A station starts at level 1 without paying, so two prices make three levels and need
        // three recipes.
        if (recipes->size() != static_cast<std::size_t>(levelUps) + 1) {
            read.Fail("recipes", "has " + std::to_string(recipes->size()) + " recipes; the " +
                                     std::to_string(levelUps) + " level-up prices (" +
                                     std::string(kDataHandlersFile) + " weaponGeneratorUpgradeCost) make " +
                                     std::to_string(levelUps + 1) + " levels, one recipe each");
        }
        // The recipes are checked even when their number is wrong, to report everything at once.
        // Faulty ones are stored too, but never leave this function.
        for (std::size_t i = 0; i < recipes->size(); ++i) {
            RecipeData recipe;
            ReadRecipe(read, (*recipes)[i], AssetReader::Index("recipes", i),
                       inputs ? result.inputPiles.itemLimit : 0, recipe);
            result.recipes.push_back(std::move(recipe));
        }
    }
    if (!read.Ok()) return false;
    settings = std::move(result);
    return true;
}

bool RegisterGenerators(platform::Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kProductionFile, error);
    if (!json) return false;
    // Goes on only with a file that could be read; the overload below does the checks and the
    // registration.
    return RegisterGenerators(engine, *json, kProductionFile, error);
}

bool RegisterGenerators(platform::Engine& engine, const Json& json, std::string_view file,
                        ContentError& error) {
    platform::Assets& assets = engine.assets();
    const platform::ValueList<int>* prices = assets.FindList<int>(kWeaponGeneratorUpgradeCostList);
    ProductionSettings settings;
    // Without a price list the count is 0, and exactly one recipe is then accepted. The prices
    // therefore have to be loaded before this call.
    if (!ReadProductionSettings(json, file, prices != nullptr ? static_cast<int>(prices->size()) : 0,
                                settings, error)) {
        return false;
    }
    // Found out here, at registration, rather than when a station makes its first box.
    if (!engine.templates().Has("WeaponBox")) {
        error = {std::string(file), "",
                 "the generator makes \"WeaponBox\" items, which have no template yet "
                 "(register the item templates first)"};
        return false;
    }
    std::shared_ptr<const platform::AnimatorController> animation = MakeGeneratorAnimator();
    // Check returns an empty text when the controller is in order; otherwise its text becomes part
    // of the error.
    if (const std::string problem = animation->Check(); !problem.empty()) {
        error = {std::string(file), "", "the generator's animation: " + problem};
        return false;
    }
    // Every check lies above this line, so a refused file leaves these assets unwritten and no
    // template registered. Assigning the items replaces the old recipes instead of adding to them.
    assets.List<RecipeData>(kRecipeValueList).items = settings.recipes;
    assets.Var<float>(kGenerateIntervalVariable).SetValue(settings.generateInterval);
    assets.Object<ProductionSettings>(kProductionSettingsAsset) = settings;
    platform::Templates& templates = engine.templates();
    templates.Register(std::string(kGeneratorUpgradeEffectTemplate), BuildUpgradeEffect);
    // The lambda holds its own copy of the settings and a share of the animation, because it runs
    // long after this function's locals are gone.
    templates.Register(std::string(kWeaponGeneratorTemplate), [settings, animation](GameObject& root) {
        BuildGenerator(root, settings, animation);
    });
    return true;
}

}  // namespace content
