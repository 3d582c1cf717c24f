/*
 * Compares the rebuilt island with the list of unlock steps and mends the saved state where the
 * two disagree. The slots holding stations are gathered once and shared by all the mends, which
 * add no station themselves. The order matters: the levels are raised first, because the mended
 * player level decides which steps count as passed when lost points are offered again. The opening
 * gold comes last, so that its sum is taken over the points as they then stand. Each mend only
 * raises, offers or adds.
 */
#include "content/IslandRecovery.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/DataHandlers.h"
#include "content/Progression.h"
#include "core/BattleTriggerDataHandler.h"
#include "core/DataCreationHandler.h"
#include "core/DataManager.h"
#include "core/GeneratorDataHandler.h"
#include "core/HRDataHandler.h"
#include "core/OnBoardingDataHandler.h"
#include "core/ResourceSourceDataHandler.h"
#include "core/SavedCounts.h"
#include "core/StoreDataHandler.h"
#include "core/UnlockPointDataHandler.h"
#include "core/UnlockPointObject.h"
#include "core/WeaponGeneratorDataHandler.h"
#include "platform/Engine.h"
#include "progression/UnlockStep.h"

namespace content {

namespace {

using namespace DataManagement;
using namespace DataManagement::Handlers;
using GameFlow::StepSystem::UnlockStep;
using StepList = std::vector<UnlockStep*>;

// Works for any container whose list holds pointers to records with a slotID. Null records are
// skipped, and the set folds repeated slots into one.
template <class Container>
void AddSlots(const Container* container, std::set<int>& slots) {
    if (container == nullptr) return;
    for (const auto& record : container->list) {
        if (record != nullptr) slots.insert(record->slotID);
    }
}

// The slots that hold a station, by the station records.
std::set<int> StationSlots(const DataCreationHandler& creation) {
    std::set<int> slots;
    // The handlers differ in type, hence the generic lambda. A missing handler becomes a null
    // container, which AddSlots passes over.
    const auto containerOf = [](const auto* handler) {
        return handler != nullptr ? &handler->container : nullptr;
    };
    AddSlots(containerOf(creation.storeDataHandler), slots);
    AddSlots(containerOf(creation.resourceSourceDataHandler), slots);
    AddSlots(containerOf(creation.hrDataHandler), slots);
    AddSlots(containerOf(creation.weaponGeneratorDataHandler), slots);
    AddSlots(containerOf(creation.battleTriggerDataHandler), slots);
    AddSlots(containerOf(creation.generatorDataHandler), slots);
    return slots;
}

// Null stands for a step that offers no point: a client level-up, or one without an unlock object
// or its data. Callers must test for it. The pointer is borrowed from the step's object, not
// owned.
const UnlockPointData* StepPoint(const UnlockStep* step) {
    if (step == nullptr || step->shouldClientLevelUp || step->unlockObject == nullptr) return nullptr;
    return step->unlockObject->data.get();
}

// Gives the first open point on the slot, or null. The result is borrowed from the list in
// `points`.
const UnlockPointData* OpenPoint(const UnlockPointDataHandler& points, int slotID) {
    for (const auto& open : points.container.list) {
        if (open != nullptr && open->slotID == slotID) return open.get();
    }
    return nullptr;
}

// A step is done once its point has been offered: it is open, or its station stands.
int LevelShownByTheIsland(const StepList& steps, const std::set<int>& stations,
                          const UnlockPointDataHandler& points) {
    // The last step with evidence wins, and a gap before it does not end the search. If only the
    // first and fourth steps show a station or an open point, the level is 4, and the two between
    // count as passed; OfferLostPoints then deals with their empty slots.
    int level = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const UnlockPointData* point = StepPoint(steps[i]);
        if (point != nullptr &&
            (stations.count(point->slotID) > 0 || OpenPoint(points, point->slotID) != nullptr))
            level = static_cast<int>(i) + 1;
    }
    return level;
}

// Counts the client level-ups among the first `level` steps. If the second and fourth steps are
// level-ups, level 3 gives 1 and level 4 gives 2. A level beyond the end of the list counts the
// whole list, and a negative one gives 0.
int ClientLevelUpsBefore(const StepList& steps, int level) {
    int raised = 0;
    for (int i = 0; i < level && i < static_cast<int>(steps.size()); ++i) {
        if (steps[static_cast<std::size_t>(i)] != nullptr &&
            steps[static_cast<std::size_t>(i)]->shouldClientLevelUp)
            ++raised;
    }
    return raised;
}

// Must run with the player level first: the client level is worked out from the value just mended.
// Both are only ever raised, so a save that is ahead of the island keeps its levels.
void RecoverLevels(platform::Assets& assets, DataManager& manager, const StepList& steps,
                   const std::set<int>& stations, const UnlockPointDataHandler& points) {
    platform::Variable<int>& level = assets.Var<int>("level", 0);
    const int shown = LevelShownByTheIsland(steps, stations, points);
    if (level.value() < shown) {
        manager.Report("the saved player level " + std::to_string(level.value()) +
                       " is behind the stations standing; took level " + std::to_string(shown) +
                       " from them");
        level.SetValue(shown);
    }
    platform::Variable<int>& clientLevel = assets.Var<int>("clientLevel", 0);
    const SaveLimits* limits = assets.Find<SaveLimits>(kSaveLimitsAsset);
    // The step count is capped at the highest client level the save limits allow; without that
    // asset, kAny is the cap.
    const int reached = std::min(ClientLevelUpsBefore(steps, level.value()),
                                 limits != nullptr ? limits->maxClientLevel : SaveLimits::kAny);
    if (clientLevel.value() < reached) {
        manager.Report("the saved client level " + std::to_string(clientLevel.value()) +
                       " is behind player level " + std::to_string(level.value()) + "; took client level " +
                       std::to_string(reached));
        clientLevel.SetValue(reached);
    }
}

// A step passed offers its point once; a station lost to damage (or a point lost with its record)
// would leave that slot empty for good, and a lost store would leave no way to earn coins. The
// point is offered again, unpaid; a slot that holds a station or a point is left alone, so no
// station is ever built twice.
void OfferLostPoints(DataManager& manager, const StepList& steps, int level, const std::set<int>& stations,
                     UnlockPointDataHandler& points) {
    // Only steps below the player level are looked at; later ones have yet to offer their points
    // in the normal course.
    for (std::size_t i = 0; i < steps.size() && static_cast<int>(i) < level; ++i) {
        const UnlockPointData* point = StepPoint(steps[i]);
        if (point == nullptr || stations.count(point->slotID) > 0 ||
            OpenPoint(points, point->slotID) != nullptr)
            continue;
        UnlockPointObject& object = *steps[i]->unlockObject;
        // Reset before the point is created from the object, so that a payment made earlier is not
        // carried into the new offer.
        object.SetBackToDefault();
        // If no point comes back, nothing is reported, and the loop goes on to the next step.
        if (points.CreateUnlockPoint(object) == nullptr) continue;
        manager.Report("the saved island has neither the station nor the open point of step " +
                       std::to_string(i + 1) + " (\"" + point->name + "\" on slot " +
                       std::to_string(point->slotID) + "); offered the point again");
    }
}

// Adds up what is still to be paid up to and including the first store, then tops up the ground.
// Say one station stands, an open point of 20 has 5 paid, and the store costs 30: owed is 15 + 30
// = 45, and the spare coins come on top.
void RecoverOpening(platform::Assets& assets, DataManager& manager, const StepList& steps,
                    const std::set<int>& stations, const UnlockPointDataHandler& points,
                    const StoreDataHandler& stores, OnBoardingDataHandler& onBoarding) {
    if (!stores.container.list.empty()) return;  // clients pay from here on
    // 64 bits wide, so that adding up many int prices does not overflow.
    std::int64_t owed = 0;
    for (const UnlockStep* step : steps) {
        const UnlockPointData* point = StepPoint(step);
        if (point == nullptr || stations.count(point->slotID) > 0) continue;
        const UnlockPointData* open = OpenPoint(points, point->slotID);
        // An overpaid point counts as 0; a negative rest would wrongly lower what the other points
        // need.
        owed += open != nullptr ? std::max(0, open->unlockGoldAmount - open->paidAmount)
                                : point->unlockGoldAmount;
        // Tested after the price is added, so the store's own cost is part of the sum.
        if (point->unlockItemKey.value() == "Store") break;
    }
    auto& ground = onBoarding.data.groundGoldStack.itemData;
    // A negative saved amount counts as no gold. Each item on the ground counts as one coin.
    const std::int64_t gold = std::max(0, assets.Var<int>("goldAmount", 0).value());
    const std::int64_t have = gold + static_cast<std::int64_t>(ground.size());
    // The same slack the designer files must leave: a coin or two can roll where the player
    // cannot reach it.
    const std::int64_t needed = owed + kSpareOpeningCoins;
    if (have >= needed) return;
    const SaveLimits* limits = assets.Find<SaveLimits>(kSaveLimitsAsset);
    // The ground pile may hold only so many items, and those already lying there use up part of
    // that.
    const std::int64_t room = (limits != nullptr ? limits->groundPile : SaveLimits::kAny) -
                              static_cast<std::int64_t>(ground.size());
    // With 50 needed, 20 at hand and room for 12, 12 coins are added. An overfull pile makes room
    // negative; raising it to 0 keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    const std::int64_t added = std::clamp<std::int64_t>(needed - have, 0, std::max<std::int64_t>(room, 0));
    for (std::int64_t i = 0; i < added; ++i)
        ground.push_back(std::make_shared<StackItemData>(StackItemData{"Gold"}));
    manager.Report("the saved island has " + std::to_string(have) +
                   " coins before its first store, which costs " + std::to_string(owed) +
                   " with the points before it; put " + std::to_string(added) + " coins on the ground (" +
                   std::to_string(kSpareOpeningCoins) + " to spare)");
}

}  // namespace

// Without the steps, the manager, the creation handler or the unlock points, nothing is touched.
// The store and onboarding handlers are needed by the last mend alone, so their absence skips only
// that one.
void RecoverIsland(platform::Engine& engine) {
    platform::Assets& assets = engine.assets();
    const StepList* steps = assets.Find<StepList>(kStepListAsset);
    auto* manager = assets.Find<DataManager>(kDataManagerAsset);
    const auto* creation = assets.Find<DataCreationHandler>(kDataCreationHandlerAsset);
    auto* points = assets.Find<UnlockPointDataHandler>("UnlockPointDataHandler");
    const auto* stores = assets.Find<StoreDataHandler>("StoreDataHandler");
    auto* onBoarding = assets.Find<OnBoardingDataHandler>("OnBoardingDataHandler");
    if (steps == nullptr || manager == nullptr || creation == nullptr || points == nullptr) return;
    const std::set<int> stations = StationSlots(*creation);
    RecoverLevels(assets, *manager, *steps, stations, *points);
    // The level is read again here rather than before RecoverLevels, which may just have raised
    // it.
    OfferLostPoints(*manager, *steps, assets.Var<int>("level", 0).value(), stations, *points);
    if (stores != nullptr && onBoarding != nullptr)
        RecoverOpening(assets, *manager, *steps, stations, *points, *stores, *onBoarding);
}

}  // namespace content
