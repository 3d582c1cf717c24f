/*
 * Reads the player's settings, registers the template the character is made from, and builds the
 * character with its camera rig, gold counter and intro screen in a game scene. RegisterPlayer
 * comes first: it checks the content, then stores the settings, the two speeds and the template
 * under shared names. BuildPlayerInGame looks up the settings and the template and creates
 * everything in one build. The parts meet through shared variables and channels from the engine's
 * assets: the owner and the counter use the same gold variable, and the intro screen listens for
 * the first click, battles, death and rebirth.
 */
#include "content/PlayerTemplate.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle/CloudController.h"
#include "characters/CharacterHealth.h"
#include "characters/CrewController.h"
#include "characters/CustomCameraFollow.h"
#include "characters/DragToMoveScreen.h"
#include "characters/OwnerController.h"
#include "characters/PlayerMovementController.h"
#include "content/AssetReader.h"
#include "content/CombatFeedback.h"
#include "content/CombatParts.h"
#include "content/Feedback.h"
#include "content/PileSetup.h"
#include "content/ResourceTemplates.h"
#include "content/TemplateParts.h"
#include "content/UpgradePanel.h"
#include "economy/GoldView.h"
#include "economy/SourceCollectHandler.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/Cameras.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/UiElements.h"
#include "platform/VirtualCamera.h"
#include "stack/StackController.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Json;

// --- Reading player.json ----------------------------------------------------------------------

// One of the character's piles, with its place on the character.
bool ReadPile(AssetReader& read, const Json& value, const std::string& field, PileLayout& out) {
    // Fields are still read after a failed key check as long as the value is an object, so more
    // than one mistake can be reported in a single run.
    if (!read.Exactly(
            value, field,
            {"position", "itemLimit", "moveDuration", "arcHeight", "direction", "space", "groundSize"}) &&
        !value.is_object()) {
        return false;
    }
    int direction = 0;
    // The reads in the list are all carried out before All gets the results, so one bad field does
    // not hide the next. Within an entry, && skips the limit check for a duration that could not
    // be read.
    read.All({read.Vec(value, field, "position", out.position),
              read.WholeAtLeast(value, field, "itemLimit", 1, out.itemLimit),
              read.NotNegative(value, field, "moveDuration", out.moveDuration) &&
                  read.NotLongerThanAWait(field, "moveDuration", out.moveDuration),
              read.Number(value, field, "arcHeight", out.arcHeight)});
    // Read as a plain number first and turned into the enum only when it is 0, 1 or 2, so out is
    // never given a direction outside it.
    if (read.WholeAtLeast(value, field, "direction", 0, direction)) {
        if (direction > 2) {
            read.Fail(field + ".direction", "must be 0 (Y), 1 (X) or 2 (Z)");
        } else {
            out.direction = static_cast<QueueDirection>(direction);
        }
    }
    read.Vec(value, field, "space", out.space);
    if (read.Vec(value, field, "groundSize", out.groundSize)) {
        // Grid sizes are kept as floats but have to count whole places: 2.5 fails because its
        // floor is 2, and 0 fails for being below 1.
        for (int axis = 0; axis < 2; ++axis) {
            const float size = out.groundSize[axis];
            if (size < 1.0f || size != std::floor(size))
                read.Fail(field + ".groundSize", "must be whole numbers of at least 1 × 1");
        }
    }
    // Tells whether this pile had no problem. ReadPlayerSettings ignores the answer and asks the
    // reader once at its end.
    return !read.Reported(field);
}

// --- Wiring ------------------------------------------------------------------------------------

int PlayerLayer() {
    // A layer of this name that already exists is used again, so a second registration takes no
    // further index.
    if (const int layer = platform::Layers::NameToLayer(kPlayerLayer); layer >= 0) return layer;
    // The first free index from 8 on; the lower ones stay for the engine's own.
    for (int index = 8; index < platform::Layers::kCount; ++index) {
        if (platform::Layers::LayerToName(index).empty() && platform::Layers::Define(index, kPlayerLayer)) {
            return index;
        }
    }
    // With no index to be had, the character goes on layer 0 and is not refused.
    return 0;
}

const platform::Material* PlayerMaterial(Engine& engine, std::string_view part, const glm::vec4& color) {
    platform::Materials& materials = platform::Materials::In(engine.assets());
    const std::string name = "Player/" + std::string(part);
    // One material per name is shared by all that ask for it. The colour counts only the first
    // time; a later call with another colour gets the existing material unchanged.
    if (const platform::Material* existing = materials.Find(name)) return existing;
    return materials.Add(platform::Material{name, color, glm::vec3(0.0f)});
}

// Builds the state machine of the character. Speed moves it between Idle and Run around a
// threshold of 0.1, a trigger starts Swing, and the dead flag holds it in Dead until the flag is
// cleared. RegisterPlayer runs the controller's Check before using it.
std::shared_ptr<const platform::AnimatorController> MakeAnimator(Engine& engine) {
    auto controller = std::make_shared<platform::AnimatorController>(std::string(kPlayerAnimator));
    controller->AddFloat(kSpeedParameter);
    controller->AddTrigger(kSwingTrigger);
    controller->AddBool(kDeadParameter);
    controller->AddState("Idle", 1.0, true);
    controller->AddState("Run", 0.6, true).SpeedFrom(kSpeedParameter);
    controller->AddState("Swing", 0.4).Event(0.5f, kSwingHitEvent);
    controller->AddState("Dead", 1.0);
    controller->AddTransition("", "Dead").WhenTrue(kDeadParameter).Fade(0.2);
    controller->AddTransition("Dead", "Idle").WhenFalse(kDeadParameter);
    // Needs the dead flag off as well, so a trigger set after death cannot start a swing.
    controller->AddTransition("", "Swing").OnTrigger(kSwingTrigger).WhenFalse(kDeadParameter).Fade(0.05);
    // A finished swing goes to Idle even when the character is moving; the speed condition then
    // takes it on to Run.
    controller->AddTransition("Swing", "Idle").AfterExitTime();
    controller->AddTransition("Idle", "Run")
        .When(platform::AnimatorCondition::Above(kSpeedParameter, 0.1f))
        .Fade(0.1);
    controller->AddTransition("Run", "Idle")
        .When(platform::AnimatorCondition::Below(kSpeedParameter, 0.1f))
        .Fade(0.1);
    AddPlayerAttackStates(engine, *controller);
    return controller;
}

GameObject& Part(Engine& engine, GameObject& parent, std::string_view name, const glm::vec3& localPosition) {
    GameObject& part = engine.CreateObject(std::string(name), &parent.transform());
    part.transform().SetLocalPosition(localPosition);
    return part;
}

platform::MeshRenderer& Mesh(GameObject& object, platform::PrimitiveShape shape,
                             const platform::Material* material, const glm::vec3& scale,
                             const glm::vec3& offset = glm::vec3(0.0f)) {
    auto& mesh = object.AddComponent<platform::MeshRenderer>(shape, material);
    mesh.localScale = scale;
    mesh.localOffset = offset;
    return mesh;
}

// Makes one switched-off holder per tool under a common parent and returns that parent, which
// BuildPlayer passes to the harvester. A new tool needs a row in the table of looks.
GameObject& BuildTools(Engine& engine, GameObject& root) {
    GameObject& tools = Part(engine, root, kPlayerTools, {0.35f, 0.9f, 0.35f});
    const platform::Material* handle = PlayerMaterial(engine, "ToolHandle", {0.45f, 0.3f, 0.15f, 1.0f});
    const platform::Material* blade = PlayerMaterial(engine, "ToolBlade", {0.75f, 0.78f, 0.8f, 1.0f});
    struct ToolLook {
        std::string_view name;
        platform::PrimitiveShape head;
        glm::vec3 headScale;
    };
    const ToolLook looks[] = {
        {kAxe, platform::PrimitiveShape::Box, {0.28f, 0.2f, 0.05f}},
        {kPickaxe, platform::PrimitiveShape::Box, {0.45f, 0.07f, 0.07f}},
        {kMetalPickaxe, platform::PrimitiveShape::Box, {0.5f, 0.09f, 0.09f}},
        {kHarpoon, platform::PrimitiveShape::Cone, {0.1f, 0.25f, 0.1f}},
        {kSickle, platform::PrimitiveShape::Cylinder, {0.3f, 0.03f, 0.3f}},
    };
    for (const ToolLook& look : looks) {
        GameObject& tool = Part(engine, tools, look.name, glm::vec3(0.0f));
        // Raised by 0.3, half of its 0.6 length, the handle starts at the holder's origin; the
        // head sits at 0.6, on its upper end.
        Mesh(tool, platform::PrimitiveShape::Cylinder, handle, {0.05f, 0.6f, 0.05f}, {0.0f, 0.3f, 0.0f});
        Mesh(tool, look.head, blade, look.headScale, {0.0f, 0.6f, 0.0f});
        // Shown by the harvester only while it works.
        tool.SetActive(false);
    }
    return tools;
}

// Puts the character together on the template's root. Components are added before those that point
// to them: the stacks and health come before the owner, the bag before the crew, the tools before
// the harvester. The pointers set here lead to parts of this same character or to shared assets.
void BuildPlayer(GameObject& root, const PlayerSettings& settings,
                 const std::shared_ptr<const platform::AnimatorController>& controller, int layer) {
    Engine& engine = root.engine();
    platform::Assets& assets = engine.assets();
    root.SetTag(std::string(kPlayerTag));
    root.SetLayer(layer);

    // The animator sits on the model, which holds body and head; stacks, tools and the physics
    // body belong to the root or hang directly under it.
    GameObject& model = Part(engine, root, kPlayerModel, glm::vec3(0.0f));
    auto& animator = model.AddComponent<platform::Animator>(controller);
    GameObject& body = Part(engine, model, "Body", glm::vec3(0.0f));
    Mesh(body, platform::PrimitiveShape::Capsule, PlayerMaterial(engine, "Body", {0.2f, 0.45f, 0.85f, 1.0f}),
         {0.7f, 1.1f, 0.7f}, {0.0f, 0.55f, 0.0f});
    GameObject& head = Part(engine, model, "Head", {0.0f, 1.35f, 0.0f});
    Mesh(head, platform::PrimitiveShape::Sphere, PlayerMaterial(engine, "Head", {0.96f, 0.78f, 0.62f, 1.0f}),
         glm::vec3(0.5f));
    GameObject& tools = BuildTools(engine, root);

    GameObject& bagObject = Part(engine, root, kPlayerBag, settings.bag.position);
    auto& bag = bagObject.AddComponent<StackController>();
    ConfigurePile(bag, settings.bag);
    GameObject& goldObject = Part(engine, root, kPlayerGoldStack, settings.goldStack.position);
    auto& goldStack = goldObject.AddComponent<StackController>();
    ConfigurePile(goldStack, settings.goldStack);
    // Coins that land are counted at once, so the pulse on landing would never be seen.
    goldStack.shouldScaleTheAddedItem = false;

    auto& rigidbody = root.AddComponent<platform::Rigidbody>();
    rigidbody.SetMass(settings.mass);
    rigidbody.SetLinearDamping(settings.linearDamping);
    auto& collider = root.AddComponent<platform::SphereCollider>();
    collider.SetRadius(settings.bodyRadius);

    auto& health = root.AddComponent<CharacterHealth>(settings.baseHealth);

    auto& crew = root.AddComponent<CrewController>();
    crew.bagStack = &bag;
    crew.attackStartEvent = &assets.Chan<>(kBattleStartedChannel);
    crew.battleEndEvent = &assets.Chan<>(kBattleEndedChannel);
    // Takes the cloud's own closing time, so the bag swap keeps step if that constant changes.
    crew.bagSwapDelay = CloudController::kCloseSeconds;

    auto& owner = root.AddComponent<OwnerController>();
    owner.gold = &assets.Var<int>(kGoldAmountVariable, 0);
    owner.goldStack = &goldStack;
    owner.firstTimeClickEvent = &assets.Chan<>(kFirstTimeClickChannel);
    owner.animator = &animator;
    owner.crewController = &crew;
    owner.battleEndEvent = &assets.Chan<>(kBattleEndedChannel);
    owner.rebornEvent = &assets.Chan<>(kRebornChannel);
    owner.deadEvent = &assets.Chan<>(kDeadChannel);
    // These refer to the health component on the same root, which is why it had to be added first.
    owner.baseHealth = platform::ValueRef<int>(health.baseHealth);
    owner.health = platform::ValueRef<int>(health.health);
    owner.reviveDelay = settings.reviveDelay;
    // Heard before the coin is counted and taken away again.
    RaiseItemTransfers(bag);
    RaiseItemTransfers(goldStack);
    // The same object owns the stack and the controller, so the binding cannot outlive either.
    goldStack.onAddItem.Add([&owner](StackItem* coin) { owner.OnGoldAdded(coin); });

    auto& movement = root.AddComponent<PlayerMovementController>();
    // Taken from the shared variables and not from the settings, whose speeds serve to fill those
    // variables in RegisterPlayer.
    movement.movementSpeed = platform::ValueRef<float>(assets.Var<float>(kMovementSpeedVariable));
    movement.rotateSpeed = platform::ValueRef<float>(assets.Var<float>(kRotateSpeedVariable));

    // Harvests whatever it stands by, switching the tool holders above by their names.
    AddHarvester(root, &crew, &tools.transform());
    // Dereferenced without a test: the handler has to be on the root by now, so this call must
    // stay after AddHarvester.
    RaisePlayerHarvests(*root.GetComponent<ResourceSource::SourceCollectHandler>());
    AddPlayerUpgrades(root, bag);
    AddPlayerCombatParts(root, model);
}

// Makes a rig that follows the crew controller, with the camera view as its child. It returns the
// view and not the rig, and BuildPlayerInGame passes that on to the player's feedback.
GameObject& BuildCameraRig(Engine& engine, const PlayerSettings& settings, const glm::vec3& start,
                           CrewController& target) {
    GameObject& rig = engine.CreateObject(std::string(kCameraRig));
    // With the reset on, the rig starts at height 0: a start of (3, 2, 5) puts it at (3, 0, 5).
    rig.transform().SetPosition(glm::vec3(start.x, settings.cameraIsSetYReset ? 0.0f : start.y, start.z));
    auto& follow = rig.AddComponent<CustomCameraFollow>();
    follow.Speed = settings.cameraFollowSpeed;
    follow.isSetYReset = settings.cameraIsSetYReset;
    follow.SetTarget(&target);

    // Above and behind, looking down at the rig's origin.
    GameObject& view = Part(engine, rig, kFollowCamera, settings.cameraOffset);
    // The negated offset points from the view back to the rig: an offset of (0, 10, -8) looks
    // along (0, -10, 8). A zero offset would give no direction, so ReadPlayerSettings refuses it.
    view.transform().SetRotation(platform::LookRotation(-settings.cameraOffset));
    auto& camera = view.AddComponent<platform::VirtualCamera>();
    camera.fieldOfView = settings.cameraFieldOfView;
    camera.blendTime = settings.cameraBlendTime;

    platform::Cameras& cameras = engine.System<platform::Cameras>();
    // A main camera that is already there is kept, so a second build does not add another.
    if (cameras.mainCameraObject() == nullptr) {
        cameras.SetMainCameraObject(&engine.CreateObject(std::string(kMainCamera)));
    }
    return view;
}

void BuildGoldCounter(Engine& engine) {
    platform::Variable<int>& gold = engine.assets().Var<int>(kGoldAmountVariable, 0);
    GameObject& counter = engine.CreateObject(std::string(kGoldCounter));
    counter.AddComponent<platform::Canvas>().sortOrder = 10;

    // Takes 60 to 170 units from the top; inside its 320 width the icon spans 16 to 96 and the
    // amount 100 to 300.
    GameObject& panel = engine.CreateObject("GoldPanel", &counter.transform());
    auto& rect = platform::UiRect::Of(panel);
    rect.anchor = {0.5f, 0.0f};
    rect.pivot = {0.5f, 0.0f};
    rect.anchoredPosition = {0.0f, 60.0f};
    rect.size = {320.0f, 110.0f};
    auto& background = panel.AddComponent<platform::Image>();
    background.color = {0.0f, 0.0f, 0.0f, 0.35f};

    GameObject& icon = engine.CreateObject("GoldIcon", &panel.transform());
    auto& iconRect = platform::UiRect::Of(icon);
    iconRect.anchor = {0.0f, 0.5f};
    iconRect.pivot = {0.0f, 0.5f};
    iconRect.anchoredPosition = {16.0f, 0.0f};
    iconRect.size = {80.0f, 80.0f};
    auto& coin = icon.AddComponent<platform::Image>();
    coin.sprite = "Icons/Gold";
    coin.color = {1.0f, 0.84f, 0.05f, 1.0f};

    GameObject& label = engine.CreateObject("GoldText", &panel.transform());
    auto& labelRect = platform::UiRect::Of(label);
    labelRect.anchor = {1.0f, 0.5f};
    labelRect.pivot = {1.0f, 0.5f};
    labelRect.anchoredPosition = {-20.0f, 0.0f};
    labelRect.size = {200.0f, 90.0f};
    auto& text = label.AddComponent<platform::Text>();
    text.fontSize = 64.0f;
    text.alignment = platform::TextAlign::Right;

    // Added to the panel that also holds the subscription below, since the handler refers to this
    // view.
    auto& view = panel.AddComponent<GoldView>();
    view.goldValues = &gold;
    view.text = &text;
    // Refreshed, with its pulse, on every change of the amount.
    panel.AddComponent<ChannelBindings>().subscriptions.push_back(
        gold.Changed.Subscribe([&view](const int&) { view.UpdateView(); }));
}

void BuildIntroScreen(Engine& engine, const PlayerSettings& settings) {
    GameObject& screen = engine.CreateObject(std::string(kIntroScreen));
    // Above the gold counter, which has order 10.
    screen.AddComponent<platform::Canvas>().sortOrder = 20;
    auto& group = screen.AddComponent<platform::FadeGroup>();
    // The first touch must reach the joystick underneath.
    group.blocksInput = false;
    group.interactable = false;

    GameObject& hint = engine.CreateObject("Hint", &screen.transform());
    auto& rect = platform::UiRect::Of(hint);
    rect.anchor = {0.5f, 1.0f};
    rect.pivot = {0.5f, 1.0f};
    rect.anchoredPosition = {0.0f, -360.0f};
    rect.size = {800.0f, 120.0f};
    auto& text = hint.AddComponent<platform::Text>();
    text.text = "Drag to move";
    text.fontSize = 72.0f;
    text.alignment = platform::TextAlign::Center;

    auto& intro = screen.AddComponent<DragToMoveScreen>();
    intro.fadeDuration = settings.introFadeDuration;
    intro.canvasGroup = &group;
    auto& bindings = screen.AddComponent<ChannelBindings>();
    bindings.subscriptions.push_back(
        engine.assets().Chan<>(kFirstTimeClickChannel).Subscribe([&intro] { intro.DisableScreen(); }));

    // A hint about the first steps has no place in a fight, nor over the death view: hidden
    // there until the player character stands at home again.
    auto& canvas = *screen.GetComponent<platform::Canvas>();
    platform::Variable<bool>& battleMode = engine.assets().Var<bool>(kBattleModeVariable, false);
    // Shared by the handlers, which outlive this function: the death and rebirth handlers write
    // the flag and every copy of refresh reads it. A bool captured by value would give each
    // handler its own.
    auto dead = std::make_shared<bool>(false);
    // Both conditions have to hold: after a death in battle the hint stays hidden when the battle
    // ends, until the rebirth clears the flag.
    auto refresh = [&canvas, &battleMode, dead] { canvas.SetEnabled(!battleMode.value() && !*dead); };
    bindings.subscriptions.push_back(battleMode.Changed.Subscribe([refresh](const bool&) { refresh(); }));
    bindings.subscriptions.push_back(engine.assets().Chan<>(kDeadChannel).Subscribe([refresh, dead] {
        *dead = true;
        refresh();
    }));
    bindings.subscriptions.push_back(engine.assets().Chan<>(kRebornChannel).Subscribe([refresh, dead] {
        *dead = false;
        refresh();
    }));
    // Called once by hand, as a battle mode that is already on sends no change.
    refresh();
}

}  // namespace

bool ReadPlayerSettings(const Json& json, std::string_view file, PlayerSettings& settings,
                        ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    // Filled step by step and copied to the caller only at the end, so a failed read leaves the
    // caller's settings as they were.
    PlayerSettings result;
    if (!read.Exactly(json, "",
                      {"movementSpeed", "rotateSpeed", "body", "baseHealth", "reviveDelay", "bag",
                       "goldStack", "camera", "introFadeDuration"}) &&
        !json.is_object()) {
        return false;
    }
    read.All({read.AtLeast(json, "", "movementSpeed", 0.0f, result.movementSpeed),
              read.AtLeast(json, "", "rotateSpeed", 0.0f, result.rotateSpeed),
              read.WholeAtLeast(json, "", "baseHealth", 1, result.baseHealth),
              read.NotNegative(json, "", "reviveDelay", result.reviveDelay) &&
                  read.NotLongerThanAWait("", "reviveDelay", result.reviveDelay)});

    if (const Json* body = read.Member(json, "", "body");
        body != nullptr &&
        (read.Exactly(*body, "body", {"mass", "linearDamping", "radius"}) || body->is_object())) {
        read.All({read.Above(*body, "body", "mass", 0.0f, result.mass),
                  read.AtLeast(*body, "body", "linearDamping", 0.0f, result.linearDamping),
                  read.Above(*body, "body", "radius", 0.0f, result.bodyRadius)});
    }

    if (const Json* bag = read.Member(json, "", "bag")) ReadPile(read, *bag, "bag", result.bag);
    if (const Json* gold = read.Member(json, "", "goldStack"))
        ReadPile(read, *gold, "goldStack", result.goldStack);

    if (const Json* camera = read.Member(json, "", "camera");
        camera != nullptr &&
        (read.Exactly(*camera, "camera",
                      {"offset", "followSpeed", "isSetYReset", "fieldOfView", "blendTime"}) ||
         camera->is_object())) {
        // Compares the squared length, so 1e-6 stands for a length of 0.001; the test is made only
        // when the vector could be read.
        if (read.Vec(*camera, "camera", "offset", result.cameraOffset) &&
            glm::dot(result.cameraOffset, result.cameraOffset) < 1e-6f) {
            read.Fail("camera.offset", "must not be zero: the view needs a direction to look along");
        }
        read.Above(*camera, "camera", "followSpeed", 0.0f, result.cameraFollowSpeed);
        read.Bool(*camera, "camera", "isSetYReset", result.cameraIsSetYReset);
        if (read.Above(*camera, "camera", "fieldOfView", 0.0f, result.cameraFieldOfView) &&
            result.cameraFieldOfView >= 180.0f) {
            read.Fail("camera.fieldOfView", "must be below 180 degrees");
        }
        read.NotNegative(*camera, "camera", "blendTime", result.cameraBlendTime) &&
            read.NotLongerThanAWait("camera", "blendTime", result.cameraBlendTime);
    }

    read.NotNegative(json, "", "introFadeDuration", result.introFadeDuration) &&
        read.NotLongerThanAWait("", "introFadeDuration", result.introFadeDuration);
    if (!read.Ok()) return false;
    settings = result;
    return true;
}

bool RegisterPlayer(Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kPlayerFile, error);
    if (!json) return false;
    return RegisterPlayer(engine, *json, kPlayerFile, error);
}

bool RegisterPlayer(Engine& engine, const Json& content, std::string_view file, ContentError& error) {
    PlayerSettings settings;
    if (!ReadPlayerSettings(content, file, settings, error)) return false;
    auto controller = MakeAnimator(engine);
    // Checked before the layer, the stored settings, the speeds and the template are touched, so a
    // faulty animator leaves those as they were.
    if (const std::string problem = controller->Check(); !problem.empty()) {
        error = {std::string(file), "animator", problem};
        return false;
    }
    const int layer = PlayerLayer();

    platform::Assets& assets = engine.assets();
    assets.Object<PlayerSettings>(kPlayerSettingsAsset) = settings;
    assets.Var<float>(kMovementSpeedVariable).SetValue(settings.movementSpeed);
    assets.Var<float>(kRotateSpeedVariable).SetValue(settings.rotateSpeed);
    // The builder holds its own copy of the settings and the layer, and a share in the controller,
    // because it runs after this function has returned. Characters made from it share one
    // controller.
    engine.templates().Register(
        std::string(kPlayerTemplate),
        [settings, controller, layer](GameObject& root) { BuildPlayer(root, settings, controller, layer); });
    return true;
}

// Returns null, with nothing created, when the settings or the template cannot be found, as before
// RegisterPlayer has run. The start is used for the spawn point, the character and the camera rig.
GameObject* BuildPlayerInGame(Engine& engine, const glm::vec3& start) {
    const PlayerSettings* settings = engine.assets().Find<PlayerSettings>(kPlayerSettingsAsset);
    const platform::Template* playerTemplate = engine.templates().Load(kPlayerTemplate);
    if (settings == nullptr || playerTemplate == nullptr) return nullptr;

    // One build, so everything is wired before any of it wakes up, inside a scene or not.
    engine.BeginBuild();
    GameObject& spawn = engine.CreateObject(std::string(kPlayerSpawnPoint));
    spawn.transform().SetPosition(start);
    GameObject* player = engine.Instantiate(*playerTemplate, start, spawn.transform().rotation());
    // The template cannot know the spawn point, so it is bound here.
    if (auto* owner = player->GetComponent<OwnerController>()) owner->spawnPosition = &spawn.transform();
    // The rig needs a crew controller to follow, so without one there is neither camera rig nor
    // feedback.
    if (auto* crew = player->GetComponent<CrewController>()) {
        AddPlayerFeedback(engine, *player, BuildCameraRig(engine, *settings, start, *crew));
    }
    BuildGoldCounter(engine);
    BuildIntroScreen(engine, *settings);
    engine.EndBuild();
    return player;
}

}  // namespace content
