/*
 * Builds the shore station where a battle starts and the views shown around a battle. The station
 * is registered as a template and assembled on instantiation: its builders hang zone, raft, sign,
 * panel and upgrade view under one root and store pointers to them in the trigger and the upgrade
 * sequence. The overlays go straight into a scene and look up the player, the follow camera and
 * some screens, so those have to exist beforehand. Parts without pointers to one another meet
 * through channels and variables shared by name in the engine's assets.
 */
#include "content/BattleTriggerTemplate.h"

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "battle/BattleFraming.h"
#include "battle/BattleMessage.h"
#include "battle/BattleTrigger.h"
#include "battle/CloudController.h"
#include "battle/CombatReactors.h"
#include "battle/DiedSequenceManager.h"
#include "battle/ShipUpgradeSequence.h"
#include "battle/TreasurePointer.h"
#include "characters/CustomCameraFollow.h"
#include "characters/OwnerController.h"
#include "content/Chapters.h"
#include "content/PlayerTemplate.h"
#include "content/TemplateParts.h"
#include "content/UpgradePanel.h"
#include "core/ArmyDataHandler.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/Transform.h"
#include "platform/UiElements.h"
#include "platform/VirtualCamera.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;

// --- Clouds -------------------------------------------------------------------------------------

constexpr const char* kCloudSprite = "UI/CloudCircle";
// On the 1920 wide reference canvas half the screen is 960, so a shut bank of 1150 runs 190 past
// the middle and the two overlap by 380. The width is also the distance CloudView moves a bank, so
// changing it alters both the shape and the motion.
constexpr glm::vec2 kBankSize{1150.0f, 1500.0f};  // each bank reaches past the middle when shut
constexpr glm::vec4 kCloudColour{0.96f, 0.97f, 1.0f, 1.0f};
constexpr glm::vec4 kCloudShade{0.9f, 0.92f, 0.97f, 1.0f};

// Moves the two banks by how far the animator's clip has got: in while it closes, out while it
// opens. A sky-coloured wash fills what the round puffs leave open once they have met.
class CloudView : public platform::Component {
public:
    // Filled in by BuildCloudOverlay after the component is added. Without an animator nothing
    // moves; a missing bank or wash is simply skipped.
    platform::Animator* animator = nullptr;
    platform::UiRect* leftBank = nullptr;
    platform::UiRect* rightBank = nullptr;
    platform::Image* wash = nullptr;

    void LateUpdate() override {
        if (animator == nullptr) return;
        // Cover runs from 0 (open) to 1 (shut). Clear has no branch and keeps the 0, as would a
        // state renamed in MakeCloudAnimator but not here.
        float cover = 0.0f;
        // Clamped so that a clip reported as past its end cannot push the banks beyond their shut
        // position.
        const float t = std::clamp(animator->normalizedTime(), 0.0f, 1.0f);
        if (animator->IsInState("Close")) {
            cover = t;
        } else if (animator->IsInState("Covered")) {
            cover = 1.0f;
        } else if (animator->IsInState("Open")) {
            cover = 1.0f - t;
        }
        // Smoothstep, so the banks start and stop gently; 0, 0.5 and 1 map to themselves. At a
        // cover of 0.75 it gives 0.5625 * 1.5 = 0.84, which puts the left bank at x 970 and the
        // wash at about 0.48 opacity.
        const float eased = cover * cover * (3.0f - 2.0f * cover);
        if (leftBank != nullptr) leftBank->anchoredPosition.x = eased * kBankSize.x;
        // This bank hangs from the right edge of the screen, so closing moves it towards negative
        // x.
        if (rightBank != nullptr) rightBank->anchoredPosition.x = -eased * kBankSize.x;
        // The wash stays clear until eased passes 0.7; starting sooner would tint the game while
        // the banks are still well apart.
        if (wash != nullptr) wash->color.a = std::clamp((eased - 0.7f) / 0.3f, 0.0f, 1.0f);
    }
};

// One bank of round puffs, laid out by hand so it looks the same every time; `mirror` turns it
// to come in from the right.
platform::UiRect& BuildBank(Engine& engine, GameObject& parent, const char* name, bool mirror) {
    GameObject& bank = engine.CreateObject(name, &parent.transform());
    platform::UiRect& rect = platform::UiRect::Of(bank);
    rect.size = kBankSize;
    // Anchor and pivot are on opposite sides: the left bank's right edge lies on the screen's left
    // edge, so at x 0 the whole bank is just outside the screen. CloudView takes that 0 as the
    // open position.
    rect.anchor = {mirror ? 1.0f : 0.0f, 0.5f};
    rect.pivot = {mirror ? 0.0f : 1.0f, 0.5f};
    rect.anchoredPosition = {0.0f, 0.0f};
    struct Puff {
        float x, y, size;  // x from the bank's inner edge, y from its top
        bool shade;
    };
    static constexpr Puff kPuffs[] = {
        {40, 80, 420, true},    {-40, 420, 480, true},  {30, 800, 460, true},   {-30, 1160, 440, true},
        {260, 0, 520, false},   {220, 330, 560, false}, {260, 700, 540, false}, {220, 1050, 560, false},
        {560, 120, 600, false}, {520, 520, 640, false}, {560, 900, 620, false}, {820, 0, 640, false},
        {820, 420, 700, false}, {820, 860, 680, false},
    };
    int i = 0;
    for (const Puff& p : kPuffs) {
        GameObject& puff = engine.CreateObject("Puff " + std::to_string(i++), &bank.transform());
        // The bank's inner edge is the side that leads into the screen.
        const float fromLeft = mirror ? p.x : kBankSize.x - p.x - p.size;
        // The first puff (x 40, size 420) lands at 1150 - 40 - 420 = 690 in the left bank and at
        // 40 in the mirrored one, the same distance from the inner edge in both.
        Rect(puff, {p.size, p.size}, {0.0f, 0.0f}, {fromLeft, p.y});
        auto& image = puff.AddComponent<platform::Image>();
        image.sprite = kCloudSprite;
        image.color = p.shade ? kCloudShade : kCloudColour;
    }
    return rect;
}

// --- The station --------------------------------------------------------------------------------

// Station layout, in the station's own axes: the zone on the sand in front of the slot, the
// landing running out to sea (+z) and the raft moored at its end.
constexpr glm::vec3 kZoneCenter{0.0f, 0.0f, -0.6f};
// The zone covers z -2.3 to 1.1 and the landing covers z 1.1 to 4.9, so they meet edge to edge.
// Moving or resizing one opens a gap or an overlap unless the other follows.
constexpr glm::vec3 kZoneSize{4.4f, 1.0f, 3.4f};
constexpr glm::vec3 kLandingCenter{0.0f, 0.0f, 3.0f};
constexpr glm::vec3 kLandingSize{2.2f, 0.25f, 3.8f};
constexpr glm::vec3 kRaftPosition{2.6f, 0.05f, 5.4f};
constexpr glm::vec3 kSignPosition{-2.9f, 0.0f, 0.6f};
// Measured from the raft, as is the aim below, so a new kRaftPosition takes the view along.
constexpr glm::vec3 kRaftViewOffset{4.5f, 5.5f, -6.5f};
// The raft view looks at the middle of the mast, so the sails are in the middle of the screen.
constexpr glm::vec3 kRaftViewAim{0.0f, 1.8f, 0.0f};

constexpr glm::vec4 kAreaDefault{0.22f, 0.45f, 0.85f, 1.0f};
constexpr glm::vec4 kAreaOnEnter{1.0f, 0.56f, 0.12f, 1.0f};

GameObject& Element(Engine& engine, GameObject& parent, std::string_view name, glm::vec2 anchor,
                    glm::vec2 position, glm::vec2 size) {
    GameObject& object = engine.CreateObject(std::string(name), &parent.transform());
    Rect(object, size, anchor, position);
    return object;
}

// The caller sets the object's rectangle first. The text is returned for callers that change its
// words later, as BuildBattleMessage does by handing it to BattleMessage.
platform::Text& Label(GameObject& object, std::string words, float size, const glm::vec4& colour) {
    auto& text = object.AddComponent<platform::Text>();
    text.text = std::move(words);
    text.fontSize = size;
    text.alignment = platform::TextAlign::Center;
    text.color = colour;
    return text;
}

// Builds both sails on the one mast and hides neither. The trigger gets pointers to the two, and
// BuildBattleTrigger gives it the ship level to choose by.
void BuildRaft(Engine& engine, GameObject& root, BattleTrigger& trigger) {
    GameObject& raft = Child(root, "Raft", kRaftPosition);
    const platform::Material* log = Paint(engine, "BattleTrigger/Log", {0.55f, 0.37f, 0.2f, 1.0f});
    // Moored alongside the end of the landing: logs lying along the shore, side by side.
    for (int i = 0; i < 5; ++i) {
        // The centres run from z -1.1 to 1.1 in steps of 0.55; logs 0.5 thick leave gaps of 0.05
        // between them.
        GameObject& piece =
            Child(raft, ("Log " + std::to_string(i)).c_str(), {0.0f, 0.25f, -1.1f + 0.55f * i});
        auto& mesh = AddMesh(piece, platform::PrimitiveShape::Cylinder, {0.5f, 3.8f, 0.5f}, log);
        // A cylinder stands along y, so the quarter turn about z lays its 3.8 length along x. The
        // zero offset replaces whatever AddMesh set, so the log turns about its own position.
        mesh.localOffset = glm::vec3(0.0f);
        mesh.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    }
    GameObject& mast = Child(raft, "Mast", {0.0f, 0.45f, 0.3f});
    AddMesh(mast, platform::PrimitiveShape::Cylinder, {0.16f, 3.4f, 0.16f},
            Paint(engine, "BattleTrigger/Mast", {0.4f, 0.26f, 0.14f, 1.0f}));

    // Level 0: a small patched sail.
    GameObject& first = Child(raft, std::string(kLevel1Sail).c_str(), {0.0f, 1.5f, 0.22f});
    AddMesh(first, platform::PrimitiveShape::Box, {1.9f, 1.6f, 0.06f},
            Paint(engine, "BattleTrigger/Canvas", {0.9f, 0.85f, 0.72f, 1.0f}));
    GameObject& patch = Child(first, "Patch", {0.45f, 0.35f, -0.05f});
    AddMesh(patch, platform::PrimitiveShape::Box, {0.5f, 0.45f, 0.04f},
            Paint(engine, "BattleTrigger/Patch", {0.7f, 0.6f, 0.45f, 1.0f}));

    // Level 1: a wide striped war sail with a pennant on top.
    GameObject& second = Child(raft, std::string(kLevel2Sail).c_str(), {0.0f, 1.2f, 0.22f});
    const platform::Material* red = Paint(engine, "BattleTrigger/WarSail", {0.82f, 0.16f, 0.14f, 1.0f});
    const platform::Material* white =
        Paint(engine, "BattleTrigger/WarSailStripe", {0.96f, 0.94f, 0.9f, 1.0f});
    for (int i = 0; i < 3; ++i) {
        // The step equals the height of a stripe, 0.75, so the three join into one sail 2.25 high
        // in red, white and red.
        GameObject& stripe = Child(second, ("Stripe " + std::to_string(i)).c_str(), {0.0f, 0.75f * i, 0.0f});
        AddMesh(stripe, platform::PrimitiveShape::Box, {2.8f, 0.75f, 0.06f}, i % 2 == 0 ? red : white);
    }
    GameObject& pennant = Child(second, "Pennant", {0.3f, 2.75f, 0.0f});
    AddMesh(pennant, platform::PrimitiveShape::Box, {0.6f, 0.3f, 0.04f},
            Paint(engine, "BattleTrigger/Pennant", {1.0f, 0.8f, 0.1f, 1.0f}));

    // The field names count from 1 and the ship level from 0, so level1Sail belongs to level 0 and
    // level2Sail to level 1.
    trigger.level1Sail = &first;
    trigger.level2Sail = &second;
}

void BuildPanel(Engine& engine, GameObject& root, BattleTrigger& trigger) {
    GameObject& screen = engine.CreateObject("BattleTriggerScreen", &root.transform());
    screen.AddComponent<platform::Canvas>().sortOrder = 35;

    // Beside the player standing in the middle of the view, clear of the raft ahead of it and of
    // the lower part of the screen where a thumb steers.
    GameObject& panel =
        Element(engine, screen, kBattlePanel, {1.0f, 0.5f}, {-60.0f, -20.0f}, {600.0f, 330.0f});
    panel.AddComponent<platform::Image>().color = {0.07f, 0.1f, 0.18f, 0.82f};
    auto& fade = panel.AddComponent<platform::FadeGroup>();
    // Transparent and inactive to begin with, so the panel neither shows nor takes a tap until it
    // is switched on.
    fade.alpha = 0.0f;
    panel.SetActive(false);

    GameObject& title = Element(engine, panel, "Title", {0.5f, 0.0f}, {0.0f, 18.0f}, {560.0f, 64.0f});
    Label(title, "Sail out to battle", 48.0f, glm::vec4(1.0f));

    GameObject& button = Element(engine, panel, kBattleButton, {0.5f, 0.0f}, {0.0f, 96.0f}, {440.0f, 130.0f});
    button.AddComponent<platform::Image>().color = {0.85f, 0.2f, 0.16f, 1.0f};
    auto& battleButton = button.AddComponent<platform::Button>();
    GameObject& label = Element(engine, button, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, {420.0f, 110.0f});
    Label(label, "BATTLE!", 72.0f, glm::vec4(1.0f));
    platform::Channel<>* const openMap = &engine.assets().Chan<>(kOpenBattleMapChannel);
    // The button knows only the channel, so the station needs no pointer to the map. The channel
    // belongs to the assets and has to outlive this captured pointer.
    battleButton.onClick.Add([openMap] { openMap->Raise(); });

    GameObject& info = Element(engine, panel, kNeedCrewInfo, {0.5f, 0.0f}, {0.0f, 246.0f}, {560.0f, 64.0f});
    Label(info, "Recruit soldiers to sail out", 40.0f, {1.0f, 0.8f, 0.25f, 1.0f});

    trigger.battleTriggerCanvas = &fade;
    trigger.battleButton = &battleButton;
    trigger.needCrewInfo = &info;
}

void BuildSign(Engine& engine, GameObject& root) {
    GameObject& sign = Child(root, "Sign", kSignPosition);
    AddMesh(sign, platform::PrimitiveShape::Cylinder, {0.14f, 2.2f, 0.14f},
            Paint(engine, "BattleTrigger/Post", {0.45f, 0.3f, 0.16f, 1.0f}));
    GameObject& board = Child(sign, "Board", {0.0f, 2.2f, 0.0f});
    AddMesh(board, platform::PrimitiveShape::Box, {2.2f, 0.8f, 0.1f},
            Paint(engine, "BattleTrigger/Board", {0.62f, 0.16f, 0.14f, 1.0f}));
    GameObject& label = Child(sign, "Label", {0.0f, 2.6f, 0.0f});
    auto& canvas = label.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    // The text below fills this canvas exactly, so the two 220 by 60 sizes change together.
    canvas.referenceSize = {220.0f, 60.0f};
    GameObject& text = engine.CreateObject("Text", &label.transform());
    Rect(text, {220.0f, 60.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    Label(text, "To battle", 40.0f, glm::vec4(1.0f));
}

void BuildUpgradeView(Engine& engine, GameObject& root) {
    // Beside and above the raft, looking at it.
    GameObject& view = Child(root, std::string(kRaftCamera).c_str(), kRaftPosition + kRaftViewOffset);
    // Both vectors start at the raft, so its position drops out of the direction: (0, 1.8, 0) -
    // (4.5, 5.5, -6.5) = (-4.5, -3.7, 6.5), which is down and back towards the mast.
    view.transform().SetRotation(platform::LookRotation(kRaftViewAim - kRaftViewOffset));
    auto& camera = view.AddComponent<platform::VirtualCamera>();
    camera.priority = 30;
    camera.fieldOfView = 45.0f;
    camera.blendTime = 0.6;
    // Left on, this view would compete with the game's own from the moment the station is built.
    camera.SetEnabled(false);

    // These clouds are a child of the station and have their own canvas and animator, apart from
    // the overlay that BuildBattleOverlaysInGame makes for the trips.
    const CloudOverlay clouds = BuildCloudOverlay(engine, &root, "UpgradeClouds");
    auto& sequence = root.AddComponent<ShipUpgradeSequence>();
    sequence.startUpgradeSequenceEvent = &engine.assets().Chan<>(kStartUpgradeSequenceChannel);
    sequence.vCamera = &camera;
    sequence.cloudCanvas = clouds.canvas;
    sequence.animator = clouds.animator;
    platform::Assets& assets = engine.assets();
    sequence.shipLevel = &assets.Var<int>(kShipLevelVariable, 0);
    sequence.upgradedLevel = 1;
    // CloudController and BattleMessage get the latter two variables by the same names, so the
    // sequence sees the state of the trip's clouds and of the message without knowing either
    // component.
    sequence.isBattleMode = &assets.Var<bool>(kBattleModeVariable, false);
    sequence.battleCloudsShown = &assets.Var<bool>(kBattleCloudsShownVariable, false);
    sequence.battleMessageShown = &assets.Var<bool>(kBattleMessageShownVariable, false);
}

// Runs for each station instantiated. The trigger has to exist before the raft and the panel are
// built, because their builders store pointers in it.
void BuildBattleTrigger(GameObject& root) {
    Engine& engine = root.engine();
    platform::Assets& assets = engine.assets();

    GameObject& area = Child(root, std::string(kBattleArea).c_str(), kZoneCenter);
    // The tag the soldiers' and the player's armour listens for.
    area.SetTag(ArmorHandler::kBattleTriggerTag);
    auto& zone = area.AddComponent<platform::BoxCollider>();
    // A trigger collider reports who enters without blocking them; a solid one would keep the
    // player out of the zone.
    zone.isTrigger = true;
    zone.SetSize(kZoneSize);
    GameObject& border = Child(area, "Border", {0.0f, 0.01f, 0.0f});
    // The extra 0.3 leaves a rim of 0.15 on each side of the marking. The heights 0.01 and 0.02
    // keep the two planes off the sand and off each other, where they would flicker.
    AddMesh(border, platform::PrimitiveShape::Plane, {kZoneSize.x + 0.3f, 1.0f, kZoneSize.z + 0.3f},
            Paint(engine, "BattleTrigger/Border", {0.95f, 0.95f, 0.95f, 1.0f}));
    GameObject& marking = Child(area, "Marking", {0.0f, 0.02f, 0.0f});
    // Paint comes first so that a material of this name exists for FindForEdit to return. The
    // trigger needs the editable one, since it is given two colours for it.
    Paint(engine, std::string(kBattleAreaMaterial).c_str(), kAreaDefault);
    platform::Material* markingMaterial = platform::Materials::In(assets).FindForEdit(kBattleAreaMaterial);
    AddMesh(marking, platform::PrimitiveShape::Plane, {kZoneSize.x, 1.0f, kZoneSize.z}, markingMaterial);

    auto& trigger = area.AddComponent<BattleTrigger>();
    trigger.shipLevel = &assets.Var<int>(kShipLevelVariable, 0);
    trigger.inBattleTrigger = &assets.Var<bool>(kInBattleTriggerVariable, false);
    trigger.battleAreaBackground = markingMaterial;
    trigger.battleAreaDefaultColor = kAreaDefault;
    trigger.battleAreaOnEnterColor = kAreaOnEnter;
    trigger.triggerCollider = &zone;
    // Looked up when a station is built, not when the template is registered. The handler has to
    // be in the assets by then for the trigger to know the army.
    trigger.armyDataHandler = assets.Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");

    GameObject& landing = Child(root, "Landing", kLandingCenter);
    const platform::Material* plank = Paint(engine, "BattleTrigger/Plank", {0.66f, 0.48f, 0.3f, 1.0f});
    AddMesh(landing, platform::PrimitiveShape::Box, kLandingSize, plank);
    for (int i = 0; i < 4; ++i) {
        // The parity of i picks the side and its half picks the end: posts 0 and 1 stand at x -1.1
        // and 1.1 with z -1.7, posts 2 and 3 at the same x with z 1.7. The 0.4 sets them in by 0.2
        // from each end.
        const glm::vec3 at{(i % 2 == 0 ? -1.0f : 1.0f) * (kLandingSize.x * 0.5f), -0.6f,
                           (i < 2 ? -0.5f : 0.5f) * (kLandingSize.z - 0.4f)};
        GameObject& post = Child(landing, ("Post " + std::to_string(i)).c_str(), at);
        AddMesh(post, platform::PrimitiveShape::Cylinder, {0.22f, 1.1f, 0.22f},
                Paint(engine, "BattleTrigger/Post", {0.45f, 0.3f, 0.16f, 1.0f}));
    }

    BuildRaft(engine, root, trigger);
    BuildSign(engine, root);
    BuildPanel(engine, root, trigger);
    BuildUpgradeView(engine, root);

    // The root keeps the subscriptions, and the trigger they call sits on a child of that root.
    // Held anywhere longer lived, they could call the bare pointer after the station is gone.
    auto& bindings = root.AddComponent<ChannelBindings>();
    BattleTrigger* const bound = &trigger;
    bindings.subscriptions.push_back(
        assets.Chan<>(kBattleStartedChannel).Subscribe([bound] { bound->OnBattleStart(); }));
    bindings.subscriptions.push_back(
        assets.Chan<>(kBattleEndedChannel).Subscribe([bound] { bound->OnBattleEnd(); }));
}

// --- Around a battle ---------------------------------------------------------------------------

constexpr glm::vec4 kMarkerGold{1.0f, 0.84f, 0.2f, 1.0f};

// The component sits on the root and the visible sign on a child, so the sign can be switched off
// without stopping the component that controls it.
void BuildTreasurePointer(Engine& engine) {
    GameObject& root = engine.CreateObject(std::string(kTreasurePointer));
    // A sign in the world over the pile: the words, and an arrow pointing down at the coins.
    GameObject& marker = engine.CreateObject("Marker", &root.transform());
    auto& canvas = marker.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    canvas.referenceSize = {520.0f, 260.0f};
    GameObject& plate = Element(engine, marker, "Plate", {0.5f, 0.0f}, {0.0f, 0.0f}, {520.0f, 96.0f});
    plate.AddComponent<platform::Image>().color = {0.07f, 0.1f, 0.18f, 0.85f};
    GameObject& words = Element(engine, plate, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, {500.0f, 84.0f});
    Label(words, TreasurePointer::kText, 50.0f, kMarkerGold);
    // The plate ends at 96 and the arrow runs from 108 to 258, just inside the canvas height of
    // 260.
    GameObject& arrow = Element(engine, marker, "Arrow", {0.5f, 0.0f}, {0.0f, 108.0f}, {150.0f, 150.0f});
    arrow.AddComponent<platform::Image>().sprite = "UI/ArrowDown";
    arrow.GetComponent<platform::Image>()->color = kMarkerGold;

    auto& pointer = root.AddComponent<TreasurePointer>();
    pointer.marker = &marker;
    pointer.victoryEvent = &engine.assets().Chan<>(kVictoryChannel);
}

void BuildBattleMessage(Engine& engine) {
    platform::Assets& assets = engine.assets();
    GameObject& root = engine.CreateObject(std::string(kBattleMessage));
    auto& canvas = root.AddComponent<platform::Canvas>();
    canvas.sortOrder = 92;  // over the clouds, under the debug console
    canvas.referenceSize = {1920.0f, 1080.0f};
    // Above the middle, where the player character and the fight are.
    GameObject& panel = Element(engine, root, "Message", {0.5f, 0.5f}, {0.0f, -250.0f}, {1000.0f, 150.0f});
    panel.AddComponent<platform::Image>().color = {0.04f, 0.06f, 0.12f, 0.78f};
    auto& group = panel.AddComponent<platform::FadeGroup>();
    // The message lies over the middle of the screen, so without these two flags it could swallow
    // taps meant for the game below.
    group.blocksInput = false;
    group.interactable = false;
    GameObject& words = Element(engine, panel, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, {960.0f, 130.0f});
    platform::Text& text = Label(words, "", 96.0f, glm::vec4(1.0f));

    auto& message = root.AddComponent<BattleMessage>();
    message.text = &text;
    message.group = &group;
    message.defeatEvent = &assets.Chan<>(kDefeatChannel);
    message.chapterCompletedEvent = &assets.Chan<int>(kChapterCompletedChannel);
    message.isBattleMode = &assets.Var<bool>(kBattleModeVariable, false);
    message.battleCloudsShown = &assets.Var<bool>(kBattleCloudsShownVariable, false);
    message.messageShown = &assets.Var<bool>(kBattleMessageShownVariable, false);
}

}  // namespace

// The two triggers start Close and Open; the remaining transitions wait for the clip's end, so a
// finished Close rests in Covered until it is told to open. CloudView compares these state names
// as text, so both places have to agree.
std::shared_ptr<const platform::AnimatorController> MakeCloudAnimator() {
    auto controller = std::make_shared<platform::AnimatorController>("Clouds");
    controller->AddTrigger(CloudController::kCloseTrigger);
    controller->AddTrigger(CloudController::kOpenTrigger);
    controller->AddState("Clear", 1.0, true);
    controller->AddState("Close", CloudController::kCloseSeconds);
    controller->AddState("Covered", 1.0, true);
    controller->AddState("Open", CloudController::kOpenSeconds);
    controller->AddTransition("", "Close").OnTrigger(CloudController::kCloseTrigger);
    controller->AddTransition("", "Open").OnTrigger(CloudController::kOpenTrigger);
    controller->AddTransition("Close", "Covered").AfterExitTime();
    controller->AddTransition("Open", "Clear").AfterExitTime();
    return controller;
}

// The banks and the wash are wired to the animator here, so a caller only has to fire its triggers
// and switch the canvas.
CloudOverlay BuildCloudOverlay(Engine& engine, GameObject* parent, std::string_view name) {
    GameObject& overlay =
        engine.CreateObject(std::string(name), parent != nullptr ? &parent->transform() : nullptr);
    auto& canvas = overlay.AddComponent<platform::Canvas>();
    canvas.sortOrder = 90;  // over every panel of the game, under the debug console
    canvas.referenceSize = {1920.0f, 1080.0f};
    auto& animator = overlay.AddComponent<platform::Animator>(MakeCloudAnimator());

    GameObject& washObject = engine.CreateObject("Wash", &overlay.transform());
    auto& wash = washObject.AddComponent<platform::Image>();
    wash.color = {kCloudColour.r, kCloudColour.g, kCloudColour.b, 0.0f};

    auto& view = overlay.AddComponent<CloudView>();
    view.animator = &animator;
    view.wash = &wash;
    view.leftBank = &BuildBank(engine, overlay, "LeftClouds", false);
    view.rightBank = &BuildBank(engine, overlay, "RightClouds", true);
    // Only the canvas is off. The object stays active, so its components are not stopped with it.
    canvas.SetEnabled(false);
    return {&overlay, &canvas, &animator};
}

// Stores the builder only; its lookups in the assets run later, when a station is made.
void RegisterBattleTrigger(Engine& engine) {
    engine.templates().Register(std::string(kBattleTriggerTemplate), BuildBattleTrigger);
}

// Each scene object looked up here is optional: if it is missing, the part that depends on it is
// left out or unset and the rest is still built.
void BuildBattleOverlaysInGame(Engine& engine) {
    platform::Assets& assets = engine.assets();

    const CloudOverlay clouds = BuildCloudOverlay(engine, nullptr, kCloudOverlay);
    GameObject& islandView = engine.CreateObject(std::string(kEnemyIslandCamera));
    auto& islandCamera = islandView.AddComponent<platform::VirtualCamera>();
    islandCamera.priority = 20;
    islandCamera.blendTime = 0.0;  // a cut under closed clouds
    islandCamera.SetEnabled(false);
    // CloudController receives both the canvas and the animator switched off, unlike the upgrade
    // sequence, whose animator stays on.
    clouds.animator->SetEnabled(false);
    auto& controller = clouds.root->AddComponent<CloudController>();
    controller.animator = clouds.animator;
    controller.cloudCanvas = clouds.canvas;
    controller.enemyIslandCamera = &islandCamera;
    controller.battleStartEvent = &assets.Chan<>(kBattleStartedChannel);
    controller.battleEndEvent = &assets.Chan<>(kBattleEndedChannel);
    controller.cloudsShown = &assets.Var<bool>(kBattleCloudsShownVariable, false);
    // The false given to Var is a starting value. The explicit reset also covers a variable that
    // already exists with true in it, which would claim clouds that this new scene does not show.
    controller.cloudsShown->SetValue(false);

    // A closer look down at the fallen character, the gold counter out of the way.
    GameObject& deathView = engine.CreateObject(std::string(kDeathCamera));
    auto& deathCamera = deathView.AddComponent<platform::VirtualCamera>();
    deathCamera.priority = 20;
    deathCamera.fieldOfView = 40.0f;
    deathCamera.blendTime = 0.8;
    // Set while the camera is still off. Without a player in the scene the camera follows nothing.
    if (OwnerController* player = engine.FindObjectOfType<OwnerController>())
        deathCamera.Follow(player->transform(), {0.0f, 7.5f, -4.0f});
    deathCamera.SetEnabled(false);
    auto& died = deathView.AddComponent<DiedSequenceManager>();
    died.deadEvent = &assets.Chan<>(kDeadChannel);
    died.rebornEvent = &assets.Chan<>(kRebornChannel);
    died.virtualCamera = &deathCamera;
    // The counter may exist without a canvas, in which case this pointer is null.
    if (GameObject* counter = engine.Find(kGoldCounter))
        died.canvas = counter->GetComponent<platform::Canvas>();
    // The intro hint hides itself there.
    if (GameObject* screen = engine.Find(kUpgradeScreen))
        if (auto* canvas = screen->GetComponent<platform::Canvas>()) died.otherCanvases.emplace_back(canvas);

    // The framing shares an object with the follow component it adjusts, so the two live equally
    // long.
    if (auto* follow = engine.FindObjectOfType<CustomCameraFollow>()) {
        auto& framing = follow->gameObject().AddComponent<BattleFraming>();
        framing.follow = follow;
        framing.player = engine.FindObjectOfType<OwnerController>();
        framing.isBattleMode = &assets.Var<bool>(kBattleModeVariable, false);
        if (GameObject* view = engine.Find(kFollowCamera)) {
            framing.view = &view->transform();
            // Records the view's resting offset as it is now, so this has to run before anything
            // shifts the follow camera.
            framing.viewOffset = view->transform().localPosition();
        }
    }
    BuildTreasurePointer(engine);
    BuildBattleMessage(engine);
}

}  // namespace content
