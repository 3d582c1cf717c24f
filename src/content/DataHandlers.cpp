/*
 * Turns a JSON list of handler class names and save names into wired handler objects that one
 * DataManager runs, and works out the bounds their saved counts are checked against. The path is
 * strict: the whole content is read and judged first, then the assets are checked for an earlier
 * build, and after that objects are created in the file's order. A static table of handler kinds
 * drives the reading, the check and the creation. The handlers share one SaveLimits object by
 * address, so FillSaveLimits can run after the build and still reach them.
 */
#include "content/DataHandlers.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/AssetReader.h"
#include "content/Chapters.h"
#include "content/CrewTemplates.h"
#include "content/GeneratorTemplates.h"
#include "content/ItemTemplates.h"
#include "content/PlayerTemplate.h"
#include "content/Progression.h"
#include "content/SoldierGeneratorTemplates.h"
#include "content/SoldierTemplates.h"
#include "content/StoreTemplates.h"
#include "content/UpgradePanel.h"
#include "core/ArmyDataHandler.h"
#include "core/BattleDataHandler.h"
#include "core/BattleTriggerDataHandler.h"
#include "core/ChapterDataHandler.h"
#include "core/CrewDataHandler.h"
#include "core/DataCreationHandler.h"
#include "core/DataManager.h"
#include "core/GeneratorDataHandler.h"
#include "core/HRDataHandler.h"
#include "core/IslandSlots.h"
#include "core/OnBoardingDataHandler.h"
#include "core/PlayerDataHandler.h"
#include "core/ResourceSourceDataHandler.h"
#include "core/SavedCounts.h"
#include "core/StoreDataHandler.h"
#include "core/UnlockPointDataHandler.h"
#include "core/UnlockPointHolder.h"
#include "core/UpgradeDataHandler.h"
#include "core/WeaponGeneratorDataHandler.h"
#include "platform/Engine.h"
#include "progression/UnlockStep.h"

namespace content {

namespace {

// The dearest price a designer file may hold (its numbers stop at a million): a saved price up
// to it may come from older, dearer files, so it is no damage.
constexpr int kDearestSavedPrice = 1'000'000;

using namespace DataManagement;
using namespace DataManagement::Handlers;

// What the handlers bind to, found in the assets by these stable names.
struct Bindings {
    // Lives for one BuildDataHandlers call. Handlers may keep the addresses of the objects
    // referred to here, but not the address of this struct.
    platform::Assets& assets;
    IslandSlots& island;
    DataCreationHandler& creation;

    platform::ValueRef<int> Int(std::string_view name) const { return assets.Var<int>(name); }
};

// One row of the handler table. A row is identified by its address: entries point at it, and
// duplicates are found by comparing those pointers.
struct Kind {
    std::string_view className;
    // Makes the handler, registers it under its class name and wires it.
    DataHandler* (*make)(std::string_view className, const std::string& name, Bindings& bind);
    // Lets the build check for earlier handlers before it creates anything.
    bool (*registered)(const platform::Assets& assets, std::string_view className);
};

// The wiring lambda is a template argument, not a captured value, so both lambdas below capture
// nothing and convert to plain function pointers. The concrete handler type is known inside them
// and hidden from the rest of the table.
template <class Handler, auto Wire>
constexpr Kind KindOf(std::string_view className) {
    return {className,
            [](std::string_view registeredAs, const std::string& name, Bindings& bind) -> DataHandler* {
                // Ownership goes to the assets with the unique_ptr; the raw pointer kept here is
                // for wiring and for the caller.
                Handler* const handler =
                    bind.assets.Add<Handler>(registeredAs, std::make_unique<Handler>(name));
                // Must come after the handler exists in the assets, since some wirings hand its
                // address on to the creation handler.
                Wire(*handler, bind);
                return handler;
            },
            [](const platform::Assets& assets, std::string_view registeredAs) {
                return assets.Find<Handler>(registeredAs) != nullptr;
            }};
}

// A function-local static gives each row one fixed address for the program's life, which the
// pointer comparisons in ReadEntries rely on. Keep the array size equal to the number of rows:
// with too few rows it still compiles, but leaves rows with null function pointers that
// BuildDataHandlers would call. Row order affects error texts, not the order in which handlers are
// built.
const std::array<Kind, 14>& Kinds() {
    static const std::array<Kind, 14> kinds{{
        KindOf<StoreDataHandler,
               [](StoreDataHandler& h, Bindings& bind) {
                   h.clientLevel = bind.Int("clientLevel");
                   h.island = &bind.island;
                   // A link back: the creation handler gets a raw pointer to the handler, so the
                   // handler has to stay in the assets as long as that pointer is used.
                   bind.creation.storeDataHandler = &h;
               }>("StoreDataHandler"),
        KindOf<ResourceSourceDataHandler,
               [](ResourceSourceDataHandler& h, Bindings& bind) {
                   h.island = &bind.island;
                   bind.creation.resourceSourceDataHandler = &h;
               }>("ResourceSourceDataHandler"),
        KindOf<HRDataHandler,
               [](HRDataHandler& h, Bindings& bind) {
                   h.island = &bind.island;
                   bind.creation.hrDataHandler = &h;
               }>("HRDataHandler"),
        KindOf<WeaponGeneratorDataHandler,
               [](WeaponGeneratorDataHandler& h, Bindings& bind) {
                   // Binds to the list object itself, not to a copy of the prices.
                   // BuildDataHandlers fills the list before it makes the handlers.
                   h.weaponGeneratorUpgradeCost = &bind.assets.List<int>(kWeaponGeneratorUpgradeCostList);
                   h.island = &bind.island;
                   bind.creation.weaponGeneratorDataHandler = &h;
               }>("WeaponGeneratorDataHandler"),
        KindOf<BattleTriggerDataHandler,
               [](BattleTriggerDataHandler& h, Bindings& bind) {
                   h.island = &bind.island;
                   bind.creation.battleTriggerDataHandler = &h;
               }>("BattleTriggerDataHandler"),
        KindOf<GeneratorDataHandler,
               [](GeneratorDataHandler& h, Bindings& bind) {
                   h.island = &bind.island;
                   bind.creation.generatorDataHandler = &h;
               }>("GeneratorDataHandler"),
        KindOf<PlayerDataHandler,
               [](PlayerDataHandler& h, Bindings& bind) {
                   h.goldAmount = bind.Int("goldAmount");
                   h.level = bind.Int("level");
               }>("PlayerDataHandler"),
        KindOf<ArmyDataHandler,
               [](ArmyDataHandler& h, Bindings& bind) {
                   h.archerCount = bind.Int("archerCount");
                   h.warriorCount = bind.Int("warriorCount");
               }>("ArmyDataHandler"),
        KindOf<CrewDataHandler,
               [](CrewDataHandler& h, Bindings& bind) {
                   h.farmerCount = bind.Int("farmerCount");
                   h.island = &bind.island;
               }>("CrewDataHandler"),
        KindOf<ChapterDataHandler, [](ChapterDataHandler&, Bindings&) {}>("ChapterDataHandler"),
        KindOf<BattleDataHandler,
               [](BattleDataHandler& h, Bindings& bind) { h.battleID = bind.Int("battleID"); }>(
            "BattleDataHandler"),
        KindOf<OnBoardingDataHandler, [](OnBoardingDataHandler&, Bindings&) {}>("OnBoardingDataHandler"),
        KindOf<UnlockPointDataHandler,
               [](UnlockPointDataHandler& h, Bindings& bind) {
                   h.holder = &bind.assets.Object<UnlockPointHolder>(kUnlockPointHolderAsset);
                   h.island = &bind.island;
               }>("UnlockPointDataHandler"),
        KindOf<UpgradeDataHandler,
               [](UpgradeDataHandler& h, Bindings& bind) {
                   // One record per upgrade name, each tied to its own step variable, with 0 as
                   // the starting value. The records are appended, so wiring the same handler
                   // twice would double them.
                   for (const std::string_view upgrade : kUpgradeNames)
                       h.upgrades.push_back(
                           {std::string(upgrade), &bind.assets.Var<int>(UpgradeIndexVariable(upgrade), 0)});
               }>("UpgradeDataHandler"),
    }};
    return kinds;
}

// Exact, case-sensitive match. The result points into the static table, so callers may store it;
// null means the class name is unknown.
const Kind* FindKind(std::string_view className) {
    for (const Kind& kind : Kinds()) {
        if (kind.className == className) return &kind;
    }
    return nullptr;
}

std::string KindList() {
    std::string list;
    for (const Kind& kind : Kinds())
        list += (list.empty() ? "" : ", ") + std::string(kind.className);
    return list;
}

// Made after both texts were read and the class was found, so kind is not null. The name goes to
// the handler's constructor, while the class name is what the handler is registered under.
struct Entry {
    const Kind* kind;
    std::string name;
};

// Leaves ReadEntries when the whole file passed, so the build needs no checks of its own on the
// content.
struct HandlerList {
    std::vector<Entry> entries;
    std::vector<int> weaponGeneratorUpgradeCost;
};

// Indexes count from 0, so the second entry is reported as dataHandlers[1].
std::string At(std::size_t index) {
    return "dataHandlers[" + std::to_string(index) + "]";
}

// Reads one text member of a list entry; none when it is wrong.
std::optional<std::string> Text(AssetReader& read, const platform::Json& entry, std::string_view member,
                                std::size_t index) {
    const platform::Json* value = read.Member(entry, At(index), member);
    if (value == nullptr) return std::nullopt;
    // The type test has to come first: get_ref to a string throws on any other JSON type.
    if (!value->is_string() || value->get_ref<const std::string&>().empty()) {
        read.Fail(AssetReader::Join(At(index), member), "must be a non-empty text, not " + value->dump());
        return std::nullopt;
    }
    return value->get<std::string>();
}

// The upgrade prices of a weapon generator, first upgrade first. A price of 0 would be saved as a
// station that has nothing left to pay, so every price is at least 1; and a new station takes the
// first one, so the list is never empty.
void ReadUpgradeCosts(AssetReader& read, const platform::Json& content, std::vector<int>& out) {
    constexpr std::string_view name = "weaponGeneratorUpgradeCost";
    const platform::Json* list = read.Array(content, "", name);
    if (list == nullptr) return;
    if (list->empty()) {
        read.Fail(std::string(name), "must hold at least one price: a new weapon generator asks the first");
        return;
    }
    // A bad price does not end the loop, so one run reports them all. The output then has gaps,
    // which does no harm because ReadEntries discards the result after any failure.
    for (std::size_t i = 0; i < list->size(); ++i) {
        const platform::Json& price = (*list)[i];
        const long long highest = kHighestPrice;
        // Testing the type first refuses fractions, and 2.0 too, since JSON parsing stores it as a
        // float. Reading as long long lets 3000000000 be compared as it is instead of being
        // squeezed into an int first.
        if (!price.is_number_integer() || price.get<long long>() < 1 || price.get<long long>() > highest) {
            read.Fail(AssetReader::Index(std::string(name), i),
                      "must be a whole number of coins from 1 to " + std::to_string(kHighestPrice));
        } else {
            out.push_back(price.get<int>());
        }
    }
}

// The checked file, or none with every problem in the error.
std::optional<HandlerList> ReadEntries(const platform::Json& content, std::string_view file,
                                       ContentError& error) {
    // Failures gather in the reader, and the verdict falls once at the end, so a designer sees the
    // problems of the whole file together.
    AssetReader read(file, error);
    // Nothing below can look up members in a list or a plain value, so this failure ends the
    // reading at once.
    if (!content.is_object()) {
        read.Fail("", "must be an object with a \"dataHandlers\" list");
        return std::nullopt;
    }
    read.OnlyMembers(content, "", {"dataHandlers", "weaponGeneratorUpgradeCost"},
                     "unknown member (the file has \"dataHandlers\" and \"weaponGeneratorUpgradeCost\")");
    HandlerList result;
    const auto list = content.find("dataHandlers");
    if (list == content.end() || !list->is_array()) {
        read.Fail("dataHandlers", list == content.end() ? "missing" : "must be a list");
    } else {
        std::vector<Entry>& entries = result.entries;
        // Tells whether each entry so far gave a known kind and a name. Duplicates leave it alone:
        // a file that lists StoreDataHandler twice and omits HRDataHandler gets both the duplicate
        // and the missing message.
        bool whole = true;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const platform::Json& item = (*list)[i];
            if (!item.is_object()) {
                whole = read.Fail(At(i), "must be an object with \"handler\" and \"name\"");
                continue;
            }
            read.OnlyMembers(item, At(i), {"handler", "name"},
                             "unknown member (an entry has \"handler\" and \"name\")");
            // Both members are read before either is judged, so an entry with two wrong members is
            // reported for both.
            const std::optional<std::string> handler = Text(read, item, "handler", i);
            const std::optional<std::string> name = Text(read, item, "name", i);
            if (!handler || !name) {
                whole = false;
                continue;
            }
            const Kind* const kind = FindKind(*handler);
            if (kind == nullptr) {
                whole = read.Fail(At(i) + ".handler",
                                  "unknown handler \"" + *handler + "\"; the handlers are " + KindList());
                continue;
            }
            // Compares with every entry kept so far and does not stop at the first match: a third
            // entry of the same kind is reported against both earlier ones.
            for (std::size_t j = 0; j < entries.size(); ++j) {
                if (entries[j].kind == kind)
                    read.Fail(At(i) + ".handler", *handler + " is listed already at " + At(j));
                // The name is the only link between a saved entry and its handler.
                if (entries[j].name == *name)
                    read.Fail(At(i) + ".name", "\"" + *name + "\" is the name of " + At(j) + " already");
            }
            // A duplicate is kept as well, so that its kind counts as listed below; the failure
            // already recorded stops the result from being used.
            entries.push_back({kind, *name});
        }
        std::string missing;
        for (const Kind& kind : Kinds()) {
            const bool listed =
                std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.kind == &kind; });
            if (!listed) missing += (missing.empty() ? "" : ", ") + std::string(kind.className);
        }
        // An entry that could not be read may be the one that seems missing.
        if (whole && !missing.empty())
            read.Fail("dataHandlers", "missing " + missing + " (every handler is listed once)");
    }
    // Runs even when the handler list failed, so price problems show up in the same pass.
    ReadUpgradeCosts(read, content, result.weaponGeneratorUpgradeCost);
    if (!read.Ok()) return std::nullopt;
    return result;
}

}  // namespace

// Loads the designer file and leaves the rest to the overload below, which also takes content
// parsed elsewhere.
DataManagement::DataManager* BuildDataHandlers(platform::Engine& engine, ContentError& error) {
    const std::optional<platform::Json> content = ReadAssetFile(kDataHandlersFile, error);
    if (!content) return nullptr;
    return BuildDataHandlers(engine, *content, kDataHandlersFile, error);
}

// Works in three stages: read, check for an earlier build, create. The first two leave the engine
// unchanged, so a null result means nothing was registered.
DataManagement::DataManager* BuildDataHandlers(platform::Engine& engine, const platform::Json& content,
                                               std::string_view file, ContentError& error) {
    const std::optional<HandlerList> read = ReadEntries(content, file, error);
    if (!read) return nullptr;
    const std::vector<Entry>* const entries = &read->entries;
    platform::Assets& assets = engine.assets();
    // Asked twice, or a name taken by something else: building would half-replace the store.
    bool taken = assets.Find<DataManager>(kDataManagerAsset) != nullptr ||
                 assets.Find<DataCreationHandler>(kDataCreationHandlerAsset) != nullptr;
    // The table is walked, not the file's entries, so the check depends on what the assets hold
    // and not on the file's order.
    for (const Kind& kind : Kinds())
        taken = taken || kind.registered(assets, kind.className);
    if (taken) {
        // The field is left empty because the trouble lies in the assets and not in a member of
        // the file.
        error = {std::string(file), "", "the data handlers are built already"};
        return nullptr;
    }
    // Created ahead of the handlers, because each one is added to it and the unlock point handler
    // reports through it.
    DataManager& manager = *assets.Add(kDataManagerAsset, std::make_unique<DataManager>(engine.store()));
    manager.debugConsole = &assets.Object<std::vector<std::string>>(kDebugConsoleAsset);
    // The creation handler is registered while this struct is being filled, so it exists before
    // the first wiring writes a pointer into it.
    Bindings bind{assets, assets.Object<IslandSlots>(kIslandSlotsAsset),
                  *assets.Add(kDataCreationHandlerAsset, std::make_unique<DataCreationHandler>())};
    assets.List<int>(kWeaponGeneratorUpgradeCostList).items = read->weaponGeneratorUpgradeCost;
    // The address is what counts here: FillSaveLimits later rewrites this same object, and the
    // handlers see the new bounds without being bound again.
    const SaveLimits& limits = assets.Object<SaveLimits>(kSaveLimitsAsset);
    // The file's order becomes the order of AddHandler calls, and with it the order of the store's
    // passes.
    for (const Entry& entry : *entries) {
        DataHandler* const handler = entry.kind->make(entry.kind->className, entry.name, bind);
        // Set before AddHandler, so the manager does not receive a handler that lacks its limits.
        handler->limits = &limits;
        manager.AddHandler(*handler);
        // The table hands back the base type, so the one handler with a note callback is picked
        // out by a cast. The callback holds the manager by reference and must not be called once
        // the manager is gone.
        if (auto* points = dynamic_cast<UnlockPointDataHandler*>(handler))
            points->note = [&manager](std::string line) { manager.Report(std::move(line)); };
    }
    return &manager;
}

// Each group of limits depends on its settings being registered; a group whose settings are absent
// keeps its default values. Two counts from the island are used again further down: slotCount for
// the slot keys and armyCapacity for the recruit price, so they are set first.
void FillSaveLimits(platform::Engine& engine, const IslandLayout& island) {
    platform::Assets& assets = engine.assets();
    SaveLimits& limits = assets.Object<SaveLimits>(kSaveLimitsAsset);
    // Assigned in place, since the handlers hold this object's address. The reset also empties the
    // sets filled below, so a second call does not mix old names and types with new ones.
    limits = SaveLimits{};
    limits.groundPile = island.groundPile.itemLimit;
    limits.slotCount = static_cast<int>(island.slots.size());
    limits.crewSpawnPointCount = static_cast<int>(island.crewSpawnPoints.size());
    limits.armyCapacity = static_cast<int>(island.standPositions.size());
    limits.mostChapters = kMostChapters;
    limits.soldierTypes = {std::begin(kSoldierTypes), std::end(kSoldierTypes)};
    limits.itemTypes = {kItemTypes.begin(), kItemTypes.end()};
    limits.harvestableTypes = {kHarvestableTypes.begin(), kHarvestableTypes.end()};
    limits.generatorInputPiles = DataManagement::Handlers::WeaponGeneratorDataHandler::InputCount;
    if (const auto* player = assets.Find<PlayerSettings>(kPlayerSettingsAsset))
        limits.playerBag = BagCapacities(engine, kPlayerBagUpgrade, player->bag.itemLimit).back();
    // The length of a price list serves as the highest step: four prices for a bag allow step 4,
    // counted from 0 for no upgrade.
    if (const auto* upgrades = assets.Find<UpgradeSettings>(kUpgradeSettingsAsset)) {
        limits.upgradeSteps[std::string(kPlayerBagUpgrade)] =
            static_cast<int>(upgrades->playerBagPrices.size());
        limits.upgradeSteps[std::string(kCrewBagUpgrade)] = static_cast<int>(upgrades->crewBagPrices.size());
        limits.upgradeSteps[std::string(kWalkingSpeedUpgrade)] =
            static_cast<int>(upgrades->walkingSpeedPrices.size());
    }
    if (const auto* crew = assets.Find<CrewSettings>(kCrewSettingsAsset))
        limits.crewBag = BagCapacities(engine, kCrewBagUpgrade, crew->bagCapacity).back();
    if (const auto* stores = assets.Find<StoreSettings>(kStoreSettingsAsset)) {
        limits.storePile = stores->paymentPile.itemLimit;
        limits.clientBasket = stores->basketLimit;
        // An empty list would give a highest level of -1, so the order limits then keep their
        // defaults.
        if (!stores->orderLevelData.empty()) {
            // Levels count from 0: five entries make 4 the highest level.
            limits.maxClientLevel = static_cast<int>(stores->orderLevelData.size()) - 1;
            // Cleared so that the maxima below come from the designer data alone and a larger
            // default cannot win.
            limits.maxPaymentGold = 0;
            limits.maxOrderLines = 0;
            limits.maxOrderAmount = 0;
            // The maxima span all levels, because a saved order may come from another level than
            // the current one. Payment limits of 40, 90 and 60 give 90.
            for (const ProductLevelData& level : stores->orderLevelData) {
                limits.maxPaymentGold = std::max(limits.maxPaymentGold, level.maxPaymentAmount);
                limits.maxOrderLines = std::max(limits.maxOrderLines, static_cast<int>(level.data.size()));
                for (const ProductLimitData& product : level.data) {
                    limits.maxOrderAmount = std::max(limits.maxOrderAmount, product.maxAmount);
                    limits.productTypes.insert(product.type);
                }
            }
        }
    }
    using StepList = std::vector<GameFlow::StepSystem::UnlockStep*>;
    if (const auto* steps = assets.Find<StepList>(kStepListAsset))
        limits.stepCount = static_cast<int>(steps->size());
    if (const auto* holder = assets.Find<UnlockPointHolder>(kUnlockPointHolderAsset)) {
        // Prices change between versions of the designer files, and a point opened under
        // dearer ones keeps its price in the save: any price a file may hold is one play made.
        limits.maxPrice = kDearestSavedPrice;
        for (const UnlockPointObject* point : holder->unlockPoints) {
            // The list may hold empty places and points without data; they add neither a name nor
            // a key.
            if (point == nullptr || !point->data) continue;
            const UnlockPointData& data = *point->data;
            limits.unlockPointNames.insert(data.name);
            // Guards the index below. A point whose slot lies outside the island still has its
            // name accepted, but sets no key.
            if (data.slotID >= 0 && data.slotID < limits.slotCount) {
                // Grows the list at the first point with a valid slot and changes nothing after
                // that. Slots no point refers to keep a default key, and if two points share a
                // slot the later one sets it.
                limits.slotKeys.resize(static_cast<std::size_t>(limits.slotCount));
                limits.slotKeys[static_cast<std::size_t>(data.slotID)] = data.unlockItemKey.value();
            }
        }
    }
    if (const auto* production = assets.Find<ProductionSettings>(kProductionSettingsAsset)) {
        limits.generatorInputPile = production->inputPiles.itemLimit;
        limits.generatorOutputPile = production->outputPile.itemLimit;
    }
    // BuildDataHandlers fills this list, so it has to run first for the level count to match the
    // file. The count follows the current prices, while the price bound is the fixed one for older
    // saves.
    if (const auto* prices = assets.FindList<int>("weaponGeneratorUpgradeCost")) {
        limits.weaponUpgradeLevels = static_cast<int>(prices->size());
        limits.maxWeaponUpgradePrice = kDearestSavedPrice;
    }
    if (const auto* prices = assets.FindList<int>("crewPriceList"); prices != nullptr && !prices->empty())
        limits.maxCrewPrice = kDearestSavedPrice;
    // Recruits grow dearer with the army, and designer files change between versions: a save
    // may hold anything paid toward a recruit of older, dearer files, and toward the dearest one
    // these files allow (the dearest station with every army place taken by its type).
    if (const auto* recruits = assets.Find<SoldierGeneratorSettings>(kSoldierGeneratorSettingsAsset)) {
        // The highest base and the highest increment are taken separately, so the sum is no lower
        // than either station's own dearest price. With 100 + 10 per soldier, 80 + 25 per soldier
        // and 20 places it is 100 + 20 * 25 = 600.
        const long long goldNeed = std::max(recruits->warrior.goldNeed, recruits->archer.goldNeed);
        const long long increment = std::max(recruits->warrior.increment, recruits->archer.increment);
        // Computed in long long, because a large increment times the army size could overflow an
        // int before the clamp below sees it.
        const long long dearest = goldNeed + static_cast<long long>(limits.armyCapacity) * increment;
        // A result of 600 is raised to 1000000, and one of 4000000000 is cut to the largest int,
        // so the cast keeps its value.
        limits.maxRecruitPrice = static_cast<int>(
            std::clamp<long long>(dearest, kDearestSavedPrice, std::numeric_limits<int>::max()));
    }
}

}  // namespace content
