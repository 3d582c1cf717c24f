/*
 * Compares the values of a loaded record with the limits and returns a text naming the first one
 * that breaks them, or an empty string. The CheckCounts overloads each walk one kind of record
 * with a CountCheck of their own, building the path to a value as they go. A CountCheck keeps its
 * first reason and ignores later checks, so the order of the calls decides what is reported. It
 * also remembers the slots already claimed, so a slot held twice is noticed within one record but
 * not between records of different kinds. Null list entries are skipped.
 */
#include "core/SavedCounts.h"

#include <algorithm>

namespace DataManagement {

namespace {

// Item("list", 0) gives "list[0]".
std::string Item(std::string_view list, std::size_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

// Joins with a dot, as in "list[0].slotID"; an empty owner gives the bare field, so no path starts
// with a dot.
std::string Member(std::string_view owner, std::string_view field) {
    return owner.empty() ? std::string(field) : std::string(owner) + "." + std::string(field);
}

}  // namespace

void CountCheck::Range(std::string_view path, std::int64_t value, std::int64_t lo, std::int64_t hi) {
    // Both ends belong to the range. An earlier reason ends the check at once, which is how the
    // first one found survives.
    if (!reason_.empty() || (value >= lo && value <= hi)) return;
    // hi falls below lo when a limit is a count of zero: Slot with count 0 asks for 0..-1, which
    // is reported as "where the game has none" instead of as an impossible range.
    reason_ = std::string(path) + ": " + std::to_string(value) +
              (hi < lo ? " where the game has none"
                       : " is beyond " + std::to_string(lo) + ".." + std::to_string(hi));
}

void CountCheck::Place(std::string_view path, std::int64_t value, std::int64_t place) {
    if (!reason_.empty() || value == place) return;
    reason_ = std::string(path) + ": " + std::to_string(value) + " must be " + std::to_string(place) +
              ", its place in the list";
}

void CountCheck::Pile(std::string_view path, const StackData& stack, int limit) {
    // A negative limit is raised to zero first; cast straight to size_t it would become a huge
    // number and let every pile pass. Null items count toward the size.
    if (!reason_.empty() || stack.itemData.size() <= static_cast<std::size_t>(std::max(limit, 0))) return;
    reason_ = Member(path, "itemData") + ": " + std::to_string(stack.itemData.size()) +
              " items where the pile holds at most " + std::to_string(limit);
}

void CountCheck::Name(std::string_view path, std::string_view name, const SaveLimits::Names& names,
                      std::string_view refusal) {
    // An empty set turns the check off rather than refusing every name. The set's std::less<> lets
    // count take the string_view without building a string.
    if (!reason_.empty() || names.empty() || names.count(name) > 0) return;
    reason_ = std::string(path) + ": \"" + std::string(name) + "\" " + std::string(refusal);
}

void CountCheck::Types(std::string_view path, const StackData& stack, const SaveLimits::Names& types,
                       std::string_view refusal) {
    // Stops at the first refusal, so the report names the first wrong item, as in
    // "list[0].stack.itemData[2].type". Null items have no type to look at and are passed over.
    for (std::size_t i = 0; i < stack.itemData.size() && reason_.empty(); ++i) {
        if (stack.itemData[i] != nullptr)
            Name(Member(Item(Member(path, "itemData"), i), "type"), stack.itemData[i]->type, types, refusal);
    }
}

void CountCheck::Station(std::string_view path, int slotID, std::string_view key, const SaveLimits& limits) {
    if (!reason_.empty()) return;
    // insert gives false when an earlier call already claimed the slot. This comes before the keys
    // are looked at, so two records on one slot are refused even when slotKeys is empty.
    if (!taken_.insert(slotID).second) {
        reason_ = std::string(path) + ": slot " + std::to_string(slotID) + " is taken by an earlier record";
        return;
    }
    const std::vector<std::string>& keys = limits.slotKeys;
    // Without a key for this slot there is nothing to compare. A slotID out of range is left to
    // Slot, which the callers run first; the test here only keeps the index below within the
    // vector.
    if (keys.empty() || slotID < 0 || static_cast<std::size_t>(slotID) >= keys.size()) return;
    const std::string& own = keys[static_cast<std::size_t>(slotID)];
    if (own == key) return;
    // For slot 3 this gives either: slot 3 is for "Forest", not "Store"; or, when the slot's own
    // key is empty: slot 3 has no station, not "Store".
    reason_ = std::string(path) + ": slot " + std::to_string(slotID) +
              (own.empty() ? std::string(" has no station") : " is for \"" + own + "\"") + ", not \"" +
              std::string(key) + "\"";
}

std::string CheckCounts(const StoreContainer& record, const SaveLimits& limits) {
    CountCheck check;
    check.Range("clientLevel", record.clientLevel, 0, limits.maxClientLevel);
    // Once a reason is held the later checks change nothing, so ok() here only saves building more
    // paths.
    for (std::size_t i = 0; i < record.list.size() && check.ok(); ++i) {
        const StoreData* store = record.list[i].get();
        if (store == nullptr) continue;
        const std::string at = Item("list", i);
        check.Slot(Member(at, "slotID"), store->slotID, limits.slotCount);
        // A store record has no key field, so the fixed "Store" is compared with the slot's key
        // and the path points at slotID.
        check.Station(Member(at, "slotID"), store->slotID, "Store", limits);
        check.Pile(Member(at, "stack"), store->stack, limits.storePile);
        check.Types(Member(at, "stack"), store->stack, limits.itemTypes);
        const ClientData* client = store->clientData.get();
        // Without a client the rest of the loop body is skipped, so checks on the store itself
        // must stand above this line.
        if (client == nullptr) continue;
        const std::string clientAt = Member(at, "clientData");
        check.Range(Member(clientAt, "paymentGold"), client->paymentGold, 0, limits.maxPaymentGold);
        check.Pile(Member(clientAt, "stack"), client->stack, limits.clientBasket);
        check.Types(Member(clientAt, "stack"), client->stack, limits.itemTypes);
        // List lengths go through Range too, with " length" added to the path. Null lines count
        // here, though the loop below skips them.
        check.Range(Member(clientAt, "orderList") + " length",
                    static_cast<std::int64_t>(client->orderList.size()), 0, limits.maxOrderLines);
        for (std::size_t j = 0; j < client->orderList.size(); ++j) {
            if (client->orderList[j] == nullptr) continue;
            const std::string line = Item(Member(clientAt, "orderList"), j);
            check.Range(Member(line, "amount"), client->orderList[j]->amount, 0, limits.maxOrderAmount);
            check.Name(Member(line, "type"), client->orderList[j]->type, limits.productTypes);
        }
    }
    return check.reason();
}

std::string CheckCounts(const ResourceSourceContainer& record, const SaveLimits& limits) {
    CountCheck check;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        const ResourceSourceData* source = record.list[i].get();
        if (source == nullptr) continue;
        const std::string at = Item("list", i);
        check.Slot(Member(at, "slotID"), source->slotID, limits.slotCount);
        // The key picks the template, so a damaged one builds nothing.
        check.Station(Member(at, "key"), source->slotID, source->key, limits);
    }
    return check.reason();
}

// Crew payments are reported by both positions, as in "list[0].crews[2].payment".
std::string CheckCounts(const HRContainer& record, const SaveLimits& limits) {
    CountCheck check;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        const CrewHRData* station = record.list[i].get();
        if (station == nullptr) continue;
        const std::string at = Item("list", i);
        check.Slot(Member(at, "slotID"), station->slotID, limits.slotCount);
        check.Station(Member(at, "slotID"), station->slotID, "CrewHR", limits);
        // Every candidate waiting would become a bot on its own spawn point.
        check.Range(Member(at, "crews") + " length", static_cast<std::int64_t>(station->crews.size()), 0,
                    limits.crewSpawnPointCount);
        for (std::size_t j = 0; j < station->crews.size(); ++j) {
            if (station->crews[j] == nullptr) continue;
            check.Range(Member(Item(Member(at, "crews"), j), "payment"), station->crews[j]->payment, 0,
                        limits.maxCrewPrice);
        }
    }
    return check.reason();
}

std::string CheckCounts(const WeaponGeneratorContainer& record, const SaveLimits& limits) {
    CountCheck check;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        const WeaponGeneratorData* station = record.list[i].get();
        if (station == nullptr) continue;
        const std::string at = Item("list", i);
        check.Slot(Member(at, "slotID"), station->slotID, limits.slotCount);
        check.Station(Member(at, "slotID"), station->slotID, "WeaponGenerator", limits);
        // The upper end is included: with 5 upgrade prices, levels 0 to 5 pass and 6 is refused.
        check.Range(Member(at, "level"), station->level, 0, limits.weaponUpgradeLevels);
        check.Range(Member(at, "unlockGoldAmount"), station->unlockGoldAmount, 0,
                    limits.maxWeaponUpgradePrice);
        check.Pile(Member(at, "generatedItemStack"), station->generatedItemStack, limits.generatorOutputPile);
        check.Types(Member(at, "generatedItemStack"), station->generatedItemStack, limits.itemTypes);
        // Fewer piles than the station has are made up at start; more would be saved back as
        // they came.
        check.Range(Member(at, "receivedItemStacks") + " length",
                    static_cast<std::int64_t>(station->receivedItemStacks.size()), 0,
                    limits.generatorInputPiles);
        for (std::size_t j = 0; j < station->receivedItemStacks.size(); ++j) {
            // A null pile is skipped but still counts toward the length above and keeps its
            // position, so the index in the path matches the saved list.
            if (station->receivedItemStacks[j] == nullptr) continue;
            const std::string pile = Item(Member(at, "receivedItemStacks"), j);
            check.Pile(pile, *station->receivedItemStacks[j], limits.generatorInputPile);
            // Runs before the narrower check below, so a type missing from itemTypes gets the
            // default refusal, and a known type that is not harvestable gets the more exact one.
            check.Types(pile, *station->receivedItemStacks[j], limits.itemTypes);
            // A harvested item for the wrong recipe is dropped at start; anything else never
            // reaches an input pile.
            check.Types(pile, *station->receivedItemStacks[j], limits.harvestableTypes,
                        "is nothing the generator takes in");
        }
    }
    return check.reason();
}

std::string CheckCounts(const BattleTriggerContainer& record, const SaveLimits& limits) {
    CountCheck check;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        if (record.list[i] == nullptr) continue;
        // The slot is the one field checked here, so the full path is built once and used for both
        // calls.
        const std::string at = Member(Item("list", i), "slotID");
        check.Slot(at, record.list[i]->slotID, limits.slotCount);
        check.Station(at, record.list[i]->slotID, "BattleTrigger", limits);
    }
    return check.reason();
}

std::string CheckCounts(const GeneratorContainer& record, const SaveLimits& limits) {
    CountCheck check;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        const GeneratorData* station = record.list[i].get();
        if (station == nullptr) continue;
        const std::string at = Item("list", i);
        check.Slot(Member(at, "slotID"), station->slotID, limits.slotCount);
        check.Station(Member(at, "key"), station->slotID, station->key, limits);
        // One limit serves all generators, whatever their key; it is not the price of this
        // generator's own recruit.
        check.Range(Member(at, "paidGoldAmount"), station->paidGoldAmount, 0, limits.maxRecruitPrice);
    }
    return check.reason();
}

std::string CheckCounts(const PlayerData& record, const SaveLimits& limits) {
    CountCheck check;
    check.Pile("crewData.bagStackData", record.crewData.bagStackData, limits.playerBag);
    check.Types("crewData.bagStackData", record.crewData.bagStackData, limits.itemTypes);
    // kAny is the largest int, so no game limit applies here; what this refuses is a negative
    // amount.
    check.Range("goldAmount", record.goldAmount, 0, SaveLimits::kAny);
    check.Range("level", record.level, 0, limits.stepCount);
    return check.reason();
}

std::string CheckCounts(const ArmyContainer& record, const SaveLimits& limits) {
    CountCheck check;
    // One soldier to a stand position.
    check.Range("list length", static_cast<std::int64_t>(record.list.size()), 0, limits.armyCapacity);
    for (std::size_t i = 0; i < record.list.size() && check.ok(); ++i) {
        // A null entry is skipped but still takes up a place: a soldier behind one null at the
        // front must have index 1, not 0.
        if (record.list[i] == nullptr) continue;
        const std::string at = Item("list", i);
        // The army renumbers its soldiers after every loss, so a soldier's index is its place in
        // the list; any other index would give two soldiers one stand and one formation slot.
        check.Place(Member(at, "index"), record.list[i]->index, static_cast<std::int64_t>(i));
        check.Name(Member(at, "type"), record.list[i]->type, limits.soldierTypes,
                   "is no kind of soldier the game has");
    }
    return check.reason();
}

std::string CheckCounts(const CrewContainer& record, const SaveLimits& limits) {
    CountCheck check;
    // Bots stand one to a spawn point, so there are never more of them.
    check.Range("list length", static_cast<std::int64_t>(record.list.size()), 0, limits.crewSpawnPointCount);
    // Bots do not pass through Station, so its record of claimed slots does not cover them and
    // spawn points need a set of their own.
    std::set<int> taken;
    for (std::size_t i = 0; i < record.list.size() && check.ok(); ++i) {
        const BotCrewData* bot = record.list[i].get();
        if (bot == nullptr) continue;
        const std::string at = Item("list", i);
        check.Slot(Member(at, "botSpawnID"), bot->botSpawnID, limits.crewSpawnPointCount);
        // Bot n is hired onto spawn point n, so two on one point would stand inside each other.
        if (check.ok() && !taken.insert(bot->botSpawnID).second) {
            // Returned directly, because the reason is private to CountCheck; ok() was tested just
            // before, so no earlier reason is lost.
            return Member(at, "botSpawnID") + ": spawn point " + std::to_string(bot->botSpawnID) +
                   " is taken by an earlier bot";
        }
        check.Pile(Member(at, "crewData.bagStackData"), bot->crewData.bagStackData, limits.crewBag);
        check.Types(Member(at, "crewData.bagStackData"), bot->crewData.bagStackData, limits.itemTypes);
        // Second pass over the same bag: itemTypes first refuses unknown names, then this refuses
        // known items that are not harvestable.
        check.Types(Member(at, "crewData.bagStackData"), bot->crewData.bagStackData, limits.harvestableTypes,
                    "is nothing a bot carries");
    }
    return check.reason();
}

std::string CheckCounts(const ChapterStatus& record, const SaveLimits& limits) {
    CountCheck check;
    // Chapters count from 1, so 0 is refused, while the other ranges in these checks start at 0.
    check.Range("chapterNumber", record.chapterNumber, 1, limits.mostChapters);
    return check.reason();
}

// SaveLimits has no field for battle numbers, so the limits stay unnamed and unused; the parameter
// keeps the signature equal to the other overloads.
std::string CheckCounts(const BattleData& record, const SaveLimits&) {
    CountCheck check;
    check.Range("battleID", record.battleID, 0, SaveLimits::kAny);
    return check.reason();
}

std::string CheckCounts(const OnBoardingData& record, const SaveLimits& limits) {
    CountCheck check;
    check.Pile("groundGoldStack", record.groundGoldStack, limits.groundPile);
    // Whatever type itemTypes lists may lie in this pile; the check does not narrow it to one
    // kind.
    check.Types("groundGoldStack", record.groundGoldStack, limits.itemTypes);
    return check.reason();
}

std::string CheckCounts(const UnlockPointContainer& record, const SaveLimits& limits) {
    CountCheck check;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        const UnlockPointData* point = record.list[i].get();
        if (point == nullptr) continue;
        const std::string at = Item("list", i);
        check.Slot(Member(at, "slotID"), point->slotID, limits.slotCount);
        check.Range(Member(at, "unlockGoldAmount"), point->unlockGoldAmount, 0, limits.maxPrice);
        // The upper end is the point's own price, so the price must be checked first: a negative
        // one would otherwise be reported as a fault of paidAmount. With a price of 50, a paid 60
        // is "beyond 0..50".
        check.Range(Member(at, "paidAmount"), point->paidAmount, 0, point->unlockGoldAmount);
        check.Name(Member(at, "name"), point->name, limits.unlockPointNames);
        // A second open point on one slot is dropped when the points are built, as before.
        const std::vector<std::string>& keys = limits.slotKeys;
        // Station is called only on a mismatch. Called for a matching point it would claim the
        // slot, and a second open point there would be refused, which this check allows. The
        // bounds are tested again because Slot only records its refusal and does not leave the
        // loop, so a bad slotID still gets here.
        if (!keys.empty() && point->slotID >= 0 && static_cast<std::size_t>(point->slotID) < keys.size() &&
            keys[static_cast<std::size_t>(point->slotID)] != point->unlockItemKey.value()) {
            check.Station(Member(at, "unlockItemKey"), point->slotID, point->unlockItemKey.value(), limits);
        }
    }
    return check.reason();
}

std::string CheckCounts(const UpgradeContainer& record, const SaveLimits& limits) {
    CountCheck check;
    std::set<std::string, std::less<>> seen;
    // ok() is needed here, not just quicker: the direct returns below would otherwise replace a
    // reason that check already holds.
    for (std::size_t i = 0; i < record.list.size() && check.ok(); ++i) {
        const UpgradeLevelData* upgrade = record.list[i].get();
        if (upgrade == nullptr) continue;
        const std::string at = Item("list", i);
        // Two entries for one upgrade would leave it to chance which step the game takes.
        if (!seen.insert(upgrade->name).second)
            return Member(at, "name") + ": \"" + upgrade->name + "\" is listed twice";
        // Stays at kAny when there is no table of upgrades, so that any step that is not negative
        // passes.
        int steps = SaveLimits::kAny;
        if (!limits.upgradeSteps.empty()) {
            const auto known = limits.upgradeSteps.find(upgrade->name);
            if (known == limits.upgradeSteps.end())
                return Member(at, "name") + ": \"" + upgrade->name + "\" is no upgrade the game has";
            steps = known->second;
        }
        // The number of steps itself is allowed: an upgrade with 3 steps takes 0 to 3, and 4 is
        // refused.
        check.Range(Member(at, "upgradeIndex"), upgrade->upgradeIndex, 0, steps);
    }
    return check.reason();
}

}  // namespace DataManagement
