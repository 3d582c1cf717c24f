#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "content/AssetFiles.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform
class StackController;

namespace content {

inline constexpr std::string_view kTransferFile = "transfer.json";
// The trash bin, and the loose pile that hands its coins to the player (the stack template of
// pile generators, such as a won island's treasure).
inline constexpr const char* kTrashBinTemplate = "TrashBin";
// The world label over the bin (a Canvas with the texts "Name" and "Hint").
inline constexpr const char* kTrashBinLabel = "Label";
inline constexpr const char* kLoosePileTemplate = "LoosePile";
// Where the designer values of the transfer stations are kept once loaded.
inline constexpr const char* kTransferSettingsAsset = "TransferSettings";

// How a pile's items fly in and lie.
struct TransferPileLayout {
    int itemLimit = 50;
    float moveDuration = 0.4f;
    float arcHeight = 1.0f;  // extra height in the middle of a flight
    glm::vec3 space{0.5f, 0.15f, 0.5f};
    glm::vec2 groundSize{2.0f, 2.0f};
};

struct TrashBinSettings {
    glm::vec3 position{0.0f};
    // The zone the player stands in, and the solid bin inside it.
    float zoneRadius = 1.6f;
    float bodyRadius = 0.5f;
    // Every item ever thrown in keeps its record while the scene lives, so this is large.
    int itemLimit = 100000;
    float moveDuration = 0.3f;
    float arcHeight = 1.2f;
    // Where thrown items land: every one falls into the mouth, none piles up.
    float mouthHeight = 0.9f;
    glm::vec3 squashScale{1.2f, 0.8f, 1.2f};
    float squashDuration = 0.08f;
    // The warning sign rests this high over the bin and bounces up from there.
    float warningSignHeight = 2.2f;
    // The channel without payload on which the stores send the player to the bin.
    std::string warningEvent = "cantSellEvent";
};

struct LoosePileSettings {
    TransferPileLayout layout;
    float handOutRadius = 1.5f;
};

struct TransferSettings {
    TrashBinSettings trashBin;
    // The zone around the bootstrap's ground gold pile.
    float groundPileHandOutRadius = 1.5f;
    LoosePileSettings loosePile;
};

// Reads and checks the transfer file's content; false with the field and the reason in `error`,
// `settings` untouched.
bool ReadTransferSettings(const platform::Json& json, std::string_view file, TransferSettings& settings,
                          ContentError& error);

// Loads assets/transfer.json and registers the "TrashBin" and "LoosePile" templates. Needs the
// item templates and the data handlers (the bin marks the onboarding record when first used).
bool RegisterTransfer(platform::Engine& engine, ContentError& error);

// The loaded designer values (the defaults above before RegisterTransfer).
const TransferSettings& TransferSettingsOf(platform::Engine& engine);

// Makes the ground gold pile hand its coins out to the player standing in it: a trigger zone and
// a FreeStackController on the pile's own object. The bootstrap initialises the stack.
void BuildGroundPileHandOut(platform::Engine& engine, StackController& groundStack);

// The trash bin at `position`: an item receiver whose landed items are destroyed, squashing for
// each one, with the warning sign raised by the stores' warning channel and taken down by the
// first item thrown in.
platform::GameObject* BuildTrashBin(platform::Engine& engine, const glm::vec3& position);

}  // namespace content
