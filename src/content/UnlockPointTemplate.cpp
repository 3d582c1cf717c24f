/*
 * Turns the designer's JSON values into two templates, one that builds an unlock pad and one that
 * plays a particle burst. The content is read into a scratch settings object and checked as a
 * whole; once it passes, it is stored in the engine's assets and copied into the template
 * functions. Building a pad creates the zone, backgrounds, coin pile, canvas and camera first,
 * because the payment, label, counter and unlock components are then wired to them by pointer.
 * Pads and the rest of the game meet through named variables and channels in the assets.
 * BuildUnlockPointsInGame does nothing unless registration has succeeded before it.
 */
#include "content/UnlockPointTemplate.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/AssetReader.h"
#include "content/DataHandlers.h"
#include "content/Feedback.h"
#include "content/PileSetup.h"
#include "content/TemplateParts.h"
#include "core/DataCreationHandler.h"
#include "core/UnlockPointDataHandler.h"
#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/UiElements.h"
#include "platform/VirtualCamera.h"
#include "progression/DecreaseViewText.h"
#include "progression/ParticleManager.h"
#include "progression/PaymentController.h"
#include "progression/UnlockPoint.h"
#include "stack/StackController.h"

namespace content {

namespace {

using Game::Script::UnlockPoints::DecreaseViewText;
using Game::Script::UnlockPoints::ParticleManager;
using Game::Script::UnlockPoints::PaymentController;
using Game::Script::UnlockPoints::UnlockPoint;
using platform::Engine;
using platform::GameObject;
using platform::Json;

// --- Reading unlock_pad.json -------------------------------------------------------------------

// How this file words a value that must be above 0.
constexpr std::string_view kAboveZero = "must be greater than 0";
// Reads a vector, then rejects it at the first axis that is zero or negative, so one bad vector
// gives one message. By then `out` already holds the rejected numbers; callers pass a scratch
// object that is thrown away on failure.
template <glm::length_t N>
bool PositiveVec(AssetReader& read, const Json& object, const std::string& field, std::string_view name,
                 glm::vec<N, float>& out) {
    if (!read.Vec(object, field, name, out)) return false;
    for (glm::length_t i = 0; i < N; ++i) {
        if (out[i] <= 0.0f)
            return read.Fail(AssetReader::Join(field, name), "must be greater than 0 on every axis");
    }
    return true;
}

// The caller ignores the result, because the reader remembers what went wrong. When the key check
// fails on something that is still an object, reading goes on so that the fields are checked as
// well; anything but an object stops here.
bool ReadPile(AssetReader& read, const Json& pile, PadPileLayout& out) {
    if (!read.Exactly(pile, "pile",
                      {"position", "itemLimit", "moveDuration", "arcHeight", "space", "groundSize"}) &&
        !pile.is_object()) {
        return false;
    }
    // The braced list is evaluated in full before All sees it, so one bad field does not keep the
    // others from being checked. Inside an entry, && runs the wait limit only on a number that has
    // passed the first test.
    read.All({read.Vec(pile, "pile", "position", out.position),
              read.WholeAtLeast(pile, "pile", "itemLimit", 1, out.itemLimit),
              read.NotNegative(pile, "pile", "moveDuration", out.moveDuration) &&
                  read.NotLongerThanAWait("pile", "moveDuration", out.moveDuration),
              read.Number(pile, "pile", "arcHeight", out.arcHeight),
              read.Vec(pile, "pile", "space", out.space)});
    if (read.Vec(pile, "pile", "groundSize", out.groundSize)) {
        for (int axis = 0; axis < 2; ++axis) {
            // The size is stored as floats but counts places, so fractions are refused: 3.0
            // passes, 2.5 differs from its floor of 2 and fails, and 0 fails for being below 1.
            const float size = out.groundSize[axis];
            if (size < 1.0f || size != std::floor(size))
                read.Fail("pile.groundSize", "must be whole numbers of at least 1 × 1");
        }
    }
    // Asks the reader instead of combining results, since the loop above drops what Fail returns.
    return !read.Reported("pile");
}

bool ReadCamera(AssetReader& read, const Json& camera, UnlockPadSettings& out) {
    if (!read.Exactly(camera, "focusCamera", {"offset", "fieldOfView", "blendTime", "priority"}) &&
        !camera.is_object()) {
        return false;
    }
    // The squared length is compared, so the limit of 1e-6 refuses offsets shorter than 0.001.
    // BuildFocusCamera turns the negated offset into a rotation, and a zero vector has no
    // direction to turn to.
    if (read.Vec(camera, "focusCamera", "offset", out.cameraOffset) &&
        glm::dot(out.cameraOffset, out.cameraOffset) < 1e-6f) {
        read.Fail("focusCamera.offset", "must not be zero: the view needs a direction to look along");
    }
    // Both ends are excluded: 179 passes, 180 does not. At 180 degrees the tangent of the half
    // angle, which a perspective view is built from, has no finite value.
    if (read.Above(camera, "focusCamera", "fieldOfView", 0.0f, out.cameraFieldOfView, kAboveZero) &&
        out.cameraFieldOfView >= 180.0f) {
        read.Fail("focusCamera.fieldOfView", "must be below 180 degrees");
    }
    read.All({read.NotNegative(camera, "focusCamera", "blendTime", out.cameraBlendTime) &&
                  read.NotLongerThanAWait("focusCamera", "blendTime", out.cameraBlendTime),
              read.WholeAtLeast(camera, "focusCamera", "priority", 0, out.cameraPriority)});
    return !read.Reported("focusCamera");
}

// Works as ReadPile does: a wrong set of keys alone does not end the reading, and the reader's own
// record decides the result.
bool ReadBurst(AssetReader& read, const Json& burst, UnlockBurstSettings& out) {
    if (!read.Exactly(burst, "burst",
                      {"burstCount", "speed", "lifetime", "size", "color", "spreadAngle", "gravity"}) &&
        !burst.is_object()) {
        return false;
    }
    read.All({read.WholeAtLeast(burst, "burst", "burstCount", 1, out.burstCount),
              read.NotNegative(burst, "burst", "speed", out.speed),
              read.Above(burst, "burst", "lifetime", 0.0f, out.lifetime, kAboveZero) &&
                  read.NotLongerThanAWait("burst", "lifetime", out.lifetime),
              read.Above(burst, "burst", "size", 0.0f, out.size, kAboveZero)});
    if (read.Vec(burst, "burst", "color", out.color)) {
        // Alpha is held to the same range as the colours. The loop does not stop at the first bad
        // channel, so two of them call Fail twice for the same field.
        for (int channel = 0; channel < 4; ++channel) {
            if (out.color[channel] < 0.0f || out.color[channel] > 1.0f)
                read.Fail("burst.color", "must be four numbers between 0 and 1 (red, green, blue, alpha)");
        }
    }
    // Gravity gets no sign check here, unlike the speed above.
    read.All({read.Between(burst, "burst", "spreadAngle", 0.0f, 180.0f, out.spreadAngle),
              read.Number(burst, "burst", "gravity", out.gravity)});
    return !read.Reported("burst");
}

// --- Building ----------------------------------------------------------------------------------

const platform::Material* PadMaterial(Engine& engine, std::string_view part, const glm::vec4& color,
                                      const glm::vec3& emission = glm::vec3(0.0f)) {
    // Materials are shared by name: the first pad adds "UnlockPad/Border" and later pads get that
    // same one back. The colour and emission passed in count just for that first call, so a part
    // that needs another look needs another name.
    platform::Materials& materials = platform::Materials::In(engine.assets());
    const std::string name = "UnlockPad/" + std::string(part);
    if (const platform::Material* existing = materials.Find(name)) return existing;
    return materials.Add(platform::Material{name, color, emission});
}

// The position is set after the object has its parent, so it is relative to that parent and the
// part moves with the pad.
GameObject& Part(Engine& engine, GameObject& parent, std::string_view name, const glm::vec3& localPosition) {
    GameObject& part = engine.CreateObject(std::string(name), &parent.transform());
    part.transform().SetLocalPosition(localPosition);
    return part;
}

// A flat image on the ground; its transform rests at the payment's rest scale, so the mesh is
// sized for that scale.
platform::Transform& Background(Engine& engine, GameObject& parent, std::string_view name,
                                const glm::vec2& size, float height, const platform::Material* material) {
    GameObject& image = Part(engine, parent, name, {0.0f, height, 0.0f});
    image.transform().SetLocalScale(glm::vec3(PaymentController::kRestScale));
    auto& mesh = image.AddComponent<platform::MeshRenderer>(platform::PrimitiveShape::Box, material);
    // Dividing by the rest scale cancels the scale set on the transform. With a rest scale of 1.4,
    // a 2.6 wide pad gets a mesh of about 1.86, which shows as 2.6 at rest and as about 2.97 when
    // the transform is scaled to 1.6. The thickness is divided too and comes out at 0.02.
    mesh.localScale = glm::vec3(size.x, 0.02f, size.y) / PaymentController::kRestScale;
    return image.transform();
}

void ConfigurePile(StackController& pile, const PadPileLayout& layout) {
    pile.moveDuration = layout.moveDuration;
    pile.itemLimit = layout.itemLimit;
    // Up and down again along the flight: the same arc the island's piles use.
    pile.movementYCurve = PileArc(layout.arcHeight);
    pile.grid.direction = QueueDirection::Y;
    pile.grid.space = layout.space;
    pile.grid.groundSize = layout.groundSize;
}

// Pointers to the canvas parts that BuildPad hands to the payment and the unlock point. It owns
// nothing; the objects belong to the scene and this struct is dropped once the pad is wired.
struct PadView {
    platform::Canvas* canvas;
    GameObject* label;
    platform::Text* text;
    platform::Image* coin;
    platform::Image* fill;
};

// Names the station a pad builds, from its record's unlock key. The record comes with Init, after
// the pad was built, and a pad is never given another; looked at each frame, it costs a string
// compare.
class StationLabel : public platform::Component {
public:
    // Set by BuildPad after the component is added; until then, and until the payment has its
    // record, LateUpdate does nothing.
    PaymentController* payment = nullptr;
    platform::Text* name = nullptr;
    platform::Image* icon = nullptr;

    void LateUpdate() override {
        if (payment == nullptr || payment->data == nullptr) return;
        const std::string& key = payment->data->unlockItemKey.value();
        // The flag matters for an empty key: key_ starts out empty too, so a comparison alone
        // would take such a record as already shown and leave the icon as it was built.
        if (shown_ && key == key_) return;
        shown_ = true;
        key_ = key;
        // For an unknown key the title's name is a view into `key` itself, so it is copied into
        // the text at once and not kept.
        const StationTitle title = StationTitleOf(key);
        if (name != nullptr) name->text = std::string(title.name);
        if (icon != nullptr) {
            icon->sprite = std::string(title.icon);
            // Without an icon the whole object is switched off, not just left with an empty
            // sprite. A known key switches it on again.
            icon->gameObject().SetActive(!title.icon.empty());
        }
    }

private:
    // The key whose title is on display; it means nothing while shown_ is false.
    std::string key_;
    bool shown_ = false;
};

struct StationParts {
    platform::Text* name;
    platform::Image* icon;
};

// Over the ring: a dark plate with the station's icon and name, so the price is not all a new
// player sees.
StationParts BuildStation(Engine& engine, GameObject& canvas) {
    GameObject& station = Part(engine, canvas, kPadStation, glm::vec3(0.0f));
    Rect(station, {236.0f, 60.0f}, {0.5f, 0.0f}, {0.0f, -34.0f});
    auto& plate = station.AddComponent<platform::Image>();
    plate.color = {0.08f, 0.1f, 0.16f, 0.72f};
    // The icon takes 8 + 48 = 56 units from the left and the name 6 + 172 = 178 from the right,
    // which leaves 2 of the plate's 236. Widening one means narrowing the other.
    GameObject& iconObject = Part(engine, station, kPadStationIcon, glm::vec3(0.0f));
    Rect(iconObject, {48.0f, 48.0f}, {0.0f, 0.5f}, {8.0f, 0.0f});
    auto& icon = iconObject.AddComponent<platform::Image>();
    GameObject& nameObject = Part(engine, station, kPadStationName, glm::vec3(0.0f));
    Rect(nameObject, {172.0f, 52.0f}, {1.0f, 0.5f}, {-6.0f, 0.0f});
    auto& name = nameObject.AddComponent<platform::Text>();
    name.fontSize = 34.0f;
    name.alignment = platform::TextAlign::Center;
    return {&name, &icon};
}

// Builds the ring with its fill and the price label on one world canvas, and returns the parts
// that other components must reach. BuildStation later adds the title plate to the same canvas, so
// hiding the canvas hides all of it.
PadView BuildCanvas(Engine& engine, GameObject& root, const UnlockPadSettings& settings) {
    GameObject& canvasObject = Part(engine, root, kPadCanvas, glm::vec3(0.0f));
    auto& canvas = canvasObject.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    canvas.worldOffset = {0.0f, settings.labelHeight, 0.0f};
    canvas.referenceSize = {240.0f, 240.0f};

    GameObject& gauge = Part(engine, canvasObject, kPadGauge, glm::vec3(0.0f));
    Rect(gauge, {200.0f, 200.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    auto& ring = gauge.AddComponent<platform::Image>();
    ring.sprite = "UnlockPad/Ring";
    ring.color = {0.0f, 0.0f, 0.0f, 0.35f};
    // Same sprite and size as its parent ring, so the golden part covers the dark ring exactly as
    // it fills. A change to one has to be made to the other.
    GameObject& fillObject = Part(engine, gauge, kPadFill, glm::vec3(0.0f));
    Rect(fillObject, {200.0f, 200.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    auto& fill = fillObject.AddComponent<platform::Image>();
    fill.sprite = "UnlockPad/Ring";
    fill.color = {1.0f, 0.84f, 0.05f, 1.0f};
    fill.fillMethod = platform::Image::FillMethod::Radial;
    fill.SetFillAmount(settings.initialFill);

    GameObject& label = Part(engine, canvasObject, kPadLabel, glm::vec3(0.0f));
    Rect(label, {200.0f, 80.0f}, {0.5f, 0.5f}, {0.0f, 0.0f});
    // Coin and number share the label's 200 units without a gap: 12 + 56 = 68 from the left and
    // 120 + 12 = 132 from the right.
    GameObject& coinObject = Part(engine, label, kPadCoinIcon, glm::vec3(0.0f));
    Rect(coinObject, {56.0f, 56.0f}, {0.0f, 0.5f}, {12.0f, 0.0f});
    auto& coin = coinObject.AddComponent<platform::Image>();
    coin.sprite = "Icons/Gold";
    coin.color = {1.0f, 0.84f, 0.05f, 1.0f};
    GameObject& textObject = Part(engine, label, kPadResourcesText, glm::vec3(0.0f));
    Rect(textObject, {120.0f, 70.0f}, {1.0f, 0.5f}, {-12.0f, 0.0f});
    auto& text = textObject.AddComponent<platform::Text>();
    text.fontSize = 56.0f;
    text.alignment = platform::TextAlign::Center;
    // Shown by the payment's Init, once the label has its number.
    label.SetActive(false);
    return {&canvas, &label, &text, &coin, &fill};
}

platform::VirtualCamera& BuildFocusCamera(Engine& engine, GameObject& root,
                                          const UnlockPadSettings& settings) {
    GameObject& view = Part(engine, root, kPadFocusCamera, settings.cameraOffset);
    // Looking along the negated offset points the view back at the pad's origin: from {0, 10, -7}
    // the direction is {0, -10, 7}.
    view.transform().SetRotation(platform::LookRotation(-settings.cameraOffset));
    auto& camera = view.AddComponent<platform::VirtualCamera>();
    camera.fieldOfView = settings.cameraFieldOfView;
    camera.blendTime = settings.cameraBlendTime;
    camera.priority = settings.cameraPriority;
    return camera;
}

// Runs for each object made from the template. The order counts: a component can be wired only to
// parts that exist, so the payment comes after the pile, canvas and camera, and the unlock point
// after the payment.
void BuildPad(GameObject& root, const UnlockPadSettings& settings) {
    Engine& engine = root.engine();
    platform::Assets& assets = engine.assets();
    root.SetTag(std::string(kUnlockPointTag));

    auto& zone = root.AddComponent<platform::BoxCollider>();
    zone.isTrigger = true;
    // padSize is a size on the ground, so its y becomes the zone's depth along z, and the height
    // is fixed at 1.
    zone.SetSize({settings.padSize.x, 1.0f, settings.padSize.y});

    GameObject& backgrounds = Part(engine, root, kPadBackgrounds, glm::vec3(0.0f));
    // The border lies under a background of 0.88 times its size, so it shows as a rim: 2.6 × 0.88
    // = 2.288, which leaves 0.156 on each side. The background sits 0.01 higher so that the two
    // flat faces do not share a plane and flicker.
    platform::Transform& border = Background(engine, backgrounds, "Border", settings.padSize, 0.01f,
                                             PadMaterial(engine, "Border", {1.0f, 1.0f, 1.0f, 0.9f}));
    platform::Transform& background =
        Background(engine, backgrounds, "Background", settings.padSize * 0.88f, 0.02f,
                   PadMaterial(engine, "Background", {0.2f, 0.55f, 0.95f, 0.85f}));

    GameObject& pileObject = Part(engine, root, kPadPile, settings.pile.position);
    auto& pile = pileObject.AddComponent<StackController>();
    ConfigurePile(pile, settings.pile);
    RaiseItemTransfers(pile);

    const PadView view = BuildCanvas(engine, root, settings);
    platform::VirtualCamera& camera = BuildFocusCamera(engine, root, settings);

    auto& payment = root.AddComponent<PaymentController>();
    payment.resourcesText = view.text;
    payment.fillImage = view.fill;
    // Refers to the shared variable instead of taking a copy, so a change to it can reach pads
    // that are already built. The numbers below are copied from the settings and stay as they were
    // when the template was registered.
    payment.itemDeliveryDelay = platform::ValueRef<float>(assets.Var<float>(kItemDeliveryDelayVariable));
    payment.stack = &pile;
    payment.itemImage = view.coin;
    payment.textParent = view.label;
    payment.focusCamera = &camera;
    payment.fillInterval = settings.fillInterval;
    payment.fillAmount = settings.fillAmount;
    payment.targetScale = settings.targetScale;
    payment.animationDuration = settings.animationDuration;
    // Both transforms were built at the payment's rest scale; an image added here needs the same,
    // or its size at rest will be off.
    payment.backgroundImages = {&border, &background};
    payment.ownerTriggerEvent = &assets.Chan<>(kOwnerTriggerChannel);

    const StationParts station = BuildStation(engine, view.canvas->gameObject());
    auto& label = root.AddComponent<StationLabel>();
    label.payment = &payment;
    label.name = station.name;
    label.icon = station.icon;

    // Sits on the pile's object but also needs the payment, which is why it is added this late.
    auto& counter = pileObject.AddComponent<DecreaseViewText>();
    counter.stack = &pile;
    counter.paymentController = &payment;

    auto& point = root.AddComponent<UnlockPoint>();
    point.canvas = view.canvas;
    point.onUnlock = &assets.Chan<int>(kOnUnlockChannel);
    point.paymentController = &payment;
    point.unlockPointCount = &assets.Var<int>(kUnlockPointCountVariable, 0);
    // Find looks the handlers up and does not create them, so they have to be in the assets by the
    // time a pad is built, though not yet at registration.
    point.unlockPointDataHandler =
        assets.Find<DataManagement::Handlers::UnlockPointDataHandler>("UnlockPointDataHandler");
    point.dataCreationHandler =
        assets.Find<DataManagement::Handlers::DataCreationHandler>(kDataCreationHandlerAsset);
    point.battleMode = &assets.Var<bool>(kUnlockBattleModeVariable, false);

    // The designer's bindings. Everything bound lives on this pad and goes with it.
    payment.onUnlocked.Add([&point] { point.Unlock(); });
    // The battle channels belong to the assets and outlast a pad. Their subscriptions are
    // therefore held by a component on the root, since the callbacks refer to this pad's unlock
    // point.
    auto& bindings = root.AddComponent<ChannelBindings>();
    bindings.subscriptions.push_back(
        assets.Chan<>(kUnlockBattleStartedChannel).Subscribe([&point] { point.OnBattleStart(); }));
    bindings.subscriptions.push_back(
        assets.Chan<>(kUnlockBattleEndedChannel).Subscribe([&point] { point.OnBattleEnd(); }));
}

void BuildBurst(GameObject& root, const UnlockBurstSettings& settings) {
    auto& effect = root.AddComponent<platform::ParticleEffect>();
    effect.burstCount = settings.burstCount;
    effect.speed = settings.speed;
    effect.lifetime = settings.lifetime;
    effect.size = settings.size;
    effect.color = settings.color;
    effect.spreadAngle = settings.spreadAngle;
    effect.gravity = settings.gravity;
    // The burst starts with the object, so whoever creates one from the template has nothing
    // further to call.
    effect.playOnEnable = true;
    // One burst per unlock for the whole game: each goes once its particles have died.
    effect.destroyWhenDone = true;
}

}  // namespace

// Matches the whole key, capitals included: "Store" finds its entry, while "store" falls through
// and is shown as written, without an icon.
StationTitle StationTitleOf(std::string_view unlockKey) {
    static constexpr struct {
        std::string_view key;
        StationTitle title;
    } kTitles[] = {
        {"Store", {"Store", "Icons/Store"}},
        {"Forest", {"Forest", "Icons/Wood"}},
        {"StoneMine", {"Stone mine", "Icons/Stone"}},
        {"CornFarm", {"Corn farm", "Icons/Corn"}},
        {"CrewHR", {"Hire crew", "Icons/Crew"}},
        {"WeaponGenerator", {"Weapons", "Icons/WeaponBox"}},
        {"BattleTrigger", {"Battle", "Icons/Sword"}},
        {"ArcherGenerator", {"Archers", "Icons/Bow"}},
        {"WarriorGenerator", {"Warriors", "Icons/Sword"}},
    };
    for (const auto& entry : kTitles) {
        if (entry.key == unlockKey) return entry.title;
    }
    // This name is a view of the caller's string, not of the static table, so it must not be kept
    // longer than that string.
    return {unlockKey, {}};
}

bool ReadUnlockPadSettings(const Json& json, std::string_view file, UnlockPadSettings& settings,
                           ContentError& error) {
    // The reader collects failures across all sections, so the results of the section readers can
    // be ignored and Ok() decides at the end.
    AssetReader read(file, error, AssetReader::kLargestNumber);
    UnlockPadSettings result;
    if (!read.Exactly(json, "",
                      {"itemDeliveryDelay", "fillInterval", "fillAmount", "initialFill", "targetScale",
                       "animationDuration", "padSize", "labelHeight", "pile", "focusCamera", "burst"}) &&
        !json.is_object()) {
        return false;
    }
    read.All({read.NotNegative(json, "", "itemDeliveryDelay", result.itemDeliveryDelay) &&
                  read.NotLongerThanAWait("", "itemDeliveryDelay", result.itemDeliveryDelay),
              read.NotNegative(json, "", "fillInterval", result.fillInterval) &&
                  read.NotLongerThanAWait("", "fillInterval", result.fillInterval)});
    // Zero is refused and 1 allowed. A step of 0.05 needs 20 steps for a whole gauge, which at an
    // interval of 0.02 seconds takes 0.4 seconds; a step of 1 fills it at once.
    if (read.Number(json, "", "fillAmount", result.fillAmount) &&
        (result.fillAmount <= 0.0f || result.fillAmount > 1.0f)) {
        read.Fail("fillAmount", "must be above 0 and at most 1, or the gauge would never climb");
    }
    read.All({read.Between(json, "", "initialFill", 0.0f, 1.0f, result.initialFill),
              PositiveVec(read, json, "", "targetScale", result.targetScale),
              read.NotNegative(json, "", "animationDuration", result.animationDuration) &&
                  read.NotLongerThanAWait("", "animationDuration", result.animationDuration),
              PositiveVec(read, json, "", "padSize", result.padSize),
              read.Number(json, "", "labelHeight", result.labelHeight)});
    if (const Json* pile = read.Member(json, "", "pile")) ReadPile(read, *pile, result.pile);
    if (const Json* camera = read.Member(json, "", "focusCamera")) ReadCamera(read, *camera, result);
    if (const Json* burst = read.Member(json, "", "burst")) ReadBurst(read, *burst, result.burst);
    if (!read.Ok()) return false;
    // Reached only when nothing was reported, so the caller gets a complete set of values or keeps
    // the old one.
    settings = result;
    return true;
}

bool RegisterUnlockPoints(Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kUnlockPadFile, error);
    if (!json) return false;
    return RegisterUnlockPoints(engine, *json, kUnlockPadFile, error);
}

// Checks come before the first write to the assets, which is why a failure leaves nothing half
// registered.
bool RegisterUnlockPoints(Engine& engine, const Json& content, std::string_view file, ContentError& error) {
    UnlockPadSettings settings;
    if (!ReadUnlockPadSettings(content, file, settings, error)) return false;

    platform::Assets& assets = engine.assets();
    assets.Object<UnlockPadSettings>(kUnlockPadSettingsAsset) = settings;
    // Sets the value as well as passing it as the default, so registering again with other content
    // also updates a variable that is already there.
    assets.Var<float>(kItemDeliveryDelayVariable, settings.itemDeliveryDelay)
        .SetValue(settings.itemDeliveryDelay);
    assets.Var<int>(kUnlockPointCountVariable, 0);
    assets.Chan<int>(kOnUnlockChannel);
    // The templates outlive this call, so they hold the settings by value. Changing the stored
    // settings object afterwards does not change the pads they build.
    engine.templates().Register(std::string(kUnlockPointTemplate),
                                [settings](GameObject& root) { BuildPad(root, settings); });
    engine.templates().Register(std::string(kUnlockParticleTemplate),
                                [burst = settings.burst](GameObject& root) { BuildBurst(root, burst); });
    return true;
}

void BuildUnlockPointsInGame(Engine& engine) {
    // Both the template and the stored settings are looked up, since either can be absent when
    // registration has not run or has failed.
    const platform::Template* burst = engine.templates().Load(kUnlockParticleTemplate);
    if (burst == nullptr || engine.assets().Find<UnlockPadSettings>(kUnlockPadSettingsAsset) == nullptr)
        return;
    GameObject& object = engine.CreateObject(std::string(kParticleManagerObject));
    auto& manager = object.AddComponent<ParticleManager>();
    manager.unlockParticle = burst;
    // Listens on the channel that the pads receive as onUnlock, so one manager serves all pads.
    // The subscription is kept on the manager's own object because the callback refers to that
    // manager.
    object.AddComponent<ChannelBindings>().subscriptions.push_back(
        engine.assets().Chan<int>(kOnUnlockChannel).Subscribe([&manager](const int& slotID) {
            manager.PlayUnlockParticle(slotID);
        }));
}

}  // namespace content
