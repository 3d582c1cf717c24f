/*
 * Turns the hits and health changes of a battle into health bars, damage numbers, a hurt flash,
 * camera shake and a drained picture on death. The numbers behind them are read from a file,
 * checked, and kept as one settings object in the engine's assets, which the builders read as they
 * run; RegisterFeedback therefore has to come before them if the file's values are to count. The
 * damage number templates likewise have to be registered before BuildDamageNumbers loads them. The
 * builders only create objects and connect components to channels and health values; after that
 * the components react on their own.
 */
#include "content/CombatFeedback.h"

#include <memory>
#include <string>

#include "battle/CameraShakeEffect.h"
#include "battle/DamageInfo.h"
#include "battle/DamageInfoManager.h"
#include "battle/DamageUIEffect.h"
#include "battle/DeathEffect.h"
#include "battle/HealthBarController.h"
#include "characters/CharacterHealth.h"
#include "content/AssetReader.h"
#include "content/CombatParts.h"
#include "content/PlayerTemplate.h"
#include "content/TemplateParts.h"
#include "platform/CameraNoise.h"
#include "platform/ColorGrading.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Templates.h"
#include "platform/UiElements.h"

namespace content {

namespace {

using platform::Engine;
using platform::GameObject;

// Used both as the reference size of the bar's canvas and as the size of each slider in it, so the
// sliders cover the canvas exactly.
constexpr glm::vec2 kBarSize{110.0f, 16.0f};
constexpr glm::vec4 kOwnSideBar{0.36f, 0.86f, 0.38f, 1.0f};
constexpr glm::vec4 kEnemyBar{0.9f, 0.22f, 0.18f, 1.0f};
// Fill of the back slider, which shows where the front fill has already shrunk away.
constexpr glm::vec4 kLostPart{1.0f, 0.93f, 0.7f, 1.0f};
constexpr glm::vec4 kDealtColour{1.0f, 0.95f, 0.75f, 1.0f};
constexpr glm::vec4 kTakenColour{1.0f, 0.3f, 0.25f, 1.0f};
// The overlay art: a red that the flash group fades, light enough to see the fight through.
constexpr glm::vec4 kFlashColour{0.85f, 0.05f, 0.05f, 0.7f};

// Makes one centred slider as a child of the bar and starts it full. The slider belongs to the new
// child object, so the returned reference is good only while that object lives.
platform::Slider& BarSlider(GameObject& bar, const char* name, const glm::vec4& fill,
                            const glm::vec4& track) {
    GameObject& object = bar.engine().CreateObject(name, &bar.transform());
    Rect(object, kBarSize, {0.5f, 0.5f}, {0.0f, 0.0f});
    auto& slider = object.AddComponent<platform::Slider>();
    slider.fillColor = fill;
    slider.backgroundColor = track;
    slider.SetValue(1.0f);
    return slider;
}

// Fills a damage number template: the DamageInfo sits on the root, while the text and the fade
// group it drives sit on a child with its own world-space canvas. The settings are looked up
// inside the builder, so they are those in force when it runs, not when the template was
// registered.
void BuildDamageInfo(GameObject& root, const glm::vec4& colour) {
    const FeedbackSettings& settings = FeedbackSettingsOf(root.engine());
    auto& info = root.AddComponent<DamageInfo>();
    info.targetY = settings.damageNumberRise;
    info.effectDuration = settings.damageNumberSeconds;
    GameObject& label = root.engine().CreateObject("Text", &root.transform());
    auto& canvas = label.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    canvas.referenceSize = {180.0f, 70.0f};
    auto& group = label.AddComponent<platform::FadeGroup>();
    group.blocksInput = false;
    group.interactable = false;
    auto& text = label.AddComponent<platform::Text>();
    text.fontSize = 56.0f;
    text.color = colour;
    text.alignment = platform::TextAlign::Center;
    info.infoText = &text;
    info.canvasGroup = &group;
}

// A time of the file: from 0 (or above it, when `above`) to kLongestFeedback.
bool Seconds(AssetReader& read, const platform::Json& object, const std::string& field, std::string_view name,
             bool above, float& out) {
    float seconds = 0.0f;
    if (!read.Between(object, field, name, 0.0f, kLongestFeedback, seconds)) return false;
    if (above && seconds <= 0.0f) return read.Fail(AssetReader::Join(field, name), "must be above 0");
    out = seconds;
    return true;
}

}  // namespace

// Gathers the values in a local copy and hands them over only when the reader has recorded no
// problem, so a bad file leaves `settings` as it was.
bool ReadFeedbackSettings(const platform::Json& json, std::string_view file, FeedbackSettings& settings,
                          ContentError& error) {
    AssetReader read(file, error, AssetReader::kLargestNumber);
    // A failed field check ends the reading only if the value is no object at all. With an object
    // it goes on, so that one run can report problems in several sections; the sections below
    // follow the same pattern.
    if (!read.Exactly(json, "", {"healthBar", "damageNumbers", "hitShake", "deathGrading"}) &&
        !json.is_object())
        return false;
    FeedbackSettings result;
    if (const platform::Json* bar = read.Member(json, "", "healthBar");
        bar != nullptr && (read.Exactly(*bar, "healthBar", {"height"}) || bar->is_object())) {
        read.Between(*bar, "healthBar", "height", 0.0f, kFarthestFeedback, result.healthBarHeight);
    }
    if (const platform::Json* numbers = read.Member(json, "", "damageNumbers");
        numbers != nullptr &&
        (read.Exactly(*numbers, "damageNumbers", {"offset", "rise", "seconds"}) || numbers->is_object())) {
        glm::vec3 offset(0.0f);
        if (read.Vec(*numbers, "damageNumbers", "offset", offset)) {
            // The limit is on the straight distance, not on each axis: an offset of (3, 4, 0)
            // counts as 5 m.
            if (glm::length(offset) <= kFarthestFeedback) {
                result.damageNumberOffset = offset;
            } else {
                read.Fail("damageNumbers.offset",
                          "must lie within " + AssetReader::Format(kFarthestFeedback) + " m of the hit");
            }
        }
        read.Between(*numbers, "damageNumbers", "rise", 0.0f, kFarthestFeedback, result.damageNumberRise);
        // Must be above 0, unlike the shake and blend times below, where 0 is accepted.
        Seconds(read, *numbers, "damageNumbers", "seconds", true, result.damageNumberSeconds);
    }
    if (const platform::Json* shake = read.Member(json, "", "hitShake");
        shake != nullptr &&
        (read.Exactly(*shake, "hitShake", {"intensity", "seconds"}) || shake->is_object())) {
        read.Between(*shake, "hitShake", "intensity", 0.0f, kFarthestFeedback, result.hitShakeIntensity);
        Seconds(read, *shake, "hitShake", "seconds", false, result.hitShakeSeconds);
    }
    if (const platform::Json* grading = read.Member(json, "", "deathGrading");
        grading != nullptr &&
        (read.Exactly(*grading, "deathGrading", {"strength", "blendInSeconds", "blendOutSeconds"}) ||
         grading->is_object())) {
        read.Between(*grading, "deathGrading", "strength", 0.0f, 1.0f, result.deathGradingStrength);
        Seconds(read, *grading, "deathGrading", "blendInSeconds", false, result.deathGradingBlendInSeconds);
        Seconds(read, *grading, "deathGrading", "blendOutSeconds", false, result.deathGradingBlendOutSeconds);
    }
    // The results of the single reads above are mostly ignored, so this is the check that catches
    // their failures. Without it defaults would silently stand in for rejected values.
    if (!read.Ok()) return false;
    settings = result;
    return true;
}

// The stored settings are replaced only after both reading and checking have succeeded; on failure
// the asset is not touched.
bool RegisterFeedback(Engine& engine, ContentError& error) {
    const auto json = ReadAssetFile(kFeedbackFile, error);
    if (!json) return false;
    FeedbackSettings settings;
    if (!ReadFeedbackSettings(*json, kFeedbackFile, settings, error)) return false;
    engine.assets().Object<FeedbackSettings>(kFeedbackSettingsAsset) = settings;
    return true;
}

// Looks up the same asset key that RegisterFeedback writes to.
const FeedbackSettings& FeedbackSettingsOf(Engine& engine) {
    return engine.assets().Object<FeedbackSettings>(kFeedbackSettingsAsset);
}

// Both templates share one builder and differ only in the colour of the text.
void RegisterDamageNumbers(Engine& engine) {
    platform::Templates& templates = engine.templates();
    templates.Register(std::string(kDamageInfoTemplate),
                       [](GameObject& root) { BuildDamageInfo(root, kDealtColour); });
    templates.Register(std::string(kDamageTakenTemplate),
                       [](GameObject& root) { BuildDamageInfo(root, kTakenColour); });
}

// `enemy` only picks the fill colour. `removeOnDeath` adds a health subscription that calls the
// controller's OnDeath with the unit once its health is used up.
void AddHealthBar(GameObject& unit, CharacterHealth& health, bool enemy, bool removeOnDeath) {
    Engine& engine = unit.engine();
    platform::Assets& assets = engine.assets();
    // The height is taken from the settings once, here; bars already built don't follow a later
    // change of it.
    GameObject& bar = Child(unit, std::string(kHealthBar).c_str(),
                            {0.0f, FeedbackSettingsOf(engine).healthBarHeight, 0.0f});
    auto& canvas = bar.AddComponent<platform::Canvas>();
    canvas.space = platform::Canvas::Space::World;
    canvas.referenceSize = kBarSize;
    auto& group = bar.AddComponent<platform::FadeGroup>();
    // Out of a battle nobody needs to see it; the battle start shows it.
    group.alpha = 0.0f;
    group.blocksInput = false;
    group.interactable = false;

    auto& controller = bar.AddComponent<HealthBarController>();
    controller.backSlider = &BarSlider(bar, "Back", kLostPart, {0.05f, 0.05f, 0.05f, 0.6f});
    // The track has alpha 0, so the front slider doesn't hide the back one beyond the end of its
    // own fill.
    controller.frontSlider = &BarSlider(bar, "Front", enemy ? kEnemyBar : kOwnSideBar, glm::vec4(0.0f));
    controller.baseHealth = platform::ValueRef<int>(health.baseHealth);
    controller.health = platform::ValueRef<int>(health.health);
    controller.healthPool = platform::ValueRef<int>(health.baseHealth);
    controller.isBattleMode = &assets.Var<bool>(kBattleModeVariable, false);
    controller.canvasGroup = &group;

    // The callbacks below hold a bare pointer to the controller, so their subscriptions are kept
    // on the same object as the controller rather than somewhere that could outlive it.
    auto& bindings = bar.AddComponent<ChannelBindings>();
    HealthBarController* const bound = &controller;
    bindings.subscriptions.push_back(
        assets.Chan<>(kBattleStartedChannel).Subscribe([bound] { bound->OnBattleStart(); }));
    bindings.subscriptions.push_back(
        assets.Chan<>(kBattleEndedChannel).Subscribe([bound] { bound->OnBattleEnd(); }));
    if (removeOnDeath) {
        GameObject* const owner = &unit;
        // A latch that lets OnDeath through once. It is shared so that copies of the callback see
        // the same flag. With health going 5, 0, -3 only the 0 calls OnDeath; the flag is set
        // before the call, so a health change made during it can't call it again. It is never
        // reset, even if health rises again.
        auto fallen = std::make_shared<bool>(false);
        bindings.subscriptions.push_back(
            health.health.Changed.Subscribe([bound, owner, fallen](const int& value) {
                if (value > 0 || *fallen) return;
                *fallen = true;
                bound->OnDeath(owner);
            }));
    }
}

void BuildDamageNumbers(Engine& engine) {
    GameObject& root = engine.CreateObject(std::string(kDamageNumbers));
    platform::Assets& assets = engine.assets();
    const platform::Template* dealt = engine.templates().Load(kDamageInfoTemplate);
    const platform::Template* taken = engine.templates().Load(kDamageTakenTemplate);
    // One manager for each hit channel: player and soldier hits share the dealt look, enemy hits
    // get the taken look. A further hit channel needs only another row.
    const struct {
        std::string_view channel;
        const platform::Template* look;
    } managers[] = {{kPlayerHitChannel, dealt}, {kSoldierHitChannel, dealt}, {kEnemyHitChannel, taken}};
    for (const auto& m : managers) {
        auto& manager = root.AddComponent<DamageInfoManager>();
        manager.hitEvent = &assets.Chan<HitInfo>(m.channel);
        manager.positionOffset = FeedbackSettingsOf(engine).damageNumberOffset;
        manager.damageInfoTemplate = m.look;
    }
}

// Builds the flash and the grading as objects of their own, but puts the shake on the given
// camera. The settings are copied into the components, so this has to run after they are loaded.
void AddPlayerFeedback(Engine& engine, GameObject& player, GameObject& followCamera) {
    platform::Assets& assets = engine.assets();
    const FeedbackSettings& settings = FeedbackSettingsOf(engine);

    GameObject& flash = engine.CreateObject(std::string(kHurtFlash));
    // Over the world, under the counters and menus.
    flash.AddComponent<platform::Canvas>().sortOrder = 5;
    auto& group = flash.AddComponent<platform::FadeGroup>();
    group.alpha = 0.0f;
    group.blocksInput = false;
    group.interactable = false;
    flash.AddComponent<platform::Image>().color = kFlashColour;
    auto& hurt = flash.AddComponent<DamageUIEffect>();
    hurt.hurtEvent = &assets.Chan<>(kPlayerHurtChannel);
    hurt.canvasGroup = &group;

    // A camera may already carry the noise component; it is added only when missing, so that there
    // aren't two, and before the shake effect.
    if (followCamera.GetComponent<platform::CameraNoise>() == nullptr)
        followCamera.AddComponent<platform::CameraNoise>();
    auto& shake = followCamera.AddComponent<CameraShakeEffect>();
    shake.intensity = settings.hitShakeIntensity;
    shake.duration = settings.hitShakeSeconds;
    shake.hitInfoEvent = &assets.Chan<HitInfo>(kPlayerHitChannel);

    GameObject& gradingObject = engine.CreateObject(std::string(kDeathGrading));
    auto& grading = gradingObject.AddComponent<platform::ColorGrading>();
    grading.lookupTable = DeathLookupTable(settings.deathGradingStrength);
    grading.blendInSeconds = settings.deathGradingBlendInSeconds;
    grading.blendOutSeconds = settings.deathGradingBlendOutSeconds;
    auto& death = gradingObject.AddComponent<DeathEffect>();
    death.effect = &grading;
    // A player without CharacterHealth still gets the flash and the shake, but the death effect is
    // left without a health value to watch.
    if (auto* health = player.GetComponent<CharacterHealth>())
        death.playerHealth = platform::ValueRef<int>(health->health);
}

// Builds the colour table by running the function below over the colour cube. `strength` controls
// only how much colour is lost; the contrast and the tint are applied in full at any strength.
std::shared_ptr<const platform::ColorLookupTable> DeathLookupTable(float strength) {
    // 16 steps a channel: made in a moment with each player character.
    return platform::ColorLookupTable::Make(16, [strength](const glm::vec3& c) {
        // The weights add up to 1, so greys keep their brightness. Green counts most and blue
        // least: pure red becomes 0.299.
        const float grey = glm::dot(c, glm::vec3(0.299f, 0.587f, 0.114f));
        // Short of full strength a trace of the colour stays, so the fight can still be told
        // apart; the shadows sink and the whole leans cold.
        const glm::vec3 drained = glm::mix(c, glm::vec3(grey), strength);
        // Steepens the contrast and lowers the middle: 0.5 becomes 0.45, and 0 would become
        // -0.125, which the clamp lifts back to 0. With the tint below, a middle grey ends as
        // about (0.387, 0.405, 0.459).
        const glm::vec3 contrast = glm::clamp((drained - 0.5f) * 1.15f + 0.45f, 0.0f, 1.0f);
        return contrast * glm::vec3(0.86f, 0.9f, 1.02f);
    });
}

}  // namespace content
