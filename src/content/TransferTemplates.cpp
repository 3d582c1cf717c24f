/*
 * Turns the transfer file's JSON into checked settings and builds the trash bin, the loose pile
 * and the ground pile's hand-out zone from them. RegisterTransfer comes first: it validates the
 * file into a local copy, moves that into a settings object kept in the engine's assets, and
 * registers two templates whose builders refer to that object. BuildTrashBin and
 * BuildGroundPileHandOut then work from what was registered. In a finished bin the stack's
 * onAddItem event drives the removal of the item, the squash, the puff and the sign, while a named
 * channel turns the sign on.
 */
#include "content/TransferTemplates.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "content/AssetReader.h"
#include "content/PileSetup.h"
#include "core/OnBoardingDataHandler.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/SphereCollider.h"
#include "platform/UiElements.h"
#include "stack/FreeStackController.h"
#include "stack/ItemReceiver.h"
#include "stack/ItemVisibilityController.h"
#include "stack/StackController.h"
#include "stack/TrashBinController.h"

namespace content {

namespace {

using platform::GameObject;
using platform::Json;

// --- Reading the file --------------------------------------------------------------------------

// How this file words a value that must be above 0.
constexpr std::string_view kAboveZero = "must be greater than 0";

// A misspelt member would otherwise be read as missing or silently ignored.
bool Only(AssetReader& read, const Json& object, const std::string& field,
          std::initializer_list<std::string_view> names) {
    return read.OnlyMembers(object, field, names, "unknown member");
}

// Gives up early only when the value is not an object. An object with an unknown member is still
// read to the end, so its other fields get checked too. "handOutRadius" is among the allowed names
// although it is read by ReadTransferSettings; without it here, a valid loose pile would be
// refused.
bool ReadPileLayout(AssetReader& read, const Json& pile, const std::string& field, TransferPileLayout& out) {
    if (!Only(read, pile, field,
              {"itemLimit", "moveDuration", "arcHeight", "space", "groundSize", "handOutRadius"}) &&
        !pile.is_object()) {
        return false;
    }
    // The braced list evaluates its readings from left to right before All sees the results, so
    // one bad field does not keep the next from being checked. Inside an entry the && does stop:
    // the upper limit on a duration is tested only once the number itself was read properly.
    read.All({read.WholeAtLeast(pile, field, "itemLimit", 1, out.itemLimit),
              read.NotNegative(pile, field, "moveDuration", out.moveDuration) &&
                  read.NotLongerThanAWait(field, "moveDuration", out.moveDuration),
              read.Number(pile, field, "arcHeight", out.arcHeight),
              read.Vec(pile, field, "space", out.space)});
    if (read.Vec(pile, field, "groundSize", out.groundSize)) {
        // Both axes are checked, so two bad values are two failures. 0 fails the lower bound, and
        // 2.5 fails because its floor is 2; 3 passes both tests.
        for (const float size : {out.groundSize.x, out.groundSize.y}) {
            if (size < 1 || size != std::floor(size))
                read.Fail(AssetReader::Join(field, "groundSize"), "must be whole numbers of at least 1");
        }
    }
    // The reader already knows what went wrong under this field, so the results of the single
    // readings above need not be collected.
    return !read.Reported(field);
}

// Writes into `out` as it goes, so a failed read can leave it half filled. ReadTransferSettings
// therefore passes a scratch object and throws it away on any error.
bool ReadTrashBin(AssetReader& read, const Json& bin, TrashBinSettings& out) {
    const std::string field = "trashBin";
    if (!Only(read, bin, field,
              {"position", "zoneRadius", "bodyRadius", "itemLimit", "moveDuration", "arcHeight",
               "mouthHeight", "squashScale", "squashDuration", "warningSignHeight", "warningEvent"}) &&
        !bin.is_object()) {
        return false;
    }
    read.Vec(bin, field, "position", out.position);
    // The radii are compared only when both were read, since otherwise one of them would not be
    // the file's value. Equal radii are refused as well: with 1 and 1 the solid body would fill
    // the whole zone.
    if (read.All({read.Above(bin, field, "zoneRadius", 0.0f, out.zoneRadius, kAboveZero),
                  read.Above(bin, field, "bodyRadius", 0.0f, out.bodyRadius, kAboveZero)}) &&
        out.bodyRadius >= out.zoneRadius) {
        read.Fail(field + ".bodyRadius",
                  "must be smaller than zoneRadius, or nobody could stand in the zone");
    }
    read.All({read.WholeAtLeast(bin, field, "itemLimit", 1, out.itemLimit),
              read.NotNegative(bin, field, "moveDuration", out.moveDuration) &&
                  read.NotLongerThanAWait(field, "moveDuration", out.moveDuration),
              read.Number(bin, field, "arcHeight", out.arcHeight),
              read.NotNegative(bin, field, "mouthHeight", out.mouthHeight)});
    if (read.Vec(bin, field, "squashScale", out.squashScale) &&
        (out.squashScale.x <= 0 || out.squashScale.y <= 0 || out.squashScale.z <= 0)) {
        read.Fail(field + ".squashScale", "must be greater than 0 on every axis");
    }
    // Unlike moveDuration, which may be 0, the squash has to take some time.
    read.All({read.Above(bin, field, "squashDuration", 0.0f, out.squashDuration, kAboveZero) &&
                  read.NotLongerThanAWait(field, "squashDuration", out.squashDuration),
              read.NotNegative(bin, field, "warningSignHeight", out.warningSignHeight),
              read.NonEmptyText(bin, field, "warningEvent", out.warningEvent)});
    return !read.Reported(field);
}

// --- Building ----------------------------------------------------------------------------------

void ConfigureStack(StackController& stack, const TransferPileLayout& layout) {
    // Serves piles whose items stay visible in a grid. The trash bin sets up its stack by itself,
    // because its slots all share one point.
    stack.itemLimit = layout.itemLimit;
    stack.moveDuration = layout.moveDuration;
    stack.movementYCurve = PileArc(layout.arcHeight);
    stack.grid.direction = QueueDirection::Y;
    stack.grid.space = layout.space;
    stack.grid.groundSize = layout.groundSize;
}

platform::SphereCollider& AddZone(GameObject& object, float radius) {
    auto& zone = object.AddComponent<platform::SphereCollider>();
    zone.isTrigger = true;
    zone.SetRadius(radius);
    return zone;
}

// The first colour and emission given for a name stay with it, so every further bin shares the
// same body, rim and warning materials.
const platform::Material* MaterialOf(platform::Engine& engine, const char* name, const glm::vec4& color,
                                     const glm::vec3& emission = glm::vec3(0.0f)) {
    platform::Materials& materials = platform::Materials::In(engine.assets());
    if (const platform::Material* existing = materials.Find(name)) return existing;
    return materials.Add(platform::Material{name, color, emission});
}

// Keeps a channel subscription for as long as its object lives: the designer's binding of a
// channel to an operation of the object.
class ChannelBinding : public platform::Component {
public:
    platform::Subscription subscription;
};

// The zone, the stack, the receiver and the item killer sit on the root, while the visible can is
// a separate child that carries the TrashBinController. Keep it that way when adding parts:
// whatever hangs under "Model" takes part in the squash, and the mouth, the sign and the label
// must not.
void BuildTrashBinObject(GameObject& root, const TrashBinSettings& settings,
                         DataManagement::Handlers::OnBoardingDataHandler* onBoarding) {
    platform::Engine& engine = root.engine();
    AddZone(root, settings.zoneRadius);

    GameObject& mouth = engine.CreateObject("Mouth", &root.transform());
    mouth.transform().SetLocalPosition({0.0f, settings.mouthHeight, 0.0f});
    auto& stack = root.AddComponent<StackController>();
    stack.stackPoint = &mouth.transform();
    stack.itemLimit = settings.itemLimit;
    stack.moveDuration = settings.moveDuration;
    stack.movementYCurve = PileArc(settings.arcHeight);
    // Every slot is the mouth: thrown items vanish there instead of piling up.
    stack.grid.space = glm::vec3(0.0f);
    // The bin squashes instead of each item pulsing.
    stack.shouldScaleTheAddedItem = false;
    root.AddComponent<ItemReceiver>().stack = &stack;
    auto& visibility = root.AddComponent<ItemVisibilityController>();

    // Solid, so the player walks up to the bin rather than through it; not scaled by the squash.
    GameObject& body = engine.CreateObject("Body", &root.transform());
    body.AddComponent<platform::SphereCollider>().SetRadius(settings.bodyRadius);

    GameObject& model = engine.CreateObject("Model", &root.transform());
    // The reader accepts a mouthHeight of 0, which would give a can without height, so the model
    // falls back to 0.9. The mouth itself stays at the height from the file.
    const float height = settings.mouthHeight > 0 ? settings.mouthHeight : 0.9f;
    auto& can = model.AddComponent<platform::MeshRenderer>(
        platform::PrimitiveShape::Cylinder, MaterialOf(engine, "TrashBin/Body", {0.24f, 0.33f, 0.3f, 1.0f}));
    // Twice the radius makes the can as wide as its solid sphere. With a bodyRadius of 0.5 the can
    // is 1.0 wide and the rim 1.15, so the rim stands out by 0.075 all round.
    can.localScale = {settings.bodyRadius * 2.0f, height, settings.bodyRadius * 2.0f};
    can.localOffset = {0.0f, height * 0.5f, 0.0f};
    auto& rim = model.AddComponent<platform::MeshRenderer>(
        platform::PrimitiveShape::Cylinder, MaterialOf(engine, "TrashBin/Rim", {0.16f, 0.2f, 0.19f, 1.0f}));
    rim.localScale = {settings.bodyRadius * 2.3f, 0.08f, settings.bodyRadius * 2.3f};
    rim.localOffset = {0.0f, height, 0.0f};

    // The holder carries the height and stays active; only the image below it is switched on and
    // off.
    GameObject& signHolder = engine.CreateObject("WarningSign", &root.transform());
    signHolder.transform().SetLocalPosition({0.0f, settings.warningSignHeight, 0.0f});
    GameObject& sign = engine.CreateObject("WarningSignImage", &signHolder.transform());
    auto& arrow = sign.AddComponent<platform::MeshRenderer>(
        platform::PrimitiveShape::Cone,
        MaterialOf(engine, "TrashBin/Warning", {0.95f, 0.25f, 0.12f, 1.0f}, {0.4f, 0.08f, 0.0f}));
    arrow.localScale = {0.5f, 0.6f, 0.5f};
    arrow.localRotation = platform::EulerDegrees({180.0f, 0.0f, 0.0f});  // points down at the bin
    // Hidden from the start, until the warning channel is raised.
    sign.SetActive(false);

    // A new player must be able to tell what the can is before it eats a bag: a name over it,
    // and a puff from the mouth for every item it takes.
    GameObject& labelObject = engine.CreateObject(std::string(kTrashBinLabel), &root.transform());
    auto& label = labelObject.AddComponent<platform::Canvas>();
    label.space = platform::Canvas::Space::World;
    // Measured from the can's height, so the label keeps its distance when the designer changes
    // the mouth: a can 1.2 high has its label at 2.1.
    label.worldOffset = {0.0f, height + 0.9f, 0.0f};
    label.referenceSize = {320.0f, 120.0f};
    // The lambda captures locals by reference, so it must not be kept beyond this function. The
    // rectangle is 1.2 times the font size high, which leaves some room around the letters: 56
    // gives 67.2.
    const auto line = [&engine, &labelObject](const char* name, const char* words, float y, float size,
                                              const glm::vec4& colour) {
        GameObject& object = engine.CreateObject(name, &labelObject.transform());
        auto& rect = platform::UiRect::Of(object);
        rect.anchor = rect.pivot = {0.5f, 0.5f};
        rect.anchoredPosition = {0.0f, y};
        rect.size = {320.0f, size * 1.2f};
        auto& text = object.AddComponent<platform::Text>();
        text.text = words;
        text.fontSize = size;
        text.alignment = platform::TextAlign::Center;
        text.color = colour;
    };
    GameObject& plate = engine.CreateObject("Plate", &labelObject.transform());
    auto& plateRect = platform::UiRect::Of(plate);
    plateRect.anchor = plateRect.pivot = {0.5f, 0.5f};
    plateRect.size = {320.0f, 120.0f};
    plate.AddComponent<platform::Image>().color = {0.1f, 0.12f, 0.12f, 0.7f};
    // Positions count from the plate's centre with y downwards, so the name at -22 is above the
    // hint at 30. The name reaches up to -55.6 and the hint down to 50.4, both within the plate's
    // 60 either way. Check these sums again when changing a font size.
    line("Name", "TRASH", -22.0f, 56.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    line("Hint", "empties your bag", 30.0f, 34.0f, {1.0f, 0.86f, 0.6f, 1.0f});

    auto& puff = mouth.AddComponent<platform::ParticleEffect>();
    // A new bin must not puff by itself; the onAddItem listener below plays the effect.
    puff.playOnEnable = false;
    puff.burstCount = 6;
    puff.speed = 2.0f;
    puff.lifetime = 0.4f;
    puff.size = 0.14f;
    puff.spreadAngle = 50.0f;
    puff.gravity = 5.0f;
    puff.color = {0.55f, 0.6f, 0.55f, 1.0f};

    auto& bin = model.AddComponent<TrashBinController>();
    bin.warningSignImage = &sign;
    bin.maxScale = settings.squashScale;
    bin.animationDuration = settings.squashDuration;
    bin.onBoardingDataHandler = onBoarding;

    // What lands is thrown away; the bin squashes, and the first item taken while the sign shows
    // marks the bin as used.
    const platform::Handle<ItemVisibilityController> killer(visibility);
    const platform::Handle<TrashBinController> looks(bin);
    // This is the one listener that touches the item. The other three ignore their argument, and a
    // new one should do the same unless it is certain that the item has not been killed yet.
    stack.onAddItem.Add([killer](StackItem* item) {
        if (killer) killer->KillItem(item);
    });
    stack.onAddItem.Add([looks](StackItem*) {
        if (looks) looks->PlayTrashingAnimation();
    });
    stack.onAddItem.Add([effect = platform::Handle<platform::ParticleEffect>(puff)](StackItem*) {
        if (effect) effect->Play();
    });
    // Called for every item that lands, not just for the first one after a warning.
    stack.onAddItem.Add([looks](StackItem*) {
        if (looks) looks->DisableWarningSign();
    });
    // The channel belongs to the engine's assets and can outlive the bin, so the subscription is
    // stored on the root and ends with it.
    root.AddComponent<ChannelBinding>().subscription =
        engine.assets().Chan<>(settings.warningEvent).Subscribe([looks] {
            if (looks) looks->EnableWarningSign();
        });
}

// One zone serves the whole pile, and its radius comes from handOutRadius rather than from the
// pile's ground size. Unlike the bin, the pile gets no ItemReceiver here.
void BuildLoosePile(GameObject& root, const LoosePileSettings& settings) {
    auto& stack = root.AddComponent<StackController>();
    ConfigureStack(stack, settings.layout);
    AddZone(root, settings.handOutRadius);
    root.AddComponent<FreeStackController>().stack = &stack;
}

}  // namespace

// Everything is read into `result`, which replaces `settings` only when the reader has no
// complaint. A caller's old values therefore survive a bad file untouched.
bool ReadTransferSettings(const Json& json, std::string_view file, TransferSettings& settings,
                          ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    TransferSettings result;
    if (!Only(read, json, "", {"trashBin", "groundPile", "loosePile"}) && !json.is_object()) return false;
    if (const Json* bin = read.Member(json, "", "trashBin")) ReadTrashBin(read, *bin, result.trashBin);
    // The radius is read even when the object also has an unknown member, so both mistakes are
    // looked at in one go.
    if (const Json* ground = read.Member(json, "", "groundPile");
        ground != nullptr && (Only(read, *ground, "groundPile", {"handOutRadius"}) || ground->is_object())) {
        read.Above(*ground, "groundPile", "handOutRadius", 0.0f, result.groundPileHandOutRadius, kAboveZero);
    }
    // Here the radius waits for a good layout: as long as something in the layout is wrong,
    // handOutRadius is not checked.
    if (const Json* loose = read.Member(json, "", "loosePile");
        loose != nullptr && ReadPileLayout(read, *loose, "loosePile", result.loosePile.layout)) {
        read.Above(*loose, "loosePile", "handOutRadius", 0.0f, result.loosePile.handOutRadius, kAboveZero);
    }
    if (!read.Ok()) return false;
    settings = std::move(result);
    return true;
}

// Both steps that can fail come before the first change to the assets or the templates, so bad
// content leaves an earlier registration as it was.
bool RegisterTransfer(platform::Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kTransferFile, error);
    if (!json) return false;
    TransferSettings settings;
    if (!ReadTransferSettings(*json, kTransferFile, settings, error)) return false;
    // Overwritten in place rather than replaced by a new object, because the template builders
    // keep a reference to it. After a second call they build with the new values.
    TransferSettings& stored = engine.assets().Object<TransferSettings>(kTransferSettingsAsset);
    stored = std::move(settings);

    // The stored settings live as long as the app; the handler is looked up when a bin is built,
    // since the data handlers may be registered after this.
    engine.templates().Register(kTrashBinTemplate, [&engine, &stored](GameObject& root) {
        BuildTrashBinObject(
            root, stored.trashBin,
            engine.assets().Find<DataManagement::Handlers::OnBoardingDataHandler>("OnBoardingDataHandler"));
    });
    engine.templates().Register(kLoosePileTemplate,
                                [&stored](GameObject& root) { BuildLoosePile(root, stored.loosePile); });
    return true;
}

// Hands out the stored object itself, not a copy, so a reference that is kept shows the values of
// a later RegisterTransfer.
const TransferSettings& TransferSettingsOf(platform::Engine& engine) {
    return engine.assets().Object<TransferSettings>(kTransferSettingsAsset);
}

// Adds to a pile that already has its stack. Call it once per pile, since each call adds another
// zone and another controller. The radius is taken at this moment; registering again does not
// change a zone that is already built.
void BuildGroundPileHandOut(platform::Engine& engine, StackController& groundStack) {
    GameObject& pile = groundStack.gameObject();
    AddZone(pile, TransferSettingsOf(engine).groundPileHandOutRadius);
    pile.AddComponent<FreeStackController>().stack = &groundStack;
}

// Returns null when the template cannot be loaded, so the caller has to check the result.
GameObject* BuildTrashBin(platform::Engine& engine, const glm::vec3& position) {
    const platform::Template* source = engine.templates().Load(kTrashBinTemplate);
    if (source == nullptr) return nullptr;
    // glm's quaternion constructor takes w first, so this is the identity: the bin stands
    // unrotated.
    return engine.Instantiate(*source, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace content
