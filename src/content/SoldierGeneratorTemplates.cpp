/*
 * Builds the warrior and archer recruiting stations from prices and timings in a JSON file.
 * Registration checks the settings, the shared templates and the recruit's animation before it
 * stores a value or registers a builder. When a station is made, its builder assembles scenery,
 * recruit figure, signs and coin pile, and ties them to a generator and a factory on the station's
 * root. Coins gather on the pile; when the generator announces a recruit, the factory is told to
 * make the soldier and the landed coins are destroyed. Messages about a full army reach the signs
 * and the generator through one subscription.
 */
#include "content/SoldierGeneratorTemplates.h"

#include <memory>
#include <string>
#include <vector>

#include "content/AssetReader.h"
#include "content/Feedback.h"
#include "content/HiringTemplates.h"
#include "content/PileSetup.h"
#include "content/PlayerTemplate.h"
#include "content/SoldierTemplates.h"
#include "content/StoreTemplates.h"
#include "content/TemplateParts.h"
#include "core/ArmyDataHandler.h"
#include "core/ArmyRoster.h"
#include "core/GameManager.h"
#include "economy/OrderItemView.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/NavAgent.h"
#include "platform/UiElements.h"
#include "production/DummyController.h"
#include "production/SoldierFactory.h"
#include "production/SoldierGenerator.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace content {

namespace {

using platform::GameObject;
using platform::Json;
using platform::PrimitiveShape;

// Upper limit handed to the reader for shownCoins, with 0 as the lower one. It concerns only how
// many coins stay visible on a pile; the price itself is limited by kDearestRecruit.
constexpr int kMostShownCoins = 100;

// What tells the two stations apart.
struct Kind {
    // Tells the factory what to make and is also part of the paint names, so it must differ
    // between the kinds: with equal values both stations would ask for the same paint name in
    // different colours.
    const char* soldierType;
    // Shown to the player on the board by the zone; nothing is looked up by it.
    const char* label;
    // The recruit's tunic, as the soldier it becomes wears it.
    glm::vec4 tunic;
    // Tent, banner and zone.
    glm::vec4 colour;
    // Belt and tent ring, and also the warrior's helmet and shield or the archer's quiver.
    glm::vec4 trim;
    glm::vec4 floor;
    // Picks both the banner's emblem and the recruit's equipment; false gives the sword, helmet
    // and shield.
    bool bow;
};

// Warriors: a dark red tunic and steel under a red tent; archers: a leather jerkin and a green
// hood under a green one, as the soldiers they become.
constexpr Kind kWarrior{.soldierType = "Warrior",
                        .label = "Warriors",
                        .tunic = {0.5f, 0.12f, 0.12f, 1.0f},
                        .colour = {0.78f, 0.18f, 0.16f, 1.0f},
                        .trim = {0.62f, 0.64f, 0.68f, 1.0f},
                        .floor = {0.95f, 0.62f, 0.55f, 1.0f},
                        .bow = false};
constexpr Kind kArcher{.soldierType = "Archer",
                       .label = "Archers",
                       .tunic = {0.45f, 0.3f, 0.16f, 1.0f},
                       .colour = {0.16f, 0.55f, 0.2f, 1.0f},
                       .trim = {0.35f, 0.2f, 0.1f, 1.0f},
                       .floor = {0.62f, 0.88f, 0.58f, 1.0f},
                       .bow = true};

// Station layout, in the station's own axes: the player comes from -z onto the zone in front of
// the stand; recruits come out of the tent at the back right and walk to the stand.
constexpr glm::vec3 kZoneCenter{0.0f, 0.0f, -1.9f};
// With the centre above, the zone runs from z = -3.2 to -0.6 and from x = -1.6 to 1.6. The stand
// at z = 0.4 is therefore a full unit behind the zone's rear edge, and a waiting recruit does not
// stand in the trigger.
constexpr glm::vec3 kZoneSize{3.2f, 1.0f, 2.6f};
constexpr glm::vec3 kStandPosition{0.0f, 0.0f, 0.4f};
// About 1.26 from the tent's centre, while the tent's radius is 1.5, so a recruit starts just
// inside the canvas and appears to walk out of it.
constexpr glm::vec3 kBasePosition{3.0f, 0.0f, 2.6f};
constexpr glm::vec3 kTentPosition{3.4f, 0.0f, 3.8f};
constexpr glm::vec3 kSignPosition{-3.0f, 0.0f, -0.6f};
constexpr glm::vec3 kBannerPosition{-2.6f, 0.0f, 2.6f};
constexpr glm::vec3 kGoldPilePosition{1.5f, 0.0f, 0.2f};
constexpr float kPriceHeight = 2.9f;
constexpr float kPriceWidth = 180.0f;
constexpr float kArmyFullWidth = 220.0f;

// While the army is full the station takes no gold: its price sign gives way to one that says
// why, so a player with gold in the zone is not left wondering.
class ArmyFullSign : public platform::Component {
public:
    // Both signs are set by BuildStation, and a null one is skipped by Show. The component itself
    // belongs on the station's root: on one of the signs it would be switched off together with
    // that sign.
    platform::GameObject* fullSign = nullptr;
    platform::GameObject* priceSign = nullptr;

    // Covers a station that starts when the army is already full, without waiting for a message on
    // the channel. With no manager or no army controller yet, the army counts as not full and the
    // price sign is chosen.
    void Start() override {
        const GameManager* const manager = GameManager::Instance;
        Show(manager != nullptr && manager->armyController != nullptr &&
             manager->armyController->ArmyIsFull());
    }
    // Keeps the two signs opposite, whatever was shown before. It only switches the objects: an
    // active price sign can still be invisible, because its FadeGroup has an alpha of its own.
    void Show(bool isFull) {
        if (fullSign != nullptr) fullSign->SetActive(isFull);
        if (priceSign != nullptr) priceSign->SetActive(!isFull);
    }
};

// A board in the price sign's style with only a word on it.
GameObject& BuildWordSign(GameObject& parent, const glm::vec3& localPosition, const char* word) {
    platform::Engine& engine = parent.engine();
    GameObject& sign = Child(parent, "ArmyFullSign", localPosition);
    auto& canvas = sign.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    // The canvas is 10 units larger than the board each way, which leaves a margin of 5 on every
    // side: 230 by 82 around 220 by 72.
    canvas.referenceSize = {kArmyFullWidth + 10.0f, 82.0f};
    GameObject& board = engine.CreateObject("Board", &sign.transform());
    Rect(board, {kArmyFullWidth, 72.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    board.AddComponent<platform::Image>().color = {1.0f, 1.0f, 1.0f, 0.85f};
    GameObject& label = engine.CreateObject("Text", &board.transform());
    Rect(label, {kArmyFullWidth - 16.0f, 60.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    auto& text = label.AddComponent<platform::Text>();
    text.text = word;
    text.fontSize = 40.0f;
    text.color = {0.15f, 0.12f, 0.1f, 1.0f};
    text.alignment = platform::TextAlign::Center;
    // Hidden until ArmyFullSign decides, so that the word does not overlap the price sign, which
    // is built at the same place.
    sign.SetActive(false);
    return sign;
}

// Names a paint after the kind and the part, such as "Generators/Warrior/Trim". Calls that repeat
// a part within one kind must pass the same colour too, as the calls for "Trim" do.
const platform::Material* Colour(platform::Engine& engine, const Kind& kind, const char* part,
                                 const glm::vec4& colour) {
    const std::string name = std::string("Generators/") + kind.soldierType + "/" + part;
    return Paint(engine, name.c_str(), colour);
}

// The station's weapon on its banner, about a metre tall from the emblem's origin and in front of
// it: a sword point up, or a bow with its string and an arrow. (Each primitive stands on its own
// origin.)
void BuildEmblem(platform::Engine& engine, GameObject& emblem, const Kind& kind) {
    // BuildFigure asks for the steel and the bow wood under these same names; change a colour in
    // both places or one name will stand for two colours.
    const platform::Material* steel = Paint(engine, "Generators/Steel", {0.85f, 0.87f, 0.9f, 1.0f});
    const platform::Material* gold = Paint(engine, "Generators/Brass", {0.95f, 0.75f, 0.2f, 1.0f});
    const platform::Material* wood = Paint(engine, "Generators/BowWood", {0.5f, 0.3f, 0.12f, 1.0f});
    if (!kind.bow) {
        // The sword is stacked from the origin up: the grip ends at 0.2 where the guard begins,
        // the guard at 0.28 where the blade begins, and the blade at 1.0. A change to one height
        // has to move the parts above it.
        AddMesh(Child(emblem, "Grip", {0.0f, 0.0f, -0.06f}), PrimitiveShape::Box, {0.08f, 0.2f, 0.05f}, wood);
        AddMesh(Child(emblem, "Guard", {0.0f, 0.2f, -0.07f}), PrimitiveShape::Box, {0.5f, 0.08f, 0.06f},
                gold);
        AddMesh(Child(emblem, "Blade", {0.0f, 0.28f, -0.06f}), PrimitiveShape::Box, {0.14f, 0.72f, 0.04f},
                steel);
        return;
    }
    // The limbs: short staves along an arc, bellied to the left.
    constexpr int kSegments = 5;
    for (int i = 0; i < kSegments; ++i) {
        // Spreads the staves evenly over -1 to 1. The lowest has t = -1 and sits at x = 0, y =
        // 0.06, tilted 35 degrees; the middle one has t = 0 and sits at x = -0.26, y = 0.42,
        // upright; the highest has t = 1, at y = 0.78, and leans the other way. The divisor is one
        // less than the count, so at least two segments are needed.
        const float t = (static_cast<float>(i) / (kSegments - 1)) * 2.0f - 1.0f;  // -1..1
        GameObject& limb = Child(emblem, "Limb", {-0.26f * (1.0f - t * t), 0.42f + 0.36f * t, -0.06f});
        limb.transform().SetLocalEulerAngles({0.0f, 0.0f, -35.0f * t});
        AddMesh(limb, PrimitiveShape::Box, {0.08f, 0.2f, 0.05f}, wood);
    }
    AddMesh(Child(emblem, "String", {0.06f, 0.08f, -0.05f}), PrimitiveShape::Box, {0.02f, 0.8f, 0.02f},
            steel);
    GameObject& arrow = Child(emblem, "Arrow", {0.3f, 0.48f, -0.08f});
    // A quarter turn lays the upright shaft down towards -x. It starts at x = 0.3 and ends at
    // -0.32, crossing the string at 0.06 and passing the bow's belly at -0.26.
    arrow.transform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
    AddMesh(arrow, PrimitiveShape::Box, {0.04f, 0.62f, 0.04f}, steel);
}

// The recruit: a soldier-like figure in the station's colours, a helmet and sword for a warrior,
// a hood and bow for an archer.
GameObject& BuildFigure(platform::Engine& engine, GameObject& parent, const Kind& kind,
                        const std::shared_ptr<const platform::AnimatorController>& animation,
                        Production::DummyController& dummy) {
    // The figure is a child of the recruit object that carries the dummy, so hiding the figure
    // leaves the dummy's own object active and able to bring it back.
    GameObject& figure = Child(parent, "Figure", kBasePosition);
    auto& agent = figure.AddComponent<platform::NavAgent>();
    // The way from the tent to the stand is about 3.7 units, so the walk takes a little over a
    // second at this speed.
    agent.speed = 3.2f;
    agent.acceleration = 12.0f;
    agent.radius = 0.35f;
    // The dummy moves and animates the figure through these two pointers, which stay valid because
    // figure and dummy belong to the same station.
    dummy.figureAgent = &agent;
    dummy.animator = &figure.AddComponent<platform::Animator>(animation);

    GameObject& body = Child(figure, "Body", glm::vec3(0.0f));
    AddMesh(body, PrimitiveShape::Capsule, {0.62f, 1.15f, 0.62f}, Colour(engine, kind, "Tunic", kind.tunic));
    GameObject& belt = Child(figure, "Belt", {0.0f, 0.5f, 0.0f});
    AddMesh(belt, PrimitiveShape::Cylinder, {0.66f, 0.1f, 0.66f}, Colour(engine, kind, "Trim", kind.trim));
    GameObject& head = Child(figure, "Head", {0.0f, 1.15f, 0.0f});
    AddMesh(head, PrimitiveShape::Sphere, {0.45f, 0.45f, 0.45f},
            Paint(engine, "Generators/Skin", {0.96f, 0.8f, 0.66f, 1.0f}));
    const platform::Material* steel = Paint(engine, "Generators/Steel", {0.85f, 0.87f, 0.9f, 1.0f});
    const platform::Material* wood = Paint(engine, "Generators/BowWood", {0.5f, 0.3f, 0.12f, 1.0f});
    if (!kind.bow) {
        GameObject& helmet = Child(figure, "Helmet", {0.0f, 1.32f, 0.0f});
        AddMesh(helmet, PrimitiveShape::Sphere, {0.5f, 0.32f, 0.5f},
                Colour(engine, kind, "Helmet", kind.trim));
        GameObject& sword = Child(figure, "Sword", {0.42f, 0.45f, 0.1f});
        AddMesh(sword, PrimitiveShape::Box, {0.08f, 0.8f, 0.04f}, steel);
        GameObject& shield = Child(figure, "Shield", {-0.36f, 0.45f, 0.12f});
        // The cylinder is a flat disc lying on its side once turned 90 degrees about z, so its
        // round face points away from the arm. Only the mesh is rotated; the shield object keeps
        // its axes.
        AddMesh(shield, PrimitiveShape::Cylinder, {0.5f, 0.06f, 0.5f},
                Colour(engine, kind, "Trim", kind.trim))
            .localRotation = glm::quat(glm::radians(glm::vec3(0.0f, 0.0f, 90.0f)));
    } else {
        GameObject& hood = Child(figure, "Hood", {0.0f, 1.28f, 0.0f});
        AddMesh(hood, PrimitiveShape::Cone, {0.52f, 0.5f, 0.52f}, Colour(engine, kind, "Hood", kind.colour));
        GameObject& bow = Child(figure, "Bow", {0.4f, 0.35f, 0.0f});
        AddMesh(bow, PrimitiveShape::Box, {0.06f, 1.0f, 0.06f}, wood);
        GameObject& quiver = Child(figure, "Quiver", {0.0f, 0.55f, -0.32f});
        AddMesh(quiver, PrimitiveShape::Cylinder, {0.18f, 0.55f, 0.18f},
                Colour(engine, kind, "Trim", kind.trim));
    }
    // Hidden until the first recruit walks in.
    figure.SetActive(false);
    return figure;
}

// Runs once for each station made from a template. The order matters where parts refer to each
// other: factory, generator and dummy exist before the signs and the pile that are tied to them,
// and the channel is subscribed to last, when both receivers are complete.
void BuildStation(GameObject& root, const Kind& kind, const SoldierPrice& price, int shownCoins,
                  const std::shared_ptr<const platform::AnimatorController>& animation) {
    platform::Engine& engine = root.engine();
    platform::Assets& assets = engine.assets();
    // Looked up when the station is built, not when its template is registered, so the handler has
    // to be among the assets by then. Factory and generator share the one found.
    auto* const army = assets.Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");

    auto& zone = root.AddComponent<platform::BoxCollider>();
    zone.isTrigger = true;
    zone.SetSize(kZoneSize);
    zone.SetCenter(kZoneCenter);
    // Raised by 0.01 so that the plane does not lie at exactly the same height as ground level
    // with the station, which would make the two flicker.
    GameObject& floor = Child(root, "ZoneFloor", kZoneCenter + glm::vec3(0.0f, 0.01f, 0.0f));
    AddMesh(floor, PrimitiveShape::Plane, {kZoneSize.x, 1.0f, kZoneSize.z},
            Colour(engine, kind, "Floor", kind.floor));

    // The recruits' tent, with the banner of the kind beside the stand.
    GameObject& tent = Child(root, "Tent", kTentPosition);
    AddMesh(tent, PrimitiveShape::Cone, {3.0f, 2.6f, 3.0f}, Colour(engine, kind, "Tent", kind.colour));
    GameObject& tentTrim = Child(tent, "Trim", glm::vec3(0.0f));
    AddMesh(tentTrim, PrimitiveShape::Cylinder, {3.05f, 0.25f, 3.05f},
            Colour(engine, kind, "Trim", kind.trim));
    const platform::Material* pole = Paint(engine, "Generators/Pole", {0.45f, 0.3f, 0.16f, 1.0f});
    // The banner of the kind, with its weapon on it: a sword or a bow.
    GameObject& banner = Child(root, "Banner", kBannerPosition);
    AddMesh(banner, PrimitiveShape::Cylinder, {0.14f, 3.2f, 0.14f}, pole);
    // The flag is 1.6 wide and its middle is 0.85 from the pole, so its inner edge lies at 0.05,
    // within the pole's radius of 0.07, and no gap shows. Its top at 3.15 stays just under the
    // pole's 3.2.
    GameObject& flag = Child(banner, "Flag", {0.85f, 1.75f, 0.0f});
    AddMesh(flag, PrimitiveShape::Box, {1.6f, 1.4f, 0.05f}, Colour(engine, kind, "Flag", kind.colour));
    GameObject& emblem = Child(flag, "Emblem", {0.0f, 0.1f, 0.0f});
    // The emblem grows from 1.0 to 1.2 tall; starting 0.1 above the flag's lower edge it ends at
    // 1.3, inside the flag's 1.4.
    emblem.transform().SetLocalScale(glm::vec3(1.2f));
    BuildEmblem(engine, emblem, kind);

    // The sign by the zone, in the hiring station's style: the kind's name on a board.
    GameObject& sign = Child(root, "Sign", kSignPosition);
    AddMesh(sign, PrimitiveShape::Cylinder, {0.14f, 2.2f, 0.14f}, pole);
    GameObject& board = Child(sign, "Board", {0.0f, 2.2f, 0.0f});
    AddMesh(board, PrimitiveShape::Box, {2.6f, 0.8f, 0.1f}, Colour(engine, kind, "Board", kind.tunic));
    // Half the board's height of 0.8 above its base at 2.2, which centres the words on it.
    GameObject& label = Child(sign, "Label", {0.0f, 2.6f, 0.0f});
    auto& labelCanvas = label.AddComponent<platform::Canvas>();
    labelCanvas.space = platform::Canvas::Space::World;
    labelCanvas.referenceSize = {220.0f, 60.0f};
    GameObject& labelText = engine.CreateObject("Text", &label.transform());
    Rect(labelText, {220.0f, 60.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    auto& text = labelText.AddComponent<platform::Text>();
    text.text = kind.label;
    text.fontSize = 40.0f;
    text.alignment = platform::TextAlign::Center;

    auto& factory = root.AddComponent<Production::SoldierFactory>();
    auto& generator = root.AddComponent<Production::SoldierGenerator>();
    factory.armyDataHandler = army;
    factory.soldierType = kind.soldierType;
    factory.goldNeed = price.goldNeed;
    factory.increment = price.increment;
    // Factory and dummy get separate marker objects at the same two points. Both pairs come from
    // the same constants, so the real soldier takes over where the recruit stands; moving only one
    // pair would make it jump.
    factory.soldierSpawnPosition = &Child(root, "SoldierSpawnPosition", kBasePosition).transform();
    factory.soldierStandPosition = &Child(root, "SoldierStandPosition", kStandPosition).transform();

    GameObject& recruit = Child(root, "Recruit", glm::vec3(0.0f));
    auto& dummy = recruit.AddComponent<Production::DummyController>();
    dummy.basePosition = &Child(root, "BasePosition", kBasePosition).transform();
    dummy.standPosition = &Child(root, "StandPosition", kStandPosition).transform();
    BuildFigure(engine, recruit, kind, animation, dummy);
    factory.dummy = &dummy;

    auto& armyFull = root.AddComponent<ArmyFullSign>();
    armyFull.fullSign =
        &BuildWordSign(root, kStandPosition + glm::vec3(0.0f, kPriceHeight, 0.0f), "Army full");
    // The price sign over the stand: the gold icon and what is still to pay.
    if (OrderItemView* view =
            AddGoldPriceTag(root, kStandPosition + glm::vec3(0.0f, kPriceHeight, 0.0f), kPriceWidth)) {
        // If no price tag could be made, this whole block is skipped: the station then gets no
        // gold text and no fade here, and ArmyFullSign keeps a null price sign, which it
        // tolerates.
        if (view->iconImage != nullptr) view->iconImage->sprite = "OrderIcons/Gold";
        if (view->doneImage != nullptr) view->doneImage->SetActive(false);
        generator.goldText = view->amountText;
        auto& fade = view->gameObject().AddComponent<platform::FadeGroup>();
        // The sign starts fully transparent and the dummy is given the fade to work with.
        // Activating the object through ArmyFullSign does not by itself make the price readable.
        fade.alpha = 0.0f;
        fade.blocksInput = false;
        dummy.hireCanvas = &fade;
        armyFull.priceSign = &view->gameObject();
    }

    GameObject& pile = Child(root, "goldStack", kGoldPilePosition);
    auto& goldStack = pile.AddComponent<StackController>();
    goldStack.moveDuration = 0.35f;
    goldStack.movementYCurve = PileArc(1.0f);
    // Never refuses a coin: the dearest recruit's worth may be in flight; what is shown is
    // trimmed as the coins land, and the pile empties when its recruit comes.
    goldStack.itemLimit = kDearestRecruit;
    goldStack.grid.direction = QueueDirection::Y;
    goldStack.grid.space = glm::vec3(0.3f, 0.08f, 0.3f);
    goldStack.grid.groundSize = glm::vec2(2.0f, 2.0f);
    RaiseItemTransfers(goldStack);
    // Coins of a recruit already gone (still in the air when it came) vanish as they land.
    const Production::SoldierGenerator* const paidFor = &generator;
    // The condition reads the generator's flag anew at each call, so it must hold a pointer and
    // not a copy of the flag. Generator and pile are parts of one station, which keeps the pointer
    // usable.
    ShowFirstCoinsOnly(goldStack, shownCoins, [paidFor] { return paidFor->_isSoldierReady; });

    // Both stations use the same two named variables for their timing, so a change to one affects
    // warriors and archers alike. Prices differ: they were copied into the factory above.
    generator.generateInterval = assets.Var<float>(kSoldierGenerateIntervalVariable);
    generator.itemDeliveryDelay = assets.Var<float>(kSoldierDeliveryDelayVariable);
    generator.goldValue = assets.Var<int>("goldAmount");
    generator.armyDataHandler = army;
    generator.battleEndEvent = &assets.Chan<>(kBattleEndedChannel);
    generator.dummyController = &dummy;
    generator.goldStack = &goldStack;
    Production::SoldierFactory* const made = &factory;
    StackController* const coins = &goldStack;
    // Two separate listeners hang on the one event: this one makes the soldier, the next one
    // clears away the gold.
    generator.onGenerateItem.Add([made] { made->GenerateProduct(); });
    // The coins paid for a recruit go with it. Those still in the air land and vanish then (a
    // stack cleared under them would leave them hanging where they were).
    generator.onGenerateItem.Add([coins] {
        // Works on a copy of the list, because taking a coin off the stack changes the list being
        // walked.
        const std::vector<platform::Handle<StackItem>> landed = coins->items;
        for (const platform::Handle<StackItem>& coin : landed) {
            // A handle is empty when its coin has already been destroyed; there is nothing left to
            // remove then.
            if (!coin) continue;
            // Off the stack first, then destroyed, so the stack is not left holding a coin that is
            // gone.
            coins->RemoveItem(coin.get());
            coin->engine().Destroy(&coin->gameObject());
        }
    });

    // Keeps the subscription on the same root as the generator and the sign, whose plain pointers
    // the callback uses; held anywhere that outlives the station, it could call into destroyed
    // components.
    auto& bindings = root.AddComponent<ChannelBindings>();
    Production::SoldierGenerator* const bound = &generator;
    ArmyFullSign* const fullSign = &armyFull;
    bindings.subscriptions.push_back(
        assets.Chan<bool>(kArmyFullChannel).Subscribe([bound, fullSign](bool isFull) {
            fullSign->Show(isFull);
            bound->OnArmyCountChange(isFull);
        }));
}

// Reads one station's prices into `price`. A missing station fails at once; both numbers may be 0
// and neither may exceed kDearestRecruit. On failure `price` may be half filled, which is harmless
// because the caller passes in a local result.
bool ReadPrice(AssetReader& read, const Json& json, const char* name, SoldierPrice& price) {
    const Json* const station = read.Member(json, "", name);
    if (station == nullptr) return false;
    if (!read.Exactly(*station, name, {"goldNeed", "increment"}) && !station->is_object()) return false;
    // The list is evaluated in full before All is called, so a bad goldNeed does not keep
    // increment from being checked.
    return read.All({read.Integer(*station, name, "goldNeed", 0, kDearestRecruit, price.goldNeed),
                     read.Integer(*station, name, "increment", 0, kDearestRecruit, price.increment)});
}

}  // namespace

bool ReadSoldierGeneratorSettings(const Json& json, std::string_view file, SoldierGeneratorSettings& settings,
                                  ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    // Gives up early only when the content is not an object at all. With an object whose keys are
    // wrong the values are still read, and the verdict falls at read.Ok() below.
    if (!read.Exactly(
            json, "",
            {"itemDeliveryDelay", "generateInterval", "shownCoins", "WarriorGenerator", "ArcherGenerator"}) &&
        !json.is_object()) {
        return false;
    }
    SoldierGeneratorSettings result;
    // Inside one entry the && does stop early: the length of a wait is checked only once its
    // number has been read. The delay has to be above 0, while an interval of exactly 0 is
    // accepted.
    read.All({read.Above(json, "", "itemDeliveryDelay", 0.0f, result.itemDeliveryDelay) &&
                  read.NotLongerThanAWait("", "itemDeliveryDelay", result.itemDeliveryDelay),
              read.AtLeast(json, "", "generateInterval", 0.0f, result.generateInterval) &&
                  read.NotLongerThanAWait("", "generateInterval", result.generateInterval),
              read.Integer(json, "", "shownCoins", 0, kMostShownCoins, result.shownCoins),
              ReadPrice(read, json, "WarriorGenerator", result.warrior),
              ReadPrice(read, json, "ArcherGenerator", result.archer)});
    if (!read.Ok()) return false;
    // Copied out only after everything passed, so the caller's settings are unchanged on failure.
    settings = result;
    return true;
}

bool RegisterSoldierGenerators(platform::Engine& engine, const Json& json, std::string_view file,
                               ContentError& error) {
    SoldierGeneratorSettings settings;
    if (!ReadSoldierGeneratorSettings(json, file, settings, error)) return false;
    if (!HasCoinAndPriceTagTemplates(engine, file, "the soldier generators", error)) return false;
    // One animation description serves both templates. The builders hold shared ownership of it,
    // so it lives as long as either of them can still make a station.
    std::shared_ptr<const platform::AnimatorController> animation = MakeRunIdleAnimator("SoldierRecruit");
    if (const std::string problem = animation->Check(); !problem.empty()) {
        error = {std::string(file), "", "the recruit's animation: " + problem};
        return false;
    }

    platform::Assets& assets = engine.assets();
    // From here on nothing returns false: the steps that can fail lie above, which is why a
    // refused file leaves no half-registered station.
    assets.Object<SoldierGeneratorSettings>(kSoldierGeneratorSettingsAsset) = settings;
    assets.Var<float>(kSoldierDeliveryDelayVariable).SetValue(settings.itemDeliveryDelay);
    assets.Var<float>(kSoldierGenerateIntervalVariable).SetValue(settings.generateInterval);

    platform::Templates& registry = engine.templates();
    const int shown = settings.shownCoins;
    // The price and coin count are captured by value, as `settings` ends with this function.
    // Changing the stored settings asset later therefore does not alter the stations' prices,
    // unlike the two timing variables.
    registry.Register(std::string(kWarriorGeneratorTemplate),
                      [price = settings.warrior, shown, animation](GameObject& root) {
                          BuildStation(root, kWarrior, price, shown, animation);
                      });
    registry.Register(std::string(kArcherGeneratorTemplate),
                      [price = settings.archer, shown, animation](GameObject& root) {
                          BuildStation(root, kArcher, price, shown, animation);
                      });
    return true;
}

bool RegisterSoldierGenerators(platform::Engine& engine, ContentError& error) {
    // If the file cannot be read, `error` has been handed to the reader and the other overload,
    // with its checks, is not reached.
    const auto json = ReadAssetFile(kSoldierGeneratorsFile, error);
    if (!json) return false;
    return RegisterSoldierGenerators(engine, *json, kSoldierGeneratorsFile, error);
}

}  // namespace content
