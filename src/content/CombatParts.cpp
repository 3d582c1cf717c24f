/*
 * Turns the units file into a checked table of stats and builds fighting units from it.
 * RegisterCombat reads the file, gives each kind an animator, stores the table among the engine's
 * assets and registers the templates for effects, arrows and enemy soldiers. AddCombatParts equips
 * the army and the enemy, AddPlayerCombatParts the player character; both look the table up and
 * leave the object as it is when there is none, so registration must come first. In a built unit
 * an attack controller names a target, the animator times the swing, and its events call back into
 * the component that deals the hit.
 */
#include "content/CombatParts.h"

#include <algorithm>
#include <memory>
#include <string>

#include "battle/AIBattleMovement.h"
#include "battle/Archer.h"
#include "battle/AttackController.h"
#include "battle/AttackEventReceiver.h"
#include "battle/CloudController.h"
#include "battle/CombatReactors.h"
#include "battle/EnemySoldierController.h"
#include "battle/EnemyTargetDetector.h"
#include "battle/HealthController.h"
#include "battle/PlayerAttackController.h"
#include "battle/PlayerAttackHandler.h"
#include "battle/PlayerTargetDetector.h"
#include "battle/Projectile.h"
#include "battle/Warrior.h"
#include "characters/CharacterHealth.h"
#include "characters/PlayerMovementController.h"
#include "content/AssetReader.h"
#include "content/CombatFeedback.h"
#include "content/PlayerTemplate.h"
#include "content/TemplateParts.h"
#include "core/ArmyDataHandler.h"
#include "platform/Animator.h"
#include "platform/AnimatorController.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/NavAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Json;
using platform::PrimitiveShape;

// Used for both the collider in AddBody and the NavAgent in AddCombatParts, so that a unit is as
// wide to the physics as it is to the pathfinding.
constexpr float kBodyRadius = 0.4f;
// Beyond these a range, a speed or a health is a slip of the keyboard, not a tuning.
constexpr float kFarthestRange = 100.0f;
constexpr float kFastestUnit = 50.0f;
// Bounds damage as well as health, so a single hit may be tuned to fell even the healthiest unit.
constexpr int kMostHealth = 100000;
constexpr int kLongestRecoverDelay = 3600;
// Keeps the attack's length above zero, as the hit and end events are placed along it.
constexpr float kShortestAttack = 0.05f;

bool IsEnemy(UnitKind kind) {
    return kind == UnitKind::EnemyWarrior || kind == UnitKind::EnemyArcher;
}
bool IsArcher(UnitKind kind) {
    return kind == UnitKind::Archer || kind == UnitKind::EnemyArcher;
}

// MakeAnimator and AddPlayerAttackStates both take the trigger's name from here, for the parameter
// and for the transition that waits on it. A name changed in only one place would leave the attack
// state unreachable.
const char* AttackTrigger(UnitKind kind) {
    if (IsArcher(kind)) return "shoot";
    return kind == UnitKind::PlayerCharacter ? "hit" : "hit_old";
}

// Used to register the arrow templates and to load them again for an archer. Every kind but
// EnemyArcher gets the army's arrow, so a new archer kind with its own arrow needs a case here.
const char* ArrowTemplate(UnitKind kind) {
    return kind == UnitKind::EnemyArcher ? "Arrows/EnemyArcher" : "Arrows/Archer";
}

// --- Reading units.json -------------------------------------------------------------------------

bool ReadAngle(AssetReader& read, const Json& arrow, const std::string& field, platform::Curve& out) {
    // Reads the arrow's curve as a list of [time, value] pairs, checks the keys one by one and
    // stops at the first bad one. `out` is only written at the very end, so a failed read leaves
    // it as it was.
    const Json* keys = read.Array(arrow, field, "angle");
    if (keys == nullptr) return false;
    const std::string name = AssetReader::Join(field, "angle");
    if (keys->empty()) return read.Fail(name, "needs at least one key [time, value]");
    std::vector<platform::Keyframe> frames;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        glm::vec2 key(0.0f);
        if (!read.Vec((*keys)[i], AssetReader::Index(name, i), key)) return false;
        if (key.x < 0.0f || key.x > 1.0f)
            return read.Fail(AssetReader::Index(name, i), "time must be from 0 to 1");
        // Equal times are refused too: the slopes below divide by differences of time, and two
        // keys at 0.5 would make that difference zero.
        if (!frames.empty() && key.x <= frames.back().time)
            return read.Fail(AssetReader::Index(name, i), "times must rise from key to key");
        frames.push_back({key.x, key.y, 0.0f, 0.0f});
    }
    // Smooth through every inner key: each takes the slope between its neighbours, the ends lie flat.
    for (std::size_t i = 1; i + 1 < frames.size(); ++i) {
        // For the keys (0, 0), (0.25, 20) and (1, 40) the middle one gets (40 - 0) / (1 - 0) = 40.
        // Its own value plays no part in the slope.
        const float slope =
            (frames[i + 1].value - frames[i - 1].value) / (frames[i + 1].time - frames[i - 1].time);
        frames[i].inTangent = frames[i].outTangent = slope;
    }
    // Two keys have no inner one, and flat ends would bend the curve into an S. With the slope
    // between them at both ends it is a straight line: (0, 30) to (1, -30) gives -60 twice.
    if (frames.size() == 2) {
        const float slope = (frames[1].value - frames[0].value) / (frames[1].time - frames[0].time);
        frames[0].outTangent = frames[1].inTangent = slope;
    }
    platform::Curve curve(std::move(frames));
    // The curve's own check has the last word, and its complaint is reported under the whole field
    // rather than under a single key.
    if (const std::string problem = curve.Check(); !problem.empty()) return read.Fail(name, problem);
    out = std::move(curve);
    return true;
}

// Reads one kind's entry into `out`. It returns nothing: problems gather in `read`, and
// ReadUnitStats asks for them once all kinds are through. Fields that fail or are absent may leave
// `out` half filled, which is why the caller reads into a table it can throw away.
void ReadKind(AssetReader& read, const Json& json, UnitKind kind, UnitStats& out) {
    const std::string field(kUnitKindNames[static_cast<std::size_t>(kind)]);
    const Json* unit = read.Member(json, "", field);
    if (unit == nullptr) return;
    const bool player = kind == UnitKind::PlayerCharacter;
    const bool archer = IsArcher(kind);
    bool shaped = false;
    // Each group of kinds has its own set of keys. The player character's entry takes neither
    // health nor moveSpeed, since AddPlayerCombatParts uses the health component it already has,
    // and only archers have an arrow.
    if (player) {
        shaped = read.Exactly(*unit, field,
                              {"detectionRange", "attackRange", "damage", "recoverDelay", "attack", "armor"});
    } else if (archer) {
        shaped = read.Exactly(*unit, field,
                              {"detectionRange", "attackRange", "damage", "health", "recoverDelay",
                               "moveSpeed", "attack", "armor", "arrow"});
    } else {
        shaped = read.Exactly(*unit, field,
                              {"detectionRange", "attackRange", "damage", "health", "recoverDelay",
                               "moveSpeed", "attack", "armor"});
    }
    // An object with a wrong set of keys is still read on, so that bad values in it are reported
    // in the same run as the missing or surplus keys. Only something that is no object at all ends
    // here.
    if (!shaped && !unit->is_object()) return;
    // The braced list evaluates every read before All sees the results. Joined with && the first
    // failure would hide the ones after it.
    read.All({read.Between(*unit, field, "detectionRange", 0.0f, kFarthestRange, out.detectionRange),
              read.Between(*unit, field, "attackRange", 0.0f, kFarthestRange, out.attackRange),
              read.Integer(*unit, field, "damage", 0, kMostHealth, out.damage),
              read.Integer(*unit, field, "recoverDelay", 0, kLongestRecoverDelay, out.recoverDelay)});
    if (!player) {
        // Starts at 1, where damage may be 0: a unit must not enter the world with no health.
        read.Integer(*unit, field, "health", 1, kMostHealth, out.health);
        read.Between(*unit, field, "moveSpeed", 0.0f, kFastestUnit, out.moveSpeed);
    }
    // Compares the two only when both were read without complaint; otherwise a default left in
    // `out` could cause a second, misleading error. With detectionRange 8 an attackRange of 8
    // passes and 10 fails.
    if (!read.Reported(AssetReader::Join(field, "attackRange")) &&
        !read.Reported(AssetReader::Join(field, "detectionRange")) && out.attackRange > out.detectionRange) {
        read.Fail(AssetReader::Join(field, "attackRange"),
                  "must not exceed detectionRange: a unit only attacks what it has chosen");
    }
    const std::string attackField = AssetReader::Join(field, "attack");
    // Same leniency as for the unit itself: an attack object with wrong keys is reported, and its
    // values are checked all the same.
    if (const Json* attack = read.Member(*unit, field, "attack");
        attack != nullptr &&
        (read.Exactly(*attack, attackField, {"duration", "hitTime"}) || attack->is_object())) {
        read.Between(*attack, attackField, "duration", kShortestAttack, AssetReader::kLongestWait,
                     out.attackDuration);
        // A share of the attack's duration, not seconds: 0.5 in an attack of 0.8 seconds strikes
        // after 0.4. The limit of 0.99 keeps the hit ahead of the end event, which MakeAnimator
        // puts at 1.
        read.Between(*attack, attackField, "hitTime", 0.0f, 0.99f, out.hitTime);
    }
    const std::string armorField = AssetReader::Join(field, "armor");
    if (const Json* armor = read.Array(*unit, field, "armor")) {
        std::vector<std::string> pieces;
        // A bad piece does not end the loop, so each wrong entry is reported under its own index.
        for (std::size_t i = 0; i < armor->size(); ++i) {
            const Json& piece = (*armor)[i];
            const std::string at = AssetReader::Index(armorField, i);
            if (!piece.is_string()) {
                read.Fail(at, "must be the name of an armour piece");
                continue;
            }
            const std::string name = piece.get<std::string>();
            if (std::find(kArmorPieces.begin(), kArmorPieces.end(), name) == kArmorPieces.end()) {
                read.Fail(at, "unknown armour piece \"" + name + "\"; the pieces are " +
                                  AssetReader::Listing(kArmorPieces));
            } else if (std::find(pieces.begin(), pieces.end(), name) != pieces.end()) {
                // A repeated piece is an error rather than being dropped quietly: of ["Helmet",
                // "Helmet"] the entry at index 1 is reported.
                read.Fail(at, "\"" + name + "\" is worn already");
            } else {
                pieces.push_back(name);
            }
        }
        // Replaces the whole list, so an empty array means a unit without armour.
        out.armor = std::move(pieces);
    }
    if (archer) {
        const std::string arrowField = AssetReader::Join(field, "arrow");
        if (const Json* arrow = read.Member(*unit, field, "arrow");
            arrow != nullptr &&
            (read.Exactly(*arrow, arrowField, {"flyDuration", "angle"}) || arrow->is_object())) {
            // The flight time must stay above zero. ReadAngle stands in the same list so that a
            // bad curve is reported along with a bad time.
            read.All({read.Between(*arrow, arrowField, "flyDuration", 0.01f, AssetReader::kLongestWait,
                                   out.flyDuration),
                      ReadAngle(read, *arrow, arrowField, out.angle)});
        }
    }
}

// --- Animators ----------------------------------------------------------------------------------

std::shared_ptr<const platform::AnimatorController> MakeAnimator(UnitKind kind, const UnitStats& stats) {
    // Builds the state machine of one kind from its stats. The attack's name and trigger depend on
    // the kind, while its two events are the same for all, which lets BindAttackEvents serve
    // archers and melee units alike.
    auto controller = std::make_shared<platform::AnimatorController>(
        "Combat/" + std::string(kUnitKindNames[static_cast<std::size_t>(kind)]));
    const char* trigger = AttackTrigger(kind);
    const char* attack = IsArcher(kind) ? "Shoot" : "Attack";
    controller->AddFloat(kSpeedParameter);
    controller->AddTrigger(trigger);
    controller->AddBool(kDeadParameter);
    controller->AddState("Idle", 1.0, true);
    // The run clip's pace follows the speed parameter, so the legs keep up with a faster or slower
    // unit.
    controller->AddState("Run", 0.6, true).SpeedFrom(kSpeedParameter);
    // Both events matter: the first lands the blow or looses the arrow, the second tells the
    // fighting component that the swing is over.
    controller->AddState(attack, stats.attackDuration)
        .Event(stats.hitTime, kAttackHitEvent)
        .Event(1.0f, kAttackEndEvent);
    controller->AddState("Dead", 1.0);
    controller->AddTransition("", "Dead").WhenTrue(kDeadParameter).Fade(0.2);
    // Demands that the dead flag is false, so a trigger fired just as the unit falls cannot pull
    // it out of Dead into an attack.
    controller->AddTransition("", attack).OnTrigger(trigger).WhenFalse(kDeadParameter).Fade(0.05);
    // An attack leads back to Idle even when the unit is moving; the transition below then takes
    // it on to Run.
    controller->AddTransition(attack, "Idle").AfterExitTime();
    // The two speed transitions share the threshold 0.1 and should be changed together. If Idle
    // were entered below 0.3 but left above 0.1, a unit at 0.2 would flip between the two states.
    controller->AddTransition("Idle", "Run")
        .When(platform::AnimatorCondition::Above(kSpeedParameter, 0.1f))
        .Fade(0.1);
    controller->AddTransition("Run", "Idle")
        .When(platform::AnimatorCondition::Below(kSpeedParameter, 0.1f))
        .Fade(0.1);
    return controller;
}

// --- Looks --------------------------------------------------------------------------------------

GameObject& Part(GameObject& parent, std::string_view name, const glm::vec3& localPosition) {
    GameObject& part = parent.engine().CreateObject(std::string(name), &parent.transform());
    part.transform().SetLocalPosition(localPosition);
    return part;
}

// Adds one more renderer at each call, so a part made of several shapes is several calls on the
// same object. The offset moves the shape within the object and leaves the object's own transform
// alone.
void Mesh(GameObject& object, PrimitiveShape shape, const platform::Material* material,
          const glm::vec3& scale, const glm::vec3& offset = glm::vec3(0.0f)) {
    auto& mesh = object.AddComponent<platform::MeshRenderer>(shape, material);
    mesh.localScale = scale;
    mesh.localOffset = offset;
}

// The armour pieces a kind wears, hung on its model; the player's side keeps them off until the
// battle trigger puts them on.
std::vector<GameObject*> BuildArmor(Engine& engine, GameObject& model, const UnitStats& stats, bool enemy) {
    // Paints differ by side, so friend and foe wearing the same pieces can still be told apart.
    const platform::Material* metal = enemy ? Paint(engine, "Combat/EnemyArmor", {0.22f, 0.2f, 0.22f, 1.0f})
                                            : Paint(engine, "Combat/Armor", {0.75f, 0.78f, 0.84f, 1.0f});
    const platform::Material* trim = enemy ? Paint(engine, "Combat/EnemyTrim", {0.92f, 0.86f, 0.66f, 1.0f})
                                           : Paint(engine, "Combat/Trim", {0.95f, 0.8f, 0.25f, 1.0f});
    std::vector<GameObject*> pieces;
    for (const std::string& name : stats.armor) {
        // A body that was made with the piece already wears that one.
        if (platform::Transform* own = model.transform().Find(name)) {
            // The piece found on the body goes into the list as well, so that the ArmorHandler
            // shows and hides it with the rest.
            pieces.push_back(&own->gameObject());
            continue;
        }
        // The names here have to keep pace with kArmorPieces: a piece that ReadKind accepts but
        // that has no branch here is left out without a word.
        if (name == "Helmet") {
            GameObject& helmet = Part(model, "Helmet", {0.0f, 1.45f, 0.0f});
            Mesh(helmet, PrimitiveShape::Sphere, metal, {0.56f, 0.4f, 0.56f});
            if (enemy) {
                Mesh(helmet, PrimitiveShape::Cone, trim, {0.12f, 0.3f, 0.12f}, {0.0f, 0.16f, 0.0f});
            } else {
                Mesh(helmet, PrimitiveShape::Box, trim, {0.06f, 0.1f, 0.5f}, {0.0f, 0.2f, 0.0f});
            }
            pieces.push_back(&helmet);
        } else if (name == "Shield") {
            GameObject& shield = Part(model, "Shield", {-0.42f, 0.55f, 0.15f});
            Mesh(shield, enemy ? PrimitiveShape::Box : PrimitiveShape::Cylinder, metal, {0.08f, 0.6f, 0.5f});
            Mesh(shield, PrimitiveShape::Box, trim, {0.1f, 0.12f, 0.12f}, {0.0f, 0.25f, 0.0f});
            pieces.push_back(&shield);
        } else if (name == "Shoulders") {
            GameObject& shoulders = Part(model, "Shoulders", {0.0f, 1.0f, 0.0f});
            // Both shoulders are shapes on one object, mirrored at 0.32 to either side, so they
            // appear and vanish as a single piece.
            Mesh(shoulders, PrimitiveShape::Sphere, metal, glm::vec3(0.28f), {0.32f, 0.0f, 0.0f});
            Mesh(shoulders, PrimitiveShape::Sphere, metal, glm::vec3(0.28f), {-0.32f, 0.0f, 0.0f});
            pieces.push_back(&shoulders);
        }
    }
    return pieces;
}

// A sword for the melee kinds, a bow for the archers, in the right hand.
void BuildWeapon(Engine& engine, GameObject& model, bool archer, bool enemy) {
    const platform::Material* wood = Paint(engine, "Combat/Wood", {0.45f, 0.3f, 0.15f, 1.0f});
    const platform::Material* blade = enemy ? Paint(engine, "Combat/DarkBlade", {0.35f, 0.32f, 0.3f, 1.0f})
                                            : Paint(engine, "Combat/Blade", {0.85f, 0.88f, 0.92f, 1.0f});
    // Hung on the model rather than the root, so the weapon moves with whatever the animator's
    // object does.
    GameObject& weapon = Part(model, "Weapon", {0.4f, 0.7f, 0.25f});
    if (archer) {
        Mesh(weapon, PrimitiveShape::Box, wood, {0.06f, 1.0f, 0.08f}, {0.0f, 0.2f, 0.0f});
        Mesh(weapon, PrimitiveShape::Box, blade, {0.02f, 0.95f, 0.02f}, {0.0f, 0.2f, -0.1f});
    } else if (enemy) {
        // An axe: the enemy's own weapon, told apart from the army's swords.
        Mesh(weapon, PrimitiveShape::Cylinder, wood, {0.07f, 0.9f, 0.07f}, {0.0f, 0.3f, 0.0f});
        Mesh(weapon, PrimitiveShape::Box, blade, {0.08f, 0.3f, 0.35f}, {0.0f, 0.65f, 0.12f});
    } else {
        Mesh(weapon, PrimitiveShape::Box, wood, {0.08f, 0.2f, 0.08f});
        Mesh(weapon, PrimitiveShape::Box, blade, {0.05f, 0.8f, 0.12f}, {0.0f, 0.5f, 0.0f});
    }
}

// A unit's body: capsule, head, a sash in the side's colour. Returns the model.
GameObject& BuildBody(Engine& engine, GameObject& root, const char* look, const glm::vec4& body,
                      const glm::vec4& sash, const glm::vec4& skin) {
    // The look goes into the names of the paints: "Enemy" gives "Combat/EnemyBody",
    // "Combat/EnemySash" and "Combat/EnemyHead". A second look needs its own name, or two sets of
    // colours would compete for the same paints.
    const std::string prefix = std::string("Combat/") + look;
    // The name matters: AddCombatParts searches for a child called kPlayerModel to put the
    // Animator on and would otherwise make an empty one.
    GameObject& model = Part(root, kPlayerModel, glm::vec3(0.0f));
    GameObject& torso = Part(model, "Body", glm::vec3(0.0f));
    Mesh(torso, PrimitiveShape::Capsule, Paint(engine, (prefix + "Body").c_str(), body),
         {0.66f, 1.05f, 0.66f}, {0.0f, 0.52f, 0.0f});
    GameObject& belt = Part(model, "Sash", {0.0f, 0.62f, 0.0f});
    Mesh(belt, PrimitiveShape::Cylinder, Paint(engine, (prefix + "Sash").c_str(), sash), {0.7f, 0.14f, 0.7f});
    GameObject& head = Part(model, "Head", {0.0f, 1.3f, 0.0f});
    Mesh(head, PrimitiveShape::Sphere, Paint(engine, (prefix + "Head").c_str(), skin), glm::vec3(0.46f));
    return model;
}

void AddBody(GameObject& root) {
    auto& body = root.AddComponent<platform::Rigidbody>();
    // The unit is moved by its agent and its scripts; a kinematic body takes part in contacts
    // without being pushed around by forces or gravity.
    body.isKinematic = true;
    root.AddComponent<platform::SphereCollider>().SetRadius(kBodyRadius);
}

// The builder behind both enemy soldier templates. Without the stats table it leaves the root
// bare.
void BuildEnemySoldier(GameObject& root, UnitKind kind) {
    Engine& engine = root.engine();
    const UnitStatsTable* table = engine.assets().Find<UnitStatsTable>(kUnitStatsAsset);
    if (table == nullptr) return;
    // Deep purple tunics and grey-green skin under black iron: nothing like the army's red and
    // steel warriors or its green archers.
    GameObject& model = BuildBody(engine, root, "Enemy", {0.32f, 0.1f, 0.45f, 1.0f},
                                  {0.95f, 0.55f, 0.1f, 1.0f}, {0.5f, 0.62f, 0.45f, 1.0f});
    BuildWeapon(engine, model, IsArcher(kind), true);
    AddBody(root);
    // Body, collider and health are in place before AddCombatParts runs, which then finds and uses
    // them instead of adding its own.
    root.AddComponent<CharacterHealth>(table->Of(kind).health);
    AddCombatParts(root, kind);
    auto& soldier = root.AddComponent<EnemySoldierController>();
    soldier.health = platform::ValueRef<int>(root.GetComponent<CharacterHealth>()->health);
    // The soldier gets the channel itself, so all enemy soldiers report to the same
    // kEnemyDeathChannel.
    soldier.enemyDeathEvent = &engine.assets().Chan<>(kEnemyDeathChannel);
}

// Shapes and flight values of one arrow. Only what the kind's stats fix is set here: the duration
// and curve of the flight and the channel. Damage and hit channel belong to the Archer that shoots
// it.
void BuildArrow(GameObject& root, const UnitStats& stats, bool enemy) {
    Engine& engine = root.engine();
    const platform::Material* shaft = Paint(engine, "Combat/ArrowShaft", {0.55f, 0.4f, 0.2f, 1.0f});
    const platform::Material* head = Paint(engine, "Combat/ArrowHead", {0.3f, 0.3f, 0.32f, 1.0f});
    const platform::Material* feathers = enemy
                                             ? Paint(engine, "Combat/EnemyFeathers", {0.1f, 0.1f, 0.1f, 1.0f})
                                             : Paint(engine, "Combat/Feathers", {0.95f, 0.95f, 0.9f, 1.0f});
    // Along the arrow's forward axis, which the flight keeps pointed at the target.
    Mesh(root, PrimitiveShape::Box, shaft, {0.05f, 0.05f, 0.8f}, {0.0f, -0.025f, 0.0f});
    // Placed to overlap the shaft: for a box of unit size the shaft ends at 0.4 along the forward
    // axis, while the head reaches from 0.35 to 0.49.
    Mesh(root, PrimitiveShape::Box, head, {0.1f, 0.1f, 0.14f}, {0.0f, -0.05f, 0.42f});
    Mesh(root, PrimitiveShape::Box, feathers, {0.02f, 0.14f, 0.2f}, {0.0f, -0.07f, -0.32f});
    auto& projectile = root.AddComponent<Projectile>();
    projectile.flyDuration = stats.flyDuration;
    projectile.angle = stats.angle;
    projectile.onArrowShoot = &engine.assets().Chan<>(kArrowShootChannel);
}

void BuildEffect(GameObject& root, bool death) {
    auto& effect = root.AddComponent<platform::ParticleEffect>();
    // Each hit and each death brings its own effect object, so it has to clear itself away once
    // its particles are gone.
    effect.destroyWhenDone = true;
    if (death) {
        // Dust for a death: more and larger particles, slower and longer lived than the sparks of
        // a hit below.
        effect.burstCount = 24;
        effect.speed = 2.5f;
        effect.lifetime = 0.9f;
        effect.size = 0.22f;
        effect.spreadAngle = 80.0f;
        effect.gravity = 2.0f;
        effect.color = {0.75f, 0.72f, 0.68f, 1.0f};
    } else {
        // Raises the sparks to about the middle of a unit's body, since a root at the origin lies
        // at its feet.
        root.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        effect.burstCount = 10;
        effect.speed = 3.5f;
        effect.lifetime = 0.35f;
        effect.size = 0.14f;
        effect.spreadAngle = 70.0f;
        effect.gravity = 6.0f;
        effect.color = {1.0f, 0.85f, 0.3f, 1.0f};
    }
}

// The shared events and effects that each unit is connected to. All pointers are borrowed from the
// engine's assets and templates; the struct itself lasts only while one unit is being built.
struct Wiring {
    platform::Variable<bool>* battleMode;
    platform::Channel<>* battleStarted;
    platform::Channel<>* battleEnded;
    const platform::Template* hitEffect;
    const platform::Template* deathEffect;
};

Wiring WiringOf(Engine& engine) {
    platform::Assets& assets = engine.assets();
    // Filled by position, so the order must match the fields of Wiring. battleStarted and
    // battleEnded have the same type, as have the two effects: swapping either pair would still
    // compile.
    return {&assets.Var<bool>(kBattleModeVariable, false), &assets.Chan<>(kBattleStartedChannel),
            &assets.Chan<>(kBattleEndedChannel), engine.templates().Load(kHitEffectTemplate),
            engine.templates().Load(kDeathEffectTemplate)};
}

// Builds the armour and, for the army and the player character, the handler that puts it on and
// takes it off. A unit with no pieces gets no handler.
void AddArmor(GameObject& root, GameObject& model, const UnitStats& stats, const Wiring& wiring, bool enemy) {
    std::vector<GameObject*> pieces = BuildArmor(root.engine(), model, stats, enemy);
    // The enemy stands ready in full armour; the army only puts it on for a battle.
    if (enemy || pieces.empty()) return;
    auto& armor = root.AddComponent<ArmorHandler>();
    armor.armor = std::move(pieces);
    armor.battleEndEvent = wiring.battleEnded;
    armor.isBattleMode = wiring.battleMode;
    // Tied to the time the clouds take to close, so the armour comes off behind them; a change to
    // the one carries over to the other.
    armor.hideDelay = CloudController::kCloseSeconds;
    // Comes after the pieces are handed over, as the handler would have nothing to hide before
    // that.
    armor.ShowArmor(false);
}

// Every unit's health refills after a quiet spell, its death plays on its animator and a bar
// over it shows the health in battle (the player character's stays: it revives).
void AddHealthParts(GameObject& root, CharacterHealth& health, const UnitStats& stats, const Wiring& wiring,
                    platform::Animator* animator, UnitKind kind) {
    // Regeneration and death are given the same reference, taken from the unit's own
    // CharacterHealth, so that both judge the same value.
    const platform::ValueRef<int> own(health.health);
    auto& regeneration = root.AddComponent<HealthController>();
    regeneration.health = own;
    // The pool is the base health, the value AddCombatParts sets along with the current health.
    regeneration.healthPool = platform::ValueRef<int>(health.baseHealth);
    regeneration.recoverDelay = stats.recoverDelay;

    auto& death = root.AddComponent<DeathController>();
    death.animator = animator;
    death.health = own;
    death.deathParticle = wiring.deathEffect;
    death.particleSpawnPoint = &root.transform();

    AddHealthBar(root, health, IsEnemy(kind), kind != UnitKind::PlayerCharacter);
}

// Carries the animator's two events to the fighting component: the animator calls the receiver,
// and the receiver calls `hit` or `end`. The receiver sits on the animator's own object, because
// the bound lambdas refer to it and must not outlive it.
void BindAttackEvents(platform::Animator& animator, std::function<void()> hit, std::function<void()> end) {
    auto& receiver = animator.gameObject().AddComponent<AttackEventReceiver>();
    receiver.animatorHitEvent.Add(std::move(hit));
    receiver.animatorHitCompleteEvent.Add(std::move(end));
    animator.Bind(kAttackHitEvent, [&receiver] { receiver.OnHit(); });
    animator.Bind(kAttackEndEvent, [&receiver] { receiver.OnHitComplete(); });
}

}  // namespace

// Fills `table` only when the whole file is in order. On any problem it returns false with the
// reasons in `error`, and the caller's table is unchanged.
bool ReadUnitStats(const Json& json, std::string_view file, UnitStatsTable& table, ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    if (!read.Exactly(json, "", {"warrior", "archer", "playerCharacter", "enemyWarrior", "enemyArcher"}) &&
        !json.is_object()) {
        return false;
    }
    UnitStatsTable result;
    // The index serves as kind, name and slot at once, so the UnitKind values, kUnitKindNames and
    // the table's slots must keep the same order.
    for (std::size_t i = 0; i < kUnitKindNames.size(); ++i)
        ReadKind(read, json, static_cast<UnitKind>(i), result.kinds[i]);
    if (!read.Ok()) return false;
    table = std::move(result);
    return true;
}

// Reads the shipped file and hands it on; the overload below does the work and also takes content
// that is already parsed.
bool RegisterCombat(Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kUnitsFile, error);
    if (!json) return false;
    return RegisterCombat(engine, *json, kUnitsFile, error);
}

// Everything that can fail comes first: stats are read and animators checked on a local table.
// Only then is the engine touched, so a false return leaves no half-registered combat behind.
bool RegisterCombat(Engine& engine, const Json& content, std::string_view file, ContentError& error) {
    UnitStatsTable table;
    if (!ReadUnitStats(content, file, table, error)) return false;
    for (std::size_t i = 0; i < table.kinds.size(); ++i) {
        const auto kind = static_cast<UnitKind>(i);
        auto controller = MakeAnimator(kind, table.kinds[i]);
        // An animator's problem is reported under the name of the unit kind, since its stats are
        // what went into it.
        if (const std::string problem = controller->Check(); !problem.empty()) {
            error = {std::string(file), std::string(kUnitKindNames[i]), problem};
            return false;
        }
        table.kinds[i].animator = std::move(controller);
    }
    UnitStatsTable& stored = engine.assets().Object<UnitStatsTable>(kUnitStatsAsset);
    // Stored ahead of the templates, whose builders depend on the table being filled.
    stored = std::move(table);
    platform::Templates& templates = engine.templates();
    templates.Register(std::string(kHitEffectTemplate), [](GameObject& root) { BuildEffect(root, false); });
    templates.Register(std::string(kDeathEffectTemplate), [](GameObject& root) { BuildEffect(root, true); });
    RegisterDamageNumbers(engine);
    // The arrow builders keep this pointer, so the table must stay at its place in the assets for
    // as long as arrows are built. The soldier builders look it up by name instead.
    const UnitStatsTable* stats = &stored;
    templates.Register(ArrowTemplate(UnitKind::Archer),
                       [stats](GameObject& root) { BuildArrow(root, stats->Of(UnitKind::Archer), false); });
    templates.Register(ArrowTemplate(UnitKind::EnemyArcher), [stats](GameObject& root) {
        BuildArrow(root, stats->Of(UnitKind::EnemyArcher), true);
    });
    templates.Register(std::string(kEnemySoldierPrefix) + "Warrior",
                       [](GameObject& root) { BuildEnemySoldier(root, UnitKind::EnemyWarrior); });
    templates.Register(std::string(kEnemySoldierPrefix) + "Archer",
                       [](GameObject& root) { BuildEnemySoldier(root, UnitKind::EnemyArcher); });
    return true;
}

// Makes a fighter of any army or enemy unit, whether it arrives bare or with health, animator,
// collider or agent of its own: what is there is reused, what is missing is added. The player
// character is turned away, as it has its own function below.
void AddCombatParts(GameObject& root, UnitKind kind) {
    Engine& engine = root.engine();
    const UnitStatsTable* table = engine.assets().Find<UnitStatsTable>(kUnitStatsAsset);
    if (table == nullptr || kind == UnitKind::PlayerCharacter) return;
    const UnitStats& stats = table->Of(kind);
    const Wiring wiring = WiringOf(engine);
    const bool enemy = IsEnemy(kind);
    platform::Assets& assets = engine.assets();

    auto* health = root.GetComponent<CharacterHealth>();
    if (health == nullptr) {
        health = &root.AddComponent<CharacterHealth>(stats.health);
    } else {
        // Base and current health are both set, so a unit that came with other numbers starts at
        // full strength by its kind's stats.
        health->baseHealth.SetValue(stats.health);
        health->health.SetValue(stats.health);
    }
    const platform::ValueRef<int> own(health->health);

    auto* animator = root.GetComponentInChildren<platform::Animator>(true);
    if (animator == nullptr) {
        platform::Transform* modelTransform = root.transform().Find(kPlayerModel);
        GameObject& model =
            modelTransform != nullptr ? modelTransform->gameObject() : Part(root, kPlayerModel, {});
        animator = &model.AddComponent<platform::Animator>(stats.animator);
    } else {
        // An animator that is already there loses its former controller, because the attack events
        // bound below exist only in the combat one.
        animator->SetController(stats.animator);
    }
    GameObject& model = animator->gameObject();
    AddArmor(root, model, stats, wiring, enemy);

    TargetDetector* detector = nullptr;
    if (enemy) {
        auto& enemyDetector = root.AddComponent<EnemyTargetDetector>();
        enemyDetector.BattleStartedEvent = wiring.battleStarted;
        enemyDetector.armyDataHandler =
            assets.Find<DataManagement::Handlers::ArmyDataHandler>("ArmyDataHandler");
        detector = &enemyDetector;
    } else {
        auto& playerDetector = root.AddComponent<PlayerTargetDetector>();
        playerDetector.battleStartedEvent = wiring.battleStarted;
        detector = &playerDetector;
    }
    // What the two detectors have in common is set once through the base class; the branches above
    // only fill in what differs.
    detector->range = stats.detectionRange;
    detector->health = own;
    detector->isBattleMode = wiring.battleMode;

    auto& attack = root.AddComponent<AttackController>();
    attack.isBattleMode = wiring.battleMode;
    // ReadKind has made sure that this is no larger than the detector's range, so there is no band
    // in which a unit could attack but not notice its target.
    attack.range = stats.attackRange;
    attack.health = own;
    attack.unit = &root.transform();

    // The side of the one who strikes picks the channel, and with it the kind of number shown for
    // the hit.
    HitChannel* hits = &assets.Chan<HitInfo>(enemy ? kEnemyHitChannel : kSoldierHitChannel);
    if (IsArcher(kind)) {
        auto& archer = root.AddComponent<Archer>();
        archer.controller = &attack;
        archer.health = own;
        archer.animationController = animator;
        // A child of the root, slightly to the right, at chest height and ahead of the body, so
        // that arrows do not start inside the archer.
        archer.projectileSpawnPoint = &Part(root, "ProjectileSpawnPoint", {0.3f, 1.2f, 0.5f}).transform();
        archer.arrowTemplate = engine.templates().Load(ArrowTemplate(kind));
        archer.damage = stats.damage;
        archer.hitEvent = hits;
        // The attack controller only names the target here. The arrow itself waits for the
        // animator's hit event, which arrives through BindAttackEvents.
        attack.HitTriggerEvent.Add([&archer](GameObject* target) { archer.OnHitTrigger(target); });
        BindAttackEvents(
            *animator, [&archer] { archer.OnAttack(); }, [&archer] { archer.OnAttackCompleted(); });
    } else {
        auto& warrior = root.AddComponent<Warrior>();
        warrior.controller = &attack;
        warrior.health = own;
        warrior.animationController = animator;
        // The warrior gets the same range as its controller, so both measure reach alike.
        warrior.range = stats.attackRange;
        warrior.hitParticleTemplate = wiring.hitEffect;
        warrior.damage = stats.damage;
        warrior.hitEvent = hits;
        attack.HitTriggerEvent.Add([&warrior](GameObject* target) { warrior.OnHitTrigger(target); });
        BindAttackEvents(
            *animator, [&warrior] { warrior.OnAttack(); }, [&warrior] { warrior.OnAttackCompleted(); });
    }

    AddHealthParts(root, *health, stats, wiring, animator, kind);

    auto* collider = root.GetComponent<platform::Collider>();
    if (collider == nullptr) {
        AddBody(root);
        // AddBody returns nothing, so the collider has to be fetched again; the pointer from
        // before is still null.
        collider = root.GetComponent<platform::Collider>();
    }
    auto& fallen = root.AddComponent<DeactiveCollider>();
    fallen.healthValue = own;
    fallen.collider = collider;

    auto* agent = root.GetComponent<platform::NavAgent>();
    // Radius and acceleration are set only on an agent made here. One that came with the unit
    // keeps its own, and just its speed is taken from the stats.
    if (agent == nullptr) {
        agent = &root.AddComponent<platform::NavAgent>();
        agent->radius = kBodyRadius;
        agent->acceleration = 20.0f;
    }
    agent->speed = stats.moveSpeed;
    // Comes last, since it is handed the attack controller, the animator and the agent set up
    // above.
    auto& movement = root.AddComponent<AIBattleMovement>();
    movement.attackController = &attack;
    movement.health = own;
    movement.isBattleMode = wiring.battleMode;
    movement.animator = animator;
    movement.agent = agent;
}

// Extends the player character's own controller with the attack. The controller must already have
// the Idle state and the dead parameter, which are used here but not added, and this has to happen
// before AddPlayerCombatParts, which gives up when there is no Attack state.
void AddPlayerAttackStates(Engine& engine, platform::AnimatorController& controller) {
    const UnitStatsTable* table = engine.assets().Find<UnitStatsTable>(kUnitStatsAsset);
    if (table == nullptr) return;
    const UnitStats& stats = table->Of(UnitKind::PlayerCharacter);
    const char* trigger = AttackTrigger(UnitKind::PlayerCharacter);
    controller.AddTrigger(trigger);
    controller.AddState("Attack", stats.attackDuration)
        .Event(stats.hitTime, kAttackHitEvent)
        .Event(1.0f, kAttackEndEvent);
    controller.AddTransition("", "Attack").OnTrigger(trigger).WhenFalse(kDeadParameter).Fade(0.05);
    controller.AddTransition("Attack", "Idle").AfterExitTime();
}

// The player character's counterpart to AddCombatParts. It neither adds a missing health or
// animator nor alters the health, and it does nothing unless all it needs is there. Damage and
// ranges come from the stats, movement stays with the player's own controller.
void AddPlayerCombatParts(GameObject& root, GameObject& model) {
    Engine& engine = root.engine();
    const UnitStatsTable* table = engine.assets().Find<UnitStatsTable>(kUnitStatsAsset);
    auto* health = root.GetComponent<CharacterHealth>();
    auto* animator = model.GetComponent<platform::Animator>();
    // Without the attack state in the character's animator a swing would never end.
    if (table == nullptr || health == nullptr || animator == nullptr || animator->controller() == nullptr ||
        animator->controller()->StateIndex(platform::AnimatorHash("Attack")) < 0) {
        return;
    }
    const UnitStats& stats = table->Of(UnitKind::PlayerCharacter);
    const Wiring wiring = WiringOf(engine);
    const platform::ValueRef<int> own(health->health);

    auto& detector = root.AddComponent<PlayerTargetDetector>();
    detector.battleStartedEvent = wiring.battleStarted;
    detector.range = stats.detectionRange;
    detector.health = own;
    detector.isBattleMode = wiring.battleMode;

    auto& attack = root.AddComponent<PlayerAttackController>();
    attack.attackDetectionRange = stats.attackRange;
    attack.health = own;
    attack.playerMovementController = root.GetComponent<PlayerMovementController>();
    // The detector is added first because the attack controller takes its target from it through
    // this pointer.
    attack.targetDetector = &detector;

    auto& handler = root.AddComponent<PlayerAttackHandler>();
    handler.controller = &attack;
    handler.health = own;
    handler.animationController = animator;
    handler.attackDetectionRange = stats.attackRange;
    handler.hitParticleTemplate = wiring.hitEffect;
    handler.damage = stats.damage;
    // A channel apart from the soldiers', so that a hit by the player character can be answered
    // differently, as by the shake of its view.
    handler.hitEvent = &engine.assets().Chan<HitInfo>(kPlayerHitChannel);
    attack.hitTriggerEvent.Add([&handler](GameObject* target) { handler.OnHitTrigger(target); });
    BindAttackEvents(
        *animator, [&handler] { handler.OnAttack(); }, [&handler] { handler.OnAttackCompleted(); });

    AddHealthParts(root, *health, stats, wiring, animator, UnitKind::PlayerCharacter);

    auto& hurt = root.AddComponent<HurtEventReceiver>();
    hurt.health = own;
    hurt.hurtEvent = &engine.assets().Chan<>(kPlayerHurtChannel);

    // `model` must be the character's visible body: pieces it already has, found by name, are
    // taken over rather than built twice, and all stay hidden until a battle.
    AddArmor(root, model, stats, wiring, false);
}

}  // namespace content
