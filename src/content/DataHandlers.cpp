#include "content/DataHandlers.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/PlayerTemplate.h"
#include "content/Progression.h"
#include "content/StoreTemplates.h"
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
#include "core/WeaponGeneratorDataHandler.h"
#include "platform/Engine.h"
#include "progression/UnlockStep.h"

namespace content {

namespace {

using namespace DataManagement;
using namespace DataManagement::Handlers;

// What the handlers bind to, found in the assets by these stable names.
struct Bindings {
    platform::Assets& assets;
    IslandSlots& island;
    DataCreationHandler& creation;

    platform::ValueRef<int> Int(std::string_view name) const { return assets.Var<int>(name); }
};

struct Kind {
    std::string_view className;
    // Makes the handler, registers it under its class name and wires it.
    DataHandler* (*make)(std::string_view className, const std::string& name, Bindings& bind);
    bool (*registered)(const platform::Assets& assets, std::string_view className);
};

template <class Handler, auto Wire>
constexpr Kind KindOf(std::string_view className) {
    return {className,
            [](std::string_view registeredAs, const std::string& name, Bindings& bind) -> DataHandler* {
                Handler* const handler =
                    bind.assets.Add<Handler>(registeredAs, std::make_unique<Handler>(name));
                Wire(*handler, bind);
                return handler;
            },
            [](const platform::Assets& assets, std::string_view registeredAs) {
                return assets.Find<Handler>(registeredAs) != nullptr;
            }};
}

const std::array<Kind, 13>& Kinds() {
    static const std::array<Kind, 13> kinds{{
        KindOf<StoreDataHandler,
               [](StoreDataHandler& h, Bindings& bind) {
                   h.clientLevel = bind.Int("clientLevel");
                   h.island = &bind.island;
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
                   h.weaponGeneratorUpgradeCost = &bind.assets.List<int>("weaponGeneratorUpgradeCost");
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
    }};
    return kinds;
}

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

struct Entry {
    const Kind* kind;
    std::string name;
};

std::string At(std::size_t index) {
    return "dataHandlers[" + std::to_string(index) + "]";
}

// Reads one text member of a list entry; none, with the error filled, when it is wrong.
std::optional<std::string> Text(const platform::Json& entry, std::string_view member, std::size_t index,
                                std::string_view file, ContentError& error) {
    const auto it = entry.find(member);
    const std::string field = At(index) + "." + std::string(member);
    if (it == entry.end()) {
        error = {std::string(file), field, "missing"};
        return std::nullopt;
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        error = {std::string(file), field, "must be a non-empty text, not " + it->dump()};
        return std::nullopt;
    }
    return it->get<std::string>();
}

// The checked list, or none with the error filled.
std::optional<std::vector<Entry>> ReadEntries(const platform::Json& content, std::string_view file,
                                              ContentError& error) {
    const std::string fileName(file);
    if (!content.is_object()) {
        error = {fileName, "", "must be an object with a \"dataHandlers\" list"};
        return std::nullopt;
    }
    for (auto it = content.begin(); it != content.end(); ++it) {
        if (it.key() != "dataHandlers") {
            error = {fileName, it.key(), "unknown member (the file has only \"dataHandlers\")"};
            return std::nullopt;
        }
    }
    const auto list = content.find("dataHandlers");
    if (list == content.end() || !list->is_array()) {
        error = {fileName, "dataHandlers", list == content.end() ? "missing" : "must be a list"};
        return std::nullopt;
    }
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const platform::Json& item = (*list)[i];
        if (!item.is_object()) {
            error = {fileName, At(i), "must be an object with \"handler\" and \"name\""};
            return std::nullopt;
        }
        for (auto it = item.begin(); it != item.end(); ++it) {
            if (it.key() != "handler" && it.key() != "name") {
                error = {fileName, At(i) + "." + it.key(),
                         "unknown member (an entry has \"handler\" and \"name\")"};
                return std::nullopt;
            }
        }
        const std::optional<std::string> handler = Text(item, "handler", i, file, error);
        if (!handler) return std::nullopt;
        const std::optional<std::string> name = Text(item, "name", i, file, error);
        if (!name) return std::nullopt;
        const Kind* const kind = FindKind(*handler);
        if (kind == nullptr) {
            error = {fileName, At(i) + ".handler",
                     "unknown handler \"" + *handler + "\"; the handlers are " + KindList()};
            return std::nullopt;
        }
        for (std::size_t j = 0; j < entries.size(); ++j) {
            if (entries[j].kind == kind) {
                error = {fileName, At(i) + ".handler", *handler + " is listed already at " + At(j)};
                return std::nullopt;
            }
            if (entries[j].name == *name) {
                // The name is the only link between a saved entry and its handler.
                error = {fileName, At(i) + ".name", "\"" + *name + "\" is the name of " + At(j) + " already"};
                return std::nullopt;
            }
        }
        entries.push_back({kind, *name});
    }
    std::string missing;
    for (const Kind& kind : Kinds()) {
        const bool listed =
            std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.kind == &kind; });
        if (!listed) missing += (missing.empty() ? "" : ", ") + std::string(kind.className);
    }
    if (!missing.empty()) {
        error = {fileName, "dataHandlers", "missing " + missing + " (every handler is listed once)"};
        return std::nullopt;
    }
    return entries;
}

}  // namespace

DataManagement::DataManager* BuildDataHandlers(platform::Engine& engine, ContentError& error) {
    const std::optional<platform::Json> content = ReadAssetFile(kDataHandlersFile, error);
    if (!content) return nullptr;
    return BuildDataHandlers(engine, *content, kDataHandlersFile, error);
}

DataManagement::DataManager* BuildDataHandlers(platform::Engine& engine, const platform::Json& content,
                                               std::string_view file, ContentError& error) {
    const std::optional<std::vector<Entry>> entries = ReadEntries(content, file, error);
    if (!entries) return nullptr;
    platform::Assets& assets = engine.assets();
    // Asked twice, or a name taken by something else: building would half-replace the store.
    bool taken = assets.Find<DataManager>(kDataManagerAsset) != nullptr ||
                 assets.Find<DataCreationHandler>(kDataCreationHandlerAsset) != nullptr;
    for (const Kind& kind : Kinds())
        taken = taken || kind.registered(assets, kind.className);
    if (taken) {
        error = {std::string(file), "", "the data handlers are built already"};
        return nullptr;
    }
    DataManager& manager = *assets.Add(kDataManagerAsset, std::make_unique<DataManager>(engine.store()));
    manager.debugConsole = &assets.Object<std::vector<std::string>>(kDebugConsoleAsset);
    Bindings bind{assets, assets.Object<IslandSlots>(kIslandSlotsAsset),
                  *assets.Add(kDataCreationHandlerAsset, std::make_unique<DataCreationHandler>())};
    const SaveLimits& limits = assets.Object<SaveLimits>(kSaveLimitsAsset);
    for (const Entry& entry : *entries) {
        DataHandler* const handler = entry.kind->make(entry.kind->className, entry.name, bind);
        handler->limits = &limits;
        manager.AddHandler(*handler);
        if (auto* points = dynamic_cast<UnlockPointDataHandler*>(handler))
            points->note = [&manager](std::string line) { manager.Report(std::move(line)); };
    }
    return &manager;
}

void FillSaveLimits(platform::Engine& engine, const IslandLayout& island) {
    platform::Assets& assets = engine.assets();
    SaveLimits& limits = assets.Object<SaveLimits>(kSaveLimitsAsset);
    limits = SaveLimits{};
    limits.groundPile = island.groundPile.itemLimit;
    limits.slotCount = static_cast<int>(island.slots.size());
    limits.crewSpawnPointCount = static_cast<int>(island.crewSpawnPoints.size());
    if (const auto* player = assets.Find<PlayerSettings>(kPlayerSettingsAsset))
        limits.playerBag = player->bag.itemLimit;
    if (const auto* stores = assets.Find<StoreSettings>(kStoreSettingsAsset)) {
        limits.storePile = stores->paymentPile.itemLimit;
        limits.clientBasket = stores->basketLimit;
        if (!stores->orderLevelData.empty()) {
            limits.maxClientLevel = static_cast<int>(stores->orderLevelData.size()) - 1;
            limits.maxPaymentGold = 0;
            limits.maxOrderLines = 0;
            limits.maxOrderAmount = 0;
            for (const ProductLevelData& level : stores->orderLevelData) {
                limits.maxPaymentGold = std::max(limits.maxPaymentGold, level.maxPaymentAmount);
                limits.maxOrderLines = std::max(limits.maxOrderLines, static_cast<int>(level.data.size()));
                for (const ProductLimitData& product : level.data)
                    limits.maxOrderAmount = std::max(limits.maxOrderAmount, product.maxAmount);
            }
        }
    }
    using StepList = std::vector<GameFlow::StepSystem::UnlockStep*>;
    if (const auto* steps = assets.Find<StepList>(kStepListAsset))
        limits.stepCount = static_cast<int>(steps->size());
    if (const auto* holder = assets.Find<UnlockPointHolder>(kUnlockPointHolderAsset)) {
        limits.maxPrice = 0;
        for (const UnlockPointObject* point : holder->unlockPoints) {
            if (point != nullptr && point->data)
                limits.maxPrice = std::max(limits.maxPrice, point->data->unlockGoldAmount);
        }
    }
    if (const auto* prices = assets.FindList<int>("weaponGeneratorUpgradeCost")) {
        limits.weaponUpgradeLevels = static_cast<int>(prices->size());
        limits.maxWeaponUpgradePrice = 0;
        for (const int price : prices->items)
            limits.maxWeaponUpgradePrice = std::max(limits.maxWeaponUpgradePrice, price);
    }
}

}  // namespace content
