/*
 * Turns the crew file into a template that assembles a complete farming bot. RegisterCrew checks
 * the values, makes one animator controller, and stores both in a template callback that runs
 * BuildBot for a new root object. BuildBot works from the inside out: looks, bag, body, agent and
 * health come first, then the components that hold pointers to them, and last the
 * BotCrewController that ties them together. Animation events close the loop, since the swing clip
 * calls back into the harpoon component to show the catch and to splash.
 */
#include "content/CrewTemplates.h"

#include <memory>
#include <string>

#include "battle/CloudController.h"
#include "characters/BotCrewController.h"
#include "characters/CharacterHealth.h"
#include "characters/CrewController.h"
#include "characters/CrewMeshController.h"
#include "characters/HarpoonAnimationController.h"
#include "content/AssetReader.h"
#include "content/PileSetup.h"
#include "content/PlayerTemplate.h"
#include "content/ResourceTemplates.h"
#include "content/UpgradePanel.h"
#include "economy/SourceCollectHandler.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/NavAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "stack/StackController.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Json;

// Shared by the collider and the agent, so the space the bot keeps on its path matches the body
// that trigger zones feel.
constexpr float kBodyRadius = 0.4f;
// Near the hands, where the harvester's tools hang.
constexpr glm::vec3 kToolMount{0.35f, 0.9f, 0.35f};

// Materials are shared by name: the second bot asking for "Hat" gets the existing "BotCrew/Hat".
// The colour and emission count only on the first request, so a different look needs a different
// part name.
const platform::Material* CrewMaterial(Engine& engine, std::string_view part, const glm::vec4& color,
                                       const glm::vec3& emission = glm::vec3(0.0f)) {
    platform::Materials& materials = platform::Materials::In(engine.assets());
    const std::string name = "BotCrew/" + std::string(part);
    if (const platform::Material* existing = materials.Find(name)) return existing;
    return materials.Add(platform::Material{name, color, emission});
}

// The swing's event times are fractions of the clip, not seconds: with a length of 0.4, the catch
// shows at 0.3 * 0.4 = 0.12 and the splash comes at 0.9 * 0.4 = 0.36. The event names must match
// the ones BuildBot binds on the animator.
std::shared_ptr<const platform::AnimatorController> MakeAnimator() {
    auto controller = std::make_shared<platform::AnimatorController>(std::string(kBotCrewAnimator));
    controller->AddFloat(kSpeedParameter);
    controller->AddTrigger(kSwingTrigger);
    controller->AddState("Idle", 1.0, true);
    controller->AddState("Run", 0.6, true);
    // The harpoon's catch shows at the throw and goes with the splash at its end.
    controller->AddState("Swing", 0.4).Event(0.3f, "SetWoodActive").Event(0.9f, "PlayParticle");
    controller->AddTransition("", "Swing").OnTrigger(kSwingTrigger).Fade(0.05);
    // A swing ends in Idle even if the bot is moving; the speed condition below then takes it on
    // to Run.
    controller->AddTransition("Swing", "Idle").AfterExitTime();
    // Keep this threshold and the one for the way back in step. If Run began above 0.3 while Idle
    // still began below 0.5, a speed of 0.4 would meet both conditions and the bot would flip
    // between the two states.
    controller->AddTransition("Idle", "Run")
        .When(platform::AnimatorCondition::Above(kSpeedParameter, 0.5f))
        .Fade(0.1);
    controller->AddTransition("Run", "Idle")
        .When(platform::AnimatorCondition::Below(kSpeedParameter, 0.5f))
        .Fade(0.1);
    return controller;
}

// The position is relative to the parent, so moving a parent part carries its children along.
GameObject& Part(Engine& engine, GameObject& parent, std::string_view name, const glm::vec3& localPosition) {
    GameObject& part = engine.CreateObject(std::string(name), &parent.transform());
    part.transform().SetLocalPosition(localPosition);
    return part;
}

// Adds a further renderer at each call instead of replacing one, which lets a single object be
// made of several shapes, as the hat is. Scale and offset belong to the mesh alone and leave the
// object's transform, and so its children, unchanged.
void Mesh(GameObject& object, platform::PrimitiveShape shape, const platform::Material* material,
          const glm::vec3& scale, const glm::vec3& offset = glm::vec3(0.0f)) {
    auto& mesh = object.AddComponent<platform::MeshRenderer>(shape, material);
    mesh.localScale = scale;
    mesh.localOffset = offset;
}

// Orange overalls and a wide straw hat: told apart from the blue player at a glance, even from
// the camera's height.
GameObject& BuildLooks(Engine& engine, GameObject& root) {
    GameObject& model = Part(engine, root, kBotCrewModel, glm::vec3(0.0f));
    GameObject& body = Part(engine, model, "Body", glm::vec3(0.0f));
    Mesh(body, platform::PrimitiveShape::Capsule, CrewMaterial(engine, "Body", {0.95f, 0.5f, 0.1f, 1.0f}),
         {0.66f, 1.05f, 0.66f}, {0.0f, 0.52f, 0.0f});
    GameObject& vest = Part(engine, model, "Vest", {0.0f, 0.75f, 0.0f});
    Mesh(vest, platform::PrimitiveShape::Cylinder, CrewMaterial(engine, "Vest", {0.98f, 0.9f, 0.2f, 1.0f}),
         {0.72f, 0.22f, 0.72f});
    GameObject& head = Part(engine, model, "Head", {0.0f, 1.3f, 0.0f});
    Mesh(head, platform::PrimitiveShape::Sphere, CrewMaterial(engine, "Head", {0.8f, 0.6f, 0.45f, 1.0f}),
         glm::vec3(0.48f));
    GameObject& hat = Part(engine, model, "Hat", {0.0f, 1.52f, 0.0f});
    const platform::Material* straw = CrewMaterial(engine, "Hat", {0.93f, 0.8f, 0.45f, 1.0f});
    // Brim, crown and band share one object. The crown is raised by 0.11, half its height of 0.22,
    // to stand on the brim, and the band is 0.47 wide against the crown's 0.45 so that it shows
    // around it.
    Mesh(hat, platform::PrimitiveShape::Cylinder, straw, {0.95f, 0.05f, 0.95f});
    Mesh(hat, platform::PrimitiveShape::Cylinder, straw, {0.45f, 0.22f, 0.45f}, {0.0f, 0.11f, 0.0f});
    Mesh(hat, platform::PrimitiveShape::Cylinder, CrewMaterial(engine, "HatBand", {0.75f, 0.15f, 0.1f, 1.0f}),
         {0.47f, 0.06f, 0.47f}, {0.0f, 0.05f, 0.0f});
    return model;
}

// Runs once for each bot made from the template. Components are wired by plain pointers, so a part
// has to be added before the lines that take its address.
void BuildBot(GameObject& root, const CrewSettings& settings,
              const std::shared_ptr<const platform::AnimatorController>& controller) {
    Engine& engine = root.engine();
    platform::Assets& assets = engine.assets();
    root.SetTag(std::string(kPlayerTag));
    // A negative number means the layer name is not known, and the root then keeps the layer it
    // has. That is one reason the player must be registered first.
    if (const int layer = platform::Layers::NameToLayer(kPlayerLayer); layer >= 0) root.SetLayer(layer);

    GameObject& model = BuildLooks(engine, root);
    auto& animator = model.AddComponent<platform::Animator>(controller);

    GameObject& bagObject = Part(engine, root, kBotCrewBag, settings.bagPosition);
    auto& bag = bagObject.AddComponent<StackController>();
    // Fields not set here keep the defaults of PileLayout.
    PileLayout pile;
    pile.itemLimit = settings.bagCapacity;
    pile.moveDuration = settings.bagMoveDuration;
    pile.arcHeight = settings.bagArcHeight;
    pile.space = settings.bagSpace;
    pile.groundSize = {1.0f, 1.0f};
    ConfigurePile(bag, pile);
    // Bought steps of the crew bag upgrade grow every bot's bag from the designer's capacity.
    AddBagCapacityUpgrade(bag, kCrewBagUpgrade);

    // Moved by its agent; the body only tells trigger zones (stores, nodes) that it is there.
    auto& rigidbody = root.AddComponent<platform::Rigidbody>();
    rigidbody.isKinematic = true;
    root.AddComponent<platform::SphereCollider>().SetRadius(kBodyRadius);

    auto& agent = root.AddComponent<platform::NavAgent>();
    agent.speed = settings.agentSpeed;
    agent.acceleration = settings.agentAcceleration;
    agent.stoppingDistance = settings.stoppingDistance;
    agent.radius = kBodyRadius;

    auto& health = root.AddComponent<CharacterHealth>(settings.baseHealth);

    auto& crew = root.AddComponent<CrewController>();
    crew.bagStack = &bag;
    // Channels are looked up by name in the engine's assets, so all bots, and the mesh controller
    // below, listen to the same battle signals.
    crew.attackStartEvent = &assets.Chan<>(kBattleStartedChannel);
    crew.battleEndEvent = &assets.Chan<>(kBattleEndedChannel);
    // Taken from the cloud's own constant, so a change to its closing time moves the bag swap with
    // it.
    crew.bagSwapDelay = CloudController::kCloseSeconds;

    GameObject& tools = Part(engine, root, kPlayerTools, kToolMount);
    AddHarvester(root, &crew, &tools.transform());
    // AddHarvester puts this handler on the root, so the lookup works only after that call. The
    // pointer is kept for the bot controller at the end.
    auto* harvester = root.GetComponent<ResourceSource::SourceCollectHandler>();
    // Its loop starts at the bot's first node.
    harvester->SetEnabled(false);

    auto& meshes = root.AddComponent<CrewMeshController>();
    meshes.battleStartEvent = &assets.Chan<>(kBattleStartedChannel);
    meshes.hitMaterial = CrewMaterial(engine, "Hit", {1.0f, 0.25f, 0.2f, 1.0f}, {0.6f, 0.1f, 0.1f});
    meshes.mesh = &model;
    // Tied to this bot's own CharacterHealth, which is why that component is added earlier.
    meshes.health = platform::ValueRef<int>(health.health);

    auto& harpoon = root.AddComponent<HarpoonAnimationController>();
    // The catch and splash hang from the harpoon holder, so they move with the tool. Without such
    // a holder the block is skipped and both harpoon fields keep their defaults.
    if (platform::Transform* holder = tools.transform().Find(kHarpoon)) {
        GameObject& fish = Part(engine, holder->gameObject(), "Catch", {0.0f, 0.75f, 0.0f});
        Mesh(fish, platform::PrimitiveShape::Sphere, CrewMaterial(engine, "Catch", {0.55f, 0.7f, 0.8f, 1.0f}),
             {0.12f, 0.12f, 0.3f});
        // Hidden from the start; the swing's first event brings it out.
        fish.SetActive(false);
        harpoon.woodPlaceholder = &fish;
        GameObject& splash = Part(engine, holder->gameObject(), "Splash", {0.0f, 0.7f, 0.0f});
        auto& particle = splash.AddComponent<platform::ParticleEffect>();
        // Otherwise the splash would burst as soon as the bot appears rather than at the end of a
        // throw.
        particle.playOnEnable = false;
        particle.burstCount = 6;
        particle.speed = 2.0f;
        particle.lifetime = 0.4f;
        particle.size = 0.1f;
        particle.spreadAngle = 50.0f;
        particle.gravity = 6.0f;
        particle.color = {0.7f, 0.85f, 1.0f, 1.0f};
        harpoon.smokeParticle = &particle;
    }
    // The captures refer to the harpoon component itself, not to a local of BuildBot, so they stay
    // valid after this function returns for as long as the component exists. A renamed event must
    // be changed here and in MakeAnimator together.
    animator.Bind("SetWoodActive", [&harpoon] { harpoon.SetWoodActive(); });
    // One event does both jobs, so the catch disappears at the moment the splash covers it.
    animator.Bind("PlayParticle", [&harpoon] {
        harpoon.SetWoodInactive();
        harpoon.PlayParticle();
    });

    // Added last because it takes pointers to the crew, harvester, agent, animator and bag made
    // above.
    auto& bot = root.AddComponent<BotCrewController>();
    bot.crew = &crew;
    bot.sourceCollectHandler = harvester;
    bot.agent = &agent;
    bot.animator = &animator;
    bot.bagStack = &bag;
    bot.farmingInterval = settings.farmingInterval;
    bot.waitBeforeBagCheck = settings.waitBeforeBagCheck;
}

}  // namespace

bool ReadCrewSettings(const Json& json, std::string_view file, CrewSettings& settings, ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    // Starts from the defaults of CrewSettings and is copied to the caller only once all checks
    // have passed.
    CrewSettings result;
    if (!read.Exactly(json, "", {"agent", "bag", "farmingInterval", "waitBeforeBagCheck", "baseHealth"}) &&
        !json.is_object()) {
        return false;
    }
    // A section with wrong keys still has its values checked as long as it is an object. One that
    // is absent or of another type is skipped, and reading goes on with the next section.
    if (const Json* agent = read.Member(json, "", "agent");
        agent != nullptr && (read.Exactly(*agent, "agent", {"speed", "acceleration", "stoppingDistance"}) ||
                             agent->is_object())) {
        read.All({read.Above(*agent, "agent", "speed", 0.0f, result.agentSpeed),
                  read.Above(*agent, "agent", "acceleration", 0.0f, result.agentAcceleration),
                  read.NotNegative(*agent, "agent", "stoppingDistance", result.stoppingDistance)});
    }
    if (const Json* bag = read.Member(json, "", "bag");
        bag != nullptr &&
        (read.Exactly(*bag, "bag", {"position", "capacity", "moveDuration", "arcHeight", "space"}) ||
         bag->is_object())) {
        // The list runs all its checks, but the && inside an entry stops early: a moveDuration of
        // -1 fails NotNegative and is not tested against the longest wait as well, so one bad
        // value is not reported twice.
        read.All({read.Vec(*bag, "bag", "position", result.bagPosition),
                  read.WholeAtLeast(*bag, "bag", "capacity", 1, result.bagCapacity),
                  read.NotNegative(*bag, "bag", "moveDuration", result.bagMoveDuration) &&
                      read.NotLongerThanAWait("bag", "moveDuration", result.bagMoveDuration),
                  read.Number(*bag, "bag", "arcHeight", result.bagArcHeight),
                  read.Vec(*bag, "bag", "space", result.bagSpace)});
    }
    // The top-level values are checked even when a section above has failed, so the designer sees
    // their problems in the same run.
    read.All({read.NotNegative(json, "", "farmingInterval", result.farmingInterval) &&
                  read.NotLongerThanAWait("", "farmingInterval", result.farmingInterval),
              read.NotNegative(json, "", "waitBeforeBagCheck", result.waitBeforeBagCheck) &&
                  read.NotLongerThanAWait("", "waitBeforeBagCheck", result.waitBeforeBagCheck),
              read.WholeAtLeast(json, "", "baseHealth", 1, result.baseHealth)});
    if (!read.Ok()) return false;
    settings = result;
    return true;
}

bool RegisterCrew(Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kCrewFile, error);
    if (!json) return false;
    return RegisterCrew(engine, *json, kCrewFile, error);
}

// Takes content that is already parsed; `file` serves only to name the source in error messages.
// Settings and animator are both checked before the first write to the engine.
bool RegisterCrew(Engine& engine, const Json& content, std::string_view file, ContentError& error) {
    CrewSettings settings;
    if (!ReadCrewSettings(content, file, settings, error)) return false;
    auto controller = MakeAnimator();
    // Check answers with a description of the problem, and an empty text means the states and
    // transitions fit together. A failure is reported under the crew file although the controller
    // is built in code.
    if (const std::string problem = controller->Check(); !problem.empty()) {
        error = {std::string(file), "animator", problem};
        return false;
    }
    platform::Assets& assets = engine.assets();
    assets.Object<CrewSettings>(kCrewSettingsAsset) = settings;
    // Captured by value because the callback outlives this function. The bots share one
    // controller, while the settings are a copy of their own: changing the stored CrewSettings
    // asset later does not alter bots built from this template.
    engine.templates().Register(std::string(kBotCrewTemplate), [settings, controller](GameObject& root) {
        BuildBot(root, settings, controller);
    });
    return true;
}

}  // namespace content
