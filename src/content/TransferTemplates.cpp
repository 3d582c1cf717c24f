#include "content/TransferTemplates.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/OnBoardingDataHandler.h"
#include "platform/Engine.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/SphereCollider.h"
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

// Small readers that name the failing field.
struct Reader {
    std::string_view file;
    ContentError& error;

    bool Fail(const std::string& field, const std::string& reason) {
        error = {std::string(file), field, reason};
        return false;
    }

    const Json* Member(const Json& object, const std::string& prefix, const char* name) {
        if (!object.is_object() || !object.contains(name)) {
            Fail(prefix + name, "missing");
            return nullptr;
        }
        return &object[name];
    }

    bool Number(const Json& object, const std::string& prefix, const char* name, float& out) {
        const Json* value = Member(object, prefix, name);
        if (value == nullptr) return false;
        return Number(*value, prefix + name, out);
    }
    bool Number(const Json& value, const std::string& field, float& out) {
        if (!value.is_number()) return Fail(field, "must be a number");
        const double read = value.get<double>();
        if (!std::isfinite(read) || std::abs(read) > 1e9) return Fail(field, "must be a finite number");
        out = static_cast<float>(read);
        return true;
    }
    bool Positive(const Json& object, const std::string& prefix, const char* name, float& out) {
        if (!Number(object, prefix, name, out)) return false;
        return out > 0 || Fail(prefix + name, "must be greater than 0");
    }
    bool NotNegative(const Json& object, const std::string& prefix, const char* name, float& out) {
        if (!Number(object, prefix, name, out)) return false;
        return out >= 0 || Fail(prefix + name, "must not be negative");
    }
    bool Count(const Json& object, const std::string& prefix, const char* name, int& out) {
        float read = 0;
        if (!Number(object, prefix, name, read)) return false;
        if (read < 1 || read != std::floor(read)) return Fail(prefix + name, "must be a whole number ≥ 1");
        out = static_cast<int>(read);
        return true;
    }
    bool Vec(const Json& object, const std::string& prefix, const char* name, float* out, std::size_t count) {
        const Json* value = Member(object, prefix, name);
        if (value == nullptr) return false;
        const std::string field = prefix + name;
        if (!value->is_array() || value->size() != count) {
            return Fail(field, "must be an array of " + std::to_string(count) + " numbers");
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (!Number((*value)[i], field + "[" + std::to_string(i) + "]", out[i])) return false;
        }
        return true;
    }
    // A misspelt member would otherwise be read as missing or silently ignored.
    bool Only(const Json& object, const std::string& prefix, std::initializer_list<std::string_view> names) {
        if (!object.is_object())
            return Fail(prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1), "must be an object");
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (std::find(names.begin(), names.end(), it.key()) == names.end()) {
                return Fail(prefix + it.key(), "unknown member");
            }
        }
        return true;
    }
    bool Text(const Json& object, const std::string& prefix, const char* name, std::string& out) {
        const Json* value = Member(object, prefix, name);
        if (value == nullptr) return false;
        if (!value->is_string() || value->get<std::string>().empty()) {
            return Fail(prefix + name, "must be a non-empty string");
        }
        out = value->get<std::string>();
        return true;
    }
};

bool ReadPileLayout(Reader& read, const Json& pile, const std::string& prefix, TransferPileLayout& out) {
    if (!read.Only(pile, prefix,
                   {"itemLimit", "moveDuration", "arcHeight", "space", "groundSize", "handOutRadius"}) ||
        !read.Count(pile, prefix, "itemLimit", out.itemLimit) ||
        !read.NotNegative(pile, prefix, "moveDuration", out.moveDuration) ||
        !read.Number(pile, prefix, "arcHeight", out.arcHeight) ||
        !read.Vec(pile, prefix, "space", &out.space.x, 3) ||
        !read.Vec(pile, prefix, "groundSize", &out.groundSize.x, 2)) {
        return false;
    }
    for (const float size : {out.groundSize.x, out.groundSize.y}) {
        if (size < 1 || size != std::floor(size)) {
            return read.Fail(prefix + "groundSize", "must be whole numbers of at least 1");
        }
    }
    return true;
}

bool ReadTrashBin(Reader& read, const Json& bin, TrashBinSettings& out) {
    const std::string prefix = "trashBin.";
    if (!read.Only(bin, prefix,
                   {"position", "zoneRadius", "bodyRadius", "itemLimit", "moveDuration", "arcHeight",
                    "mouthHeight", "squashScale", "squashDuration", "warningSignHeight", "warningEvent"}) ||
        !read.Vec(bin, prefix, "position", &out.position.x, 3) ||
        !read.Positive(bin, prefix, "zoneRadius", out.zoneRadius) ||
        !read.Positive(bin, prefix, "bodyRadius", out.bodyRadius) ||
        !read.Count(bin, prefix, "itemLimit", out.itemLimit) ||
        !read.NotNegative(bin, prefix, "moveDuration", out.moveDuration) ||
        !read.Number(bin, prefix, "arcHeight", out.arcHeight) ||
        !read.NotNegative(bin, prefix, "mouthHeight", out.mouthHeight) ||
        !read.Vec(bin, prefix, "squashScale", &out.squashScale.x, 3) ||
        !read.Positive(bin, prefix, "squashDuration", out.squashDuration) ||
        !read.NotNegative(bin, prefix, "warningSignHeight", out.warningSignHeight) ||
        !read.Text(bin, prefix, "warningEvent", out.warningEvent)) {
        return false;
    }
    if (out.bodyRadius >= out.zoneRadius) {
        return read.Fail(prefix + "bodyRadius",
                         "must be smaller than zoneRadius, or nobody could stand in the zone");
    }
    if (out.squashScale.x <= 0 || out.squashScale.y <= 0 || out.squashScale.z <= 0) {
        return read.Fail(prefix + "squashScale", "must be greater than 0 on every axis");
    }
    return true;
}

// --- Building ----------------------------------------------------------------------------------

// An arc that leaves and lands flat at the slot, `height` above the straight line halfway.
platform::Curve Arc(float height) {
    return platform::Curve(
        {{0.0f, 0.0f, 0.0f, 4.0f * height}, {0.5f, height, 0.0f, 0.0f}, {1.0f, 0.0f, -4.0f * height, 0.0f}});
}

void ConfigureStack(StackController& stack, const TransferPileLayout& layout) {
    stack.itemLimit = layout.itemLimit;
    stack.moveDuration = layout.moveDuration;
    stack.movementYCurve = Arc(layout.arcHeight);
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
    stack.movementYCurve = Arc(settings.arcHeight);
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
    const float height = settings.mouthHeight > 0 ? settings.mouthHeight : 0.9f;
    auto& can = model.AddComponent<platform::MeshRenderer>(
        platform::PrimitiveShape::Cylinder, MaterialOf(engine, "TrashBin/Body", {0.24f, 0.33f, 0.3f, 1.0f}));
    can.localScale = {settings.bodyRadius * 2.0f, height, settings.bodyRadius * 2.0f};
    can.localOffset = {0.0f, height * 0.5f, 0.0f};
    auto& rim = model.AddComponent<platform::MeshRenderer>(
        platform::PrimitiveShape::Cylinder, MaterialOf(engine, "TrashBin/Rim", {0.16f, 0.2f, 0.19f, 1.0f}));
    rim.localScale = {settings.bodyRadius * 2.3f, 0.08f, settings.bodyRadius * 2.3f};
    rim.localOffset = {0.0f, height, 0.0f};

    GameObject& signHolder = engine.CreateObject("WarningSign", &root.transform());
    signHolder.transform().SetLocalPosition({0.0f, settings.warningSignHeight, 0.0f});
    GameObject& sign = engine.CreateObject("WarningSignImage", &signHolder.transform());
    auto& arrow = sign.AddComponent<platform::MeshRenderer>(
        platform::PrimitiveShape::Cone,
        MaterialOf(engine, "TrashBin/Warning", {0.95f, 0.25f, 0.12f, 1.0f}, {0.4f, 0.08f, 0.0f}));
    arrow.localScale = {0.5f, 0.6f, 0.5f};
    arrow.localRotation = platform::EulerDegrees({180.0f, 0.0f, 0.0f});  // points down at the bin
    sign.SetActive(false);

    auto& bin = model.AddComponent<TrashBinController>();
    bin.warningSignImage = &sign;
    bin.maxScale = settings.squashScale;
    bin.animationDuration = settings.squashDuration;
    bin.onBoardingDataHandler = onBoarding;

    // What lands is thrown away; the bin squashes, and the first item taken while the sign shows
    // marks the bin as used.
    const platform::Handle<ItemVisibilityController> killer(visibility);
    const platform::Handle<TrashBinController> looks(bin);
    stack.onAddItem.Add([killer](StackItem* item) {
        if (killer) killer->KillItem(item);
    });
    stack.onAddItem.Add([looks](StackItem*) {
        if (looks) looks->PlayTrashingAnimation();
    });
    stack.onAddItem.Add([looks](StackItem*) {
        if (looks) looks->DisableWarningSign();
    });
    root.AddComponent<ChannelBinding>().subscription =
        engine.assets().Chan<>(settings.warningEvent).Subscribe([looks] {
            if (looks) looks->EnableWarningSign();
        });
}

void BuildLoosePile(GameObject& root, const LoosePileSettings& settings) {
    auto& stack = root.AddComponent<StackController>();
    ConfigureStack(stack, settings.layout);
    AddZone(root, settings.handOutRadius);
    root.AddComponent<FreeStackController>().stack = &stack;
}

}  // namespace

bool ReadTransferSettings(const Json& json, std::string_view file, TransferSettings& settings,
                          ContentError& error) {
    Reader read{file, error};
    TransferSettings result;
    if (!read.Only(json, "", {"trashBin", "groundPile", "loosePile"})) return false;
    const Json* bin = read.Member(json, "", "trashBin");
    if (bin == nullptr || !ReadTrashBin(read, *bin, result.trashBin)) return false;
    const Json* ground = read.Member(json, "", "groundPile");
    if (ground == nullptr || !read.Only(*ground, "groundPile.", {"handOutRadius"}) ||
        !read.Positive(*ground, "groundPile.", "handOutRadius", result.groundPileHandOutRadius)) {
        return false;
    }
    const Json* loose = read.Member(json, "", "loosePile");
    if (loose == nullptr || !ReadPileLayout(read, *loose, "loosePile.", result.loosePile.layout) ||
        !read.Positive(*loose, "loosePile.", "handOutRadius", result.loosePile.handOutRadius)) {
        return false;
    }
    settings = std::move(result);
    return true;
}

bool RegisterTransfer(platform::Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kTransferFile, error);
    if (!json) return false;
    TransferSettings settings;
    if (!ReadTransferSettings(*json, kTransferFile, settings, error)) return false;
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

const TransferSettings& TransferSettingsOf(platform::Engine& engine) {
    return engine.assets().Object<TransferSettings>(kTransferSettingsAsset);
}

void BuildGroundPileHandOut(platform::Engine& engine, StackController& groundStack) {
    GameObject& pile = groundStack.gameObject();
    AddZone(pile, TransferSettingsOf(engine).groundPileHandOutRadius);
    pile.AddComponent<FreeStackController>().stack = &groundStack;
}

GameObject* BuildTrashBin(platform::Engine& engine, const glm::vec3& position) {
    const platform::Template* source = engine.templates().Load(kTrashBinTemplate);
    if (source == nullptr) return nullptr;
    return engine.Instantiate(*source, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace content
