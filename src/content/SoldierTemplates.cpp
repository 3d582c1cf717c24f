/*
 * Makes the warrior and archer templates and sets up the army's side of a scene. A soldier made
 * from a template gets a model with an animator, then movement, health, control and formation
 * parts on its root, and finally its combat parts. The scene builder creates the army controller
 * with its stand positions, and a battle manager with one formation slot for each of them.
 * Soldiers, army and battle meet through named channels and variables in the engine's assets, so
 * each side has to use the same names.
 */
#include "content/SoldierTemplates.h"

#include <string>

#include "battle/ArmyController.h"
#include "battle/BattleManager.h"
#include "battle/SoldierController.h"
#include "battle/SoldierFormation.h"
#include "characters/CharacterHealth.h"
#include "characters/OwnerController.h"
#include "content/CombatParts.h"
#include "content/PlayerTemplate.h"
#include "content/TemplateParts.h"
#include "content/UpgradePanel.h"
#include "core/ArmyDataHandler.h"
#include "core/GameManager.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/Engine.h"
#include "platform/NavAgent.h"
#include "platform/Transform.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::PrimitiveShape;

// A soldier walks a little faster than the crew and keeps out of its comrades' way.
constexpr float kAgentSpeed = 3.5f;
// At this rate a soldier reaches its full speed of 3.5 in about 0.3 seconds.
constexpr float kAgentAcceleration = 12.0f;
constexpr float kStoppingDistance = 0.1f;
// Slightly more than half the warrior's armour, which is 0.76 wide, and one value for both kinds;
// the warrior's shoulder pieces and shield still reach beyond it.
constexpr float kBodyRadius = 0.4f;
constexpr int kSoldierHealth = 100;

// Describes two states joined by one speed threshold: a value of 0.6 leads from Idle to Run, and
// 0.4 leads back. The state names in the transitions must match those added above them.
std::shared_ptr<const platform::AnimatorController> MakeAnimator() {
    auto controller = std::make_shared<platform::AnimatorController>(std::string(kSoldierAnimator));
    controller->AddFloat(kSpeedParameter);
    controller->AddState("Idle", 1.0, true);
    controller->AddState("Run", 0.6, true);
    controller->AddTransition("Idle", "Run")
        .When(platform::AnimatorCondition::Above(kSpeedParameter, 0.5f))
        .Fade(0.1);
    controller->AddTransition("Run", "Idle")
        .When(platform::AnimatorCondition::Below(kSpeedParameter, 0.5f))
        .Fade(0.1);
    return controller;
}

// Adds one more renderer at each call, so a single object can carry several shapes, as the armour
// does. Scale and offset belong to the mesh and not to the object's transform, so one shape does
// not stretch the others. The reference returned lets a caller turn just that mesh.
platform::MeshRenderer& Mesh(GameObject& object, PrimitiveShape shape, const platform::Material* material,
                             const glm::vec3& scale, const glm::vec3& offset = glm::vec3(0.0f)) {
    auto& mesh = object.AddComponent<platform::MeshRenderer>(shape, material);
    mesh.localScale = scale;
    mesh.localOffset = offset;
    return mesh;
}

glm::quat Tilt(float xDegrees, float zDegrees) {
    return platform::EulerDegrees({xDegrees, 0.0f, zDegrees});
}

// Steel-grey armour over a dark red tunic, a helmet with a red crest, a sword and a round shield:
// nothing like the blue player or the orange crew.
void WarriorLooks(Engine& engine, GameObject& model) {
    GameObject& body = Child(model, "Body", glm::vec3(0.0f));
    Mesh(body, PrimitiveShape::Capsule, Paint(engine, "Warrior/Tunic", {0.5f, 0.12f, 0.12f, 1.0f}),
         {0.68f, 1.05f, 0.68f}, {0.0f, 0.52f, 0.0f});
    const platform::Material* steel =
        Paint(engine, "Warrior/Steel", {0.62f, 0.65f, 0.7f, 1.0f}, {0.05f, 0.05f, 0.06f});
    // The two spheres mirror each other at x = 0.36 and -0.36 as shoulder pieces; a change to one
    // offset needs the same on the other side.
    GameObject& armour = Child(model, "Armour", {0.0f, 0.7f, 0.0f});
    Mesh(armour, PrimitiveShape::Cylinder, steel, {0.76f, 0.5f, 0.76f});
    Mesh(armour, PrimitiveShape::Sphere, steel, {0.32f, 0.22f, 0.32f}, {0.36f, 0.28f, 0.0f});
    Mesh(armour, PrimitiveShape::Sphere, steel, {0.32f, 0.22f, 0.32f}, {-0.36f, 0.28f, 0.0f});
    GameObject& head = Child(model, "Head", {0.0f, 1.32f, 0.0f});
    Mesh(head, PrimitiveShape::Sphere, Paint(engine, "Soldier/Skin", {0.86f, 0.68f, 0.52f, 1.0f}),
         glm::vec3(0.46f));
    GameObject& helmet = Child(model, "Helmet", {0.0f, 1.42f, 0.0f});
    Mesh(helmet, PrimitiveShape::Sphere, steel, {0.52f, 0.36f, 0.52f});
    Mesh(helmet, PrimitiveShape::Box, Paint(engine, "Warrior/Crest", {0.85f, 0.1f, 0.1f, 1.0f}),
         {0.08f, 0.16f, 0.42f}, {0.0f, 0.2f, -0.02f});
    GameObject& shield = Child(model, "Shield", {-0.42f, 0.72f, 0.1f});
    shield.transform().SetLocalRotation(platform::EulerDegrees({0.0f, 0.0f, 90.0f}));
    Mesh(shield, PrimitiveShape::Cylinder, Paint(engine, "Warrior/Shield", {0.55f, 0.36f, 0.18f, 1.0f}),
         {0.62f, 0.06f, 0.62f});
    Mesh(shield, PrimitiveShape::Cylinder, steel, {0.2f, 0.08f, 0.2f});

    // Sword and bow share one object name, so a soldier's weapon can be found without knowing its
    // kind. Child takes a C string, hence the temporary std::string: a string_view does not
    // promise a closing null character.
    GameObject& sword = Child(model, std::string(kSoldierWeapon).c_str(), {0.42f, 0.72f, 0.25f});
    // Held up and a little forward, so the blade shows above the shoulder from the camera.
    sword.transform().SetLocalRotation(Tilt(25.0f, -10.0f));
    // Blade and hilt are offset along the sword's own axis, so the tilt set on the object swings
    // both together about the hand.
    Mesh(sword, PrimitiveShape::Box,
         Paint(engine, "Warrior/Blade", {0.88f, 0.9f, 0.94f, 1.0f}, {0.1f, 0.1f, 0.12f}),
         {0.12f, 0.85f, 0.05f}, {0.0f, 0.52f, 0.0f});
    Mesh(sword, PrimitiveShape::Box, Paint(engine, "Warrior/Hilt", {0.75f, 0.6f, 0.2f, 1.0f}),
         {0.3f, 0.07f, 0.08f}, {0.0f, 0.1f, 0.0f});
}

// A green hood and cape over a brown jerkin, a tall bow in the hand and a quiver on the back.
void ArcherLooks(Engine& engine, GameObject& model) {
    GameObject& body = Child(model, "Body", glm::vec3(0.0f));
    Mesh(body, PrimitiveShape::Capsule, Paint(engine, "Archer/Jerkin", {0.45f, 0.3f, 0.16f, 1.0f}),
         {0.62f, 1.02f, 0.62f}, {0.0f, 0.51f, 0.0f});
    const platform::Material* green = Paint(engine, "Archer/Hood", {0.16f, 0.55f, 0.2f, 1.0f});
    GameObject& cape = Child(model, "Cape", {0.0f, 0.62f, -0.14f});
    Mesh(cape, PrimitiveShape::Cone, green, {0.8f, 0.95f, 0.66f});
    GameObject& head = Child(model, "Head", {0.0f, 1.3f, 0.0f});
    Mesh(head, PrimitiveShape::Sphere, Paint(engine, "Soldier/Skin", {0.86f, 0.68f, 0.52f, 1.0f}),
         glm::vec3(0.44f));
    GameObject& hood = Child(model, "Hood", {0.0f, 1.38f, -0.04f});
    Mesh(hood, PrimitiveShape::Cone, green, {0.6f, 0.72f, 0.6f});
    GameObject& quiver = Child(model, "Quiver", {0.16f, 0.9f, -0.3f});
    quiver.transform().SetLocalRotation(Tilt(-20.0f, -15.0f));
    Mesh(quiver, PrimitiveShape::Cylinder, Paint(engine, "Archer/Quiver", {0.35f, 0.2f, 0.1f, 1.0f}),
         {0.16f, 0.55f, 0.16f});
    Mesh(quiver, PrimitiveShape::Cone, Paint(engine, "Archer/Fletching", {0.95f, 0.95f, 0.9f, 1.0f}),
         {0.14f, 0.14f, 0.14f}, {0.0f, 0.34f, 0.0f});

    // The bow stands upright in the left hand, its string towards the archer.
    GameObject& bow = Child(model, std::string(kSoldierWeapon).c_str(), {-0.4f, 0.85f, 0.22f});
    const platform::Material* wood = Paint(engine, "Archer/Bow", {0.55f, 0.33f, 0.12f, 1.0f});
    // Both limbs belong to one object, so the bend is put on each mesh. Tilting the upper by -20
    // degrees and the lower by 20 brings their outer ends back towards the string, about 0.72
    // above and below the grip, which fits the string's length of 1.45.
    Mesh(bow, PrimitiveShape::Cylinder, wood, {0.09f, 0.8f, 0.09f}, {0.0f, 0.34f, 0.1f}).localRotation =
        Tilt(-20.0f, 0.0f);
    Mesh(bow, PrimitiveShape::Cylinder, wood, {0.09f, 0.8f, 0.09f}, {0.0f, -0.34f, 0.1f}).localRotation =
        Tilt(20.0f, 0.0f);
    Mesh(bow, PrimitiveShape::Cylinder, Paint(engine, "Archer/String", {0.95f, 0.92f, 0.8f, 1.0f}),
         {0.02f, 1.45f, 0.02f});
}

void BuildSoldier(GameObject& root, SoldierKind kind,
                  const std::shared_ptr<const platform::AnimatorController>& controller) {
    BuildSoldierBody(root, kind, controller);
    // Whatever is not a warrior becomes an archer here, and the choice of looks in
    // BuildSoldierBody works the same way. A third kind would have to be added in both places.
    AddCombatParts(root, kind == SoldierKind::Warrior ? UnitKind::Warrior : UnitKind::Archer);
}

}  // namespace

// Builds everything but the combat parts, so a body can be had without them. The animator goes on
// the model, the remaining components on the root, and the model is returned for the caller to
// work on.
GameObject& BuildSoldierBody(GameObject& root, SoldierKind kind,
                             const std::shared_ptr<const platform::AnimatorController>& controller) {
    Engine& engine = root.engine();
    platform::Assets& assets = engine.assets();

    GameObject& model = engine.CreateObject(std::string(kSoldierModel), &root.transform());
    if (kind == SoldierKind::Warrior) {
        WarriorLooks(engine, model);
    } else {
        ArcherLooks(engine, model);
    }
    auto& animator = model.AddComponent<platform::Animator>(controller);

    auto& agent = root.AddComponent<platform::NavAgent>();
    agent.speed = kAgentSpeed;
    agent.acceleration = kAgentAcceleration;
    agent.stoppingDistance = kStoppingDistance;
    agent.radius = kBodyRadius;

    // Added before the controller and the formation, since both are tied to its health value
    // below. They refer to that one value and keep no count of their own.
    auto& health = root.AddComponent<CharacterHealth>(kSoldierHealth);

    auto& soldier = root.AddComponent<SoldierController>();
    soldier.battleEndEvent = &assets.Chan<>(kBattleEndedChannel);
    soldier.agent = &agent;
    soldier.animator = &animator;
    soldier.health = platform::ValueRef<int>(health.health);

    auto& formation = root.AddComponent<SoldierFormation>();
    formation.controller = &soldier;
    formation.health = platform::ValueRef<int>(health.health);
    // One shared flag for the soldiers' formations, so a single change of battle mode concerns
    // them together.
    formation.isBattleMode = &assets.Var<bool>(kBattleModeVariable, false);
    return model;
}

void RegisterSoldiers(Engine& engine) {
    // One description for both templates, kept alive by the builders that capture it; each soldier
    // still gets its own Animator.
    auto controller = MakeAnimator();
    const struct {
        std::string_view path;
        SoldierKind kind;
    } soldiers[] = {{kWarriorTemplate, SoldierKind::Warrior}, {kArcherTemplate, SoldierKind::Archer}};
    for (const auto& soldier : soldiers) {
        // The kind is captured by value because the table is local and gone by the time a soldier
        // is built.
        engine.templates().Register(
            std::string(soldier.path),
            [kind = soldier.kind, controller](GameObject& root) { BuildSoldier(root, kind, controller); });
    }
    // The result is not needed here: the call asks for the channel by name and type, as the army
    // controller and the recruiting stations do later.
    engine.assets().Chan<bool>(kArmyFullChannel);
}

// Call it when the bootstrap object already has its GameManager and the player exists: both are
// looked up once, here. The army data handler has to be among the assets as well.
void BuildArmyInGame(Engine& engine, GameObject& bootstrap, const IslandLayout& layout) {
    platform::Assets& assets = engine.assets();

    GameObject& spawn = engine.CreateObject(std::string(kArmySpawnPoint));
    spawn.transform().SetPosition(layout.armySpawnPosition);
    GameObject& stands = engine.CreateObject(std::string(kStandPositions));
    auto& army = bootstrap.AddComponent<ArmyController>();
    army.spawnPosition = &spawn.transform();
    army.dataHandler = assets.Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");
    army.isArmyFullEvent = &assets.Chan<bool>(kArmyFullChannel);
    // Stands are added in the layout's order, so index i means the same place in the layout, in
    // the object's name and in the army's list.
    for (std::size_t i = 0; i < layout.standPositions.size(); ++i) {
        GameObject& stand = engine.CreateObject("StandPosition " + std::to_string(i), &stands.transform());
        stand.transform().SetPosition(layout.standPositions[i]);
        army.standPositions.push_back(&stand.transform());
    }
    // Without a GameManager the army is still built, but code that reaches it through the manager,
    // such as the stations' "Army full" sign, will not find it.
    if (auto* manager = bootstrap.GetComponent<GameManager>()) manager->armyController = &army;

    // The slots wait beside the army until a battle takes the block over to the enemy island.
    GameObject& battleObject = engine.CreateObject(std::string(kBattleManagerObject));
    auto& battle = battleObject.AddComponent<BattleManager>();
    battle.owner = engine.FindObjectOfType<OwnerController>();
    GameObject& formation = engine.CreateObject(std::string(kFormation), &battleObject.transform());
    formation.transform().SetPosition(layout.armySpawnPosition);
    battle.formation = &formation.transform();
    // As many slots as stand positions, so the formation has a place for each stand. An empty
    // layout gives no slots.
    const int slots = static_cast<int>(layout.standPositions.size());
    for (int i = 0; i < slots; ++i) {
        GameObject& slot = engine.CreateObject("Slot " + std::to_string(i), &formation.transform());
        const int column = i % kFormationColumns;
        const int row = i / kFormationColumns;
        // Centres the columns on x = 0 and puts each further row behind the one before, towards
        // -z. With four columns, for example, slot 5 falls in column 1, row 1: half a spacing to
        // the left and one spacing back. An incomplete last row fills from the left and is not
        // centred again.
        slot.transform().SetLocalPosition(
            {(static_cast<float>(column) - (kFormationColumns - 1) * 0.5f) * kFormationSpacing, 0.0f,
             -static_cast<float>(row) * kFormationSpacing});
    }
}

}  // namespace content
