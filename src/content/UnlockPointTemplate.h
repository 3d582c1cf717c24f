#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"
#include "platform/Json.h"

namespace platform {
class Engine;
}

namespace content {

inline constexpr std::string_view kUnlockPadFile = "unlock_pad.json";
// Where RegisterUnlockPoints keeps the checked values (an UnlockPadSettings).
inline constexpr std::string_view kUnlockPadSettingsAsset = "UnlockPadSettings";

// The pad the unlock point handler builds on a slot, and the burst played where one unlocks.
inline constexpr std::string_view kUnlockPointTemplate = "UnlockPoint";
inline constexpr std::string_view kUnlockParticleTemplate = "UnlockParticle";

// Children of the pad's root, by name. The root carries UnlockPoint, PaymentController and the
// trigger zone (a BoxCollider) the player stands in.
//   Backgrounds/Background, Backgrounds/Border   the background images that grow under a paying
//                                                player (flat meshes, resting at scale 1.4)
//   Pile                                         the StackController the coins fly into, with
//                                                the DecreaseViewText that counts them in
//   Canvas                                       the world-anchored label and gauge (UnlockPoint's
//                                                canvas), hidden during battles
//   Canvas/Label                                 the label group (textParent), inactive until Init
//   Canvas/Label/ResourcesText                   the coins still missing
//   Canvas/Label/CoinIcon                        the coin image next to it (itemImage)
//   Canvas/Gauge, Canvas/Gauge/Fill              the gauge's ring and its fill image
//   Canvas/Station, .../StationIcon, .../StationName  what the pad builds, over the gauge
//   FocusCamera                                  the view on the pad for the pad's first second
inline constexpr std::string_view kPadBackgrounds = "Backgrounds";
inline constexpr std::string_view kPadPile = "Pile";
inline constexpr std::string_view kPadCanvas = "Canvas";
inline constexpr std::string_view kPadLabel = "Label";
inline constexpr std::string_view kPadResourcesText = "ResourcesText";
inline constexpr std::string_view kPadCoinIcon = "CoinIcon";
inline constexpr std::string_view kPadGauge = "Gauge";
inline constexpr std::string_view kPadFill = "Fill";
inline constexpr std::string_view kPadFocusCamera = "FocusCamera";
inline constexpr std::string_view kPadStation = "Station";
inline constexpr std::string_view kPadStationIcon = "StationIcon";
inline constexpr std::string_view kPadStationName = "StationName";

// What a new player reads over a pad for each unlock key: the station's name and the sprite of
// its icon. Unknown keys show the key itself and no icon.
struct StationTitle {
    std::string_view name;
    std::string_view icon;
};
StationTitle StationTitleOf(std::string_view unlockKey);
// The tag of the pad's root.
inline constexpr std::string_view kUnlockPointTag = "UnlockPoint";

// App-wide names the pads are wired to.
inline constexpr std::string_view kUnlockPointCountVariable = "unlockPointCount";
// Float: the designer's itemDeliveryDelay, shared by every pad so it can be tuned while playing.
inline constexpr std::string_view kItemDeliveryDelayVariable = "unlockItemDeliveryDelay";
// Int payload: the slot of the point that has just unlocked (the burst and the feedback listen).
inline constexpr std::string_view kOnUnlockChannel = "onUnlock";
// No payload: the player has stepped on a pad.
inline constexpr std::string_view kOwnerTriggerChannel = "ownerTriggerEvent";
inline constexpr std::string_view kUnlockBattleStartedChannel = "battleStartedEvent";
inline constexpr std::string_view kUnlockBattleEndedChannel = "battleEndedEvent";
inline constexpr std::string_view kUnlockBattleModeVariable = "battleMode";
// The scene object BuildUnlockPointsInGame adds.
inline constexpr std::string_view kParticleManagerObject = "ParticleManager";

// How a pile of coins on the pad is laid out and how fast coins fly into it.
struct PadPileLayout {
    glm::vec3 position{0.0f};  // in the pad's local space
    // The pile never gives coins back, so it must hold the dearest price; a coin it refuses is
    // still paid, just not shown.
    int itemLimit = 500;
    float moveDuration = 0.4f;
    float arcHeight = 1.5f;
    glm::vec3 space{0.4f, 0.06f, 0.4f};
    glm::vec2 groundSize{3.0f, 3.0f};
};

struct UnlockBurstSettings {
    int burstCount = 40;
    float speed = 4.0f;
    float lifetime = 1.0f;
    float size = 0.15f;
    glm::vec4 color{1.0f, 0.85f, 0.2f, 1.0f};
    float spreadAngle = 60.0f;
    float gravity = 6.0f;
};

// The designer values of assets/unlock_pad.json.
struct UnlockPadSettings {
    float itemDeliveryDelay = 2.0f;  // seconds that paying any price takes at full speed
    float fillInterval = 0.02f;      // seconds between two gauge steps
    float fillAmount = 0.05f;        // gauge step, share of the whole gauge
    float initialFill = 0.0f;        // where a new pad's gauge starts
    glm::vec3 targetScale{1.6f};     // background scale under a player with gold
    float animationDuration = 0.2f;  // seconds of the background scale tweens
    glm::vec2 padSize{2.6f, 2.6f};   // the zone and the background at rest, metres
    float labelHeight = 1.2f;        // the label and gauge above the pad
    PadPileLayout pile;
    glm::vec3 cameraOffset{0.0f, 10.0f, -7.0f};  // the focus view, from the pad
    float cameraFieldOfView = 45.0f;
    double cameraBlendTime = 0.5;
    int cameraPriority = 20;  // above the player's follow view, so a new pad takes the screen
    UnlockBurstSettings burst;
};

// Checks the file's content; false with the field and the reason in `error`, leaving `settings`
// untouched.
bool ReadUnlockPadSettings(const platform::Json& json, std::string_view file, UnlockPadSettings& settings,
                           ContentError& error);

// Reads assets/unlock_pad.json and registers the "UnlockPoint" and "UnlockParticle" templates,
// the settings (kUnlockPadSettingsAsset) and the shared values the pads use. The pads find the
// data handlers in the engine's assets when they are built, so the order against
// BuildDataHandlers does not matter. On bad content nothing is registered: false with the file,
// the field and the reason.
bool RegisterUnlockPoints(platform::Engine& engine, ContentError& error);
// The same from already parsed content (`file` names it in errors).
bool RegisterUnlockPoints(platform::Engine& engine, const platform::Json& content, std::string_view file,
                          ContentError& error);

// Adds to the scene being built the ParticleManager that plays the unlock burst on the
// slot-unlocked channel. Does nothing when RegisterUnlockPoints has not run.
void BuildUnlockPointsInGame(platform::Engine& engine);

}  // namespace content
