// One designer file of assets/, parsed and checked by the content loader as at start-up, with the
// other files as shipped. The file is the target's subject (FuzzSubject.h), so each keeps a
// corpus of its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "FuzzSubject.h"
#include "content/ArenaScene.h"
#include "content/Chapters.h"
#include "content/CombatFeedback.h"
#include "content/CombatParts.h"
#include "content/Content.h"
#include "content/CrewTemplates.h"
#include "content/DataHandlers.h"
#include "content/Frame.h"
#include "content/FrameScreens.h"
#include "content/GeneratorTemplates.h"
#include "content/HiringTemplates.h"
#include "content/IslandLayout.h"
#include "content/ItemTemplates.h"
#include "content/MatchScoreboard.h"
#include "content/PhysicsSettings.h"
#include "content/PlayerTemplate.h"
#include "content/Progression.h"
#include "content/ResourceTemplates.h"
#include "content/SoldierGeneratorTemplates.h"
#include "content/Sounds.h"
#include "content/StoreTemplates.h"
#include "content/TransferTemplates.h"
#include "content/UnlockPointTemplate.h"
#include "content/UpgradePanel.h"
#include "platform/Engine.h"

namespace {

using content::ContentError;
using platform::Json;

// For trouble with the shipped files only, never for the input under test: without them no verdict
// on the input would mean anything, so the process ends. As it does not return, callers can go on
// to use their result without a further branch.
[[noreturn]] void Fail(const ContentError& error) {
    std::fprintf(stderr, "fuzz: the shipped files do not load: %s\n", error.Describe().c_str());
    std::abort();
}

// Reads and parses each shipped file once per process and hands out the kept copy. The references
// stay good while more files are added, since an unordered_map does not move its elements when it
// grows. LoadProgression needs that: it holds the unlock points or the steps while the slot count
// and the stores may still be read in.
const Json& Shipped(std::string_view file) {
    static std::unordered_map<std::string, Json> files;
    auto [at, added] = files.try_emplace(std::string(file));
    // try_emplace has already put an empty Json under a new name. A failed read never leaves that
    // empty entry for a later caller, because Fail ends the process.
    if (added) {
        ContentError error;
        auto json = content::ReadAssetFile(file, error);
        if (!json) Fail(error);
        at->second = std::move(*json);
    }
    return at->second;
}

// Worked out at the first call and kept, so later inputs in the same process do not parse the
// island again. The layout itself is dropped; only the number of slots is needed.
int ShippedSlotCount() {
    static const int count = [] {
        content::IslandLayout layout;
        ContentError error;
        if (!content::ReadIslandLayout(Shipped(content::kIslandFile), content::kIslandFile, layout, error))
            Fail(error);
        return static_cast<int>(layout.slots.size());
    }();
    return count;
}

// Kept in the same way as the slot count. A hiring file under test is checked against this number
// from the shipped island, not against anything in the input.
int ShippedCrewSpawnPointCount() {
    static const int count = [] {
        content::IslandLayout layout;
        ContentError error;
        if (!content::ReadIslandLayout(Shipped(content::kIslandFile), content::kIslandFile, layout, error))
            Fail(error);
        return static_cast<int>(layout.crewSpawnPoints.size());
    }();
    return count;
}

// Keeps the whole settings rather than a number, because the progression check is handed the order
// table inside them. The static outlives each engine, so the returned reference holds until the
// process exits.
const content::StoreSettings& ShippedStores() {
    static const content::StoreSettings settings = [] {
        content::StoreSettings read;
        ContentError error;
        if (!content::ReadStoreSettings(Shipped(content::kStoresFile), content::kStoresFile, read, error))
            Fail(error);
        return read;
    }();
    return settings;
}

// The progression is checked against the handlers, the island's slots and the order tables.
bool LoadProgression(platform::Engine& engine, const Json& unlockPoints, const Json& steps,
                     ContentError& error) {
    // The handlers come from the shipped data, so a failure here goes to Fail. The registration
    // below involves the file under test, so its failure is returned as an ordinary refusal.
    if (content::BuildDataHandlers(engine, error) == nullptr) Fail(error);
    return content::RegisterProgression(engine, unlockPoints, steps, ShippedSlotCount(),
                                        ShippedStores().orderLevelData, error);
}

using Loader = std::function<bool(platform::Engine&, const Json&, ContentError&)>;

// Every designer file and the loader that checks it. A new file needs its line here: its fuzz
// target stops at start otherwise.
const std::unordered_map<std::string_view, Loader>& Loaders() {
    // Each loader returns true for an accepted file, and false with the error filled in for a
    // refused one. The plain readers fill a local that is thrown away, as only the verdict counts;
    // the registering ones work on the engine they are given. The keys are views of the file name
    // constants and own no text.
    static const std::unordered_map<std::string_view, Loader> loaders{
        {content::kIslandFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             content::IslandLayout layout;
             return content::ReadIslandLayout(json, content::kIslandFile, layout, error);
         }},
        {content::kSettingsFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             GameSettings settings;
             return content::ReadGameSettings(json, content::kSettingsFile, settings, error);
         }},
        {content::kMatchFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             MatchRules rules;
             return content::ReadMatchRules(json, content::kMatchFile, rules, error);
         }},
        {content::kPlayerFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             return content::RegisterPlayer(engine, json, content::kPlayerFile, error);
         }},
        {content::kCrewFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             content::CrewSettings settings;
             return content::ReadCrewSettings(json, content::kCrewFile, settings, error);
         }},
        {content::kResourcesFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             // The engine is new for each input, so the item templates are put in again each time,
             // before the sources are registered.
             content::RegisterItemTemplates(engine);
             return content::RegisterResourceSources(engine, json, content::kResourcesFile, error);
         }},
        {content::kStoresFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             content::StoreSettings settings;
             return content::ReadStoreSettings(json, content::kStoresFile, settings, error);
         }},
        {content::kHiringFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             content::HiringSettings settings;
             // The spawn point count makes this a check across two files: the same hiring text can
             // be accepted or refused depending on the shipped island.
             return content::ReadHiringSettings(json, content::kHiringFile, ShippedCrewSpawnPointCount(),
                                                settings, error);
         }},
        {content::kSoldierGeneratorsFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             content::SoldierGeneratorSettings settings;
             return content::ReadSoldierGeneratorSettings(json, content::kSoldierGeneratorsFile, settings,
                                                          error);
         }},
        {content::kTransferFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             content::TransferSettings settings;
             return content::ReadTransferSettings(json, content::kTransferFile, settings, error);
         }},
        {content::kUnlockPadFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             return content::RegisterUnlockPoints(engine, json, content::kUnlockPadFile, error);
         }},
        {content::kDataHandlersFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             // The builder answers with a pointer; null is its refusal and becomes false here.
             return content::BuildDataHandlers(engine, json, content::kDataHandlersFile, error) != nullptr;
         }},
        {content::kUnlockPointsFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             // The input stands in for the unlock points while the steps stay as shipped; the
             // steps entry below does the reverse. An input that parses but does not fit its
             // shipped partner is therefore refused, and does not abort the run.
             return LoadProgression(engine, json, Shipped(content::kStepsFile), error);
         }},
        {content::kStepsFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             return LoadProgression(engine, Shipped(content::kUnlockPointsFile), json, error);
         }},
        {content::kUpgradesFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             return content::RegisterUpgrades(engine, json, content::kUpgradesFile, error);
         }},
        {content::kProductionFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             // The recipes are counted against the shipped level-up prices.
             content::RegisterItemTemplates(engine);
             if (content::BuildDataHandlers(engine, error) == nullptr) Fail(error);
             return content::RegisterGenerators(engine, json, content::kProductionFile, error);
         }},
        {content::kUnitsFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             return content::RegisterCombat(engine, json, content::kUnitsFile, error);
         }},
        {content::kArenaFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             content::ArenaSetup setup;
             return content::ReadArena(json, content::kArenaFile, setup, error);
         }},
        {content::kChaptersFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             // The islands are made of the shipped enemy soldiers.
             if (!content::RegisterCombat(engine, error)) Fail(error);
             return content::RegisterChapters(engine, json, content::kChaptersFile, error);
         }},
        {content::kFeedbackFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             content::FeedbackSettings settings;
             return content::ReadFeedbackSettings(json, content::kFeedbackFile, settings, error);
         }},
        {content::kWebPagesFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             content::WebPages pages;
             return content::ReadWebPages(json, content::kWebPagesFile, content::AssetsDir(), pages, error);
         }},
        {content::kSoundsFile,
         [](platform::Engine&, const Json& json, ContentError& error) {
             content::SoundRecipes recipes;
             return content::ReadSoundRecipes(json, content::kSoundsFile, recipes, error);
         }},
        {content::kPhysicsFile,
         [](platform::Engine& engine, const Json& json, ContentError& error) {
             // The layers are named by the templates of the shipped game.
             if (!content::Register(engine, error)) Fail(error);
             std::vector<std::pair<int, int>> apart;
             return content::ReadLayersApart(json, content::kPhysicsFile, apart, error);
         }},
    };
    return loaders;
}

// Finds the loader for this target's file once and keeps a pointer to it. The pointer stays good
// because the map is a constant static that nothing changes after it is built. The name pool has
// no entry and never gets here, as the entry point deals with it first.
const Loader& Target() {
    static const Loader* const loader = [] {
        const auto at = Loaders().find(fuzzing::kSubject);
        if (at == Loaders().end()) {
            std::fprintf(stderr, "fuzz: no loader for assets/%s\n", fuzzing::kSubject);
            std::abort();
        }
        return &at->second;
    }();
    return *loader;
}

}  // namespace

// Called by the fuzzing engine once for each input, many times in one process. Accepting and
// refusing an input are both normal and return 0; besides a crash, the run stops for a refusal
// without a reason or for shipped files that do not load. Only the shipped data and the chosen
// loader are kept between calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes have no closing zero, so the size has to travel with them; the view does that
    // without a copy.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The name pool is plain text, one name per line, not JSON.
    if (std::string_view(fuzzing::kSubject) == content::kNamePoolFile) {
        ContentError error;
        std::string pool;
        if (!content::ReadNamePool(text, content::kNamePoolFile, pool, error) && error.reason.empty()) {
            std::fprintf(stderr, "fuzz: refused without a reason: %s\n", error.Describe().c_str());
            std::abort();
        }
        return 0;
    }
    // Fetched before the text is parsed, so a subject without a loader stops the run at the first
    // input, even one that is not JSON.
    const Loader& load = Target();
    ContentError error;
    const auto json = content::ParseAssetText(text, fuzzing::kSubject, error);
    // Text that is not JSON ends here, before an engine is built for it, which keeps the many
    // malformed inputs cheap.
    if (!json) return 0;
    // A new engine for each input: whatever one input registers is gone before the next, so a
    // failing input fails again when run alone.
    platform::Engine engine;
    // Three outcomes: an accepted file makes the first test false and passes; a refused file with
    // a reason such as "missing name" passes too; a refused file whose reason is empty aborts,
    // which the fuzzer reports as a finding along with the input.
    if (!load(engine, *json, error) && error.reason.empty()) {
        // Refused files must say why: the designer only gets this line.
        std::fprintf(stderr, "fuzz: refused without a reason: %s\n", error.Describe().c_str());
        std::abort();
    }
    return 0;
}
