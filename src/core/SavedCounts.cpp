#include "core/SavedCounts.h"

#include <algorithm>

namespace DataManagement {

namespace {

std::string Item(std::string_view list, std::size_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

std::string Member(std::string_view owner, std::string_view field) {
    return owner.empty() ? std::string(field) : std::string(owner) + "." + std::string(field);
}

}  // namespace

void CountCheck::Range(std::string_view path, std::int64_t value, std::int64_t lo, std::int64_t hi) {
    if (!reason_.empty() || (value >= lo && value <= hi)) return;
    reason_ = std::string(path) + ": " + std::to_string(value) +
              (hi < lo ? " where the game has none"
                       : " is beyond " + std::to_string(lo) + ".." + std::to_string(hi));
}

void CountCheck::Pile(std::string_view path, const StackData& stack, int limit) {
    if (!reason_.empty() || stack.itemData.size() <= static_cast<std::size_t>(std::max(limit, 0))) return;
    reason_ = Member(path, "itemData") + ": " + std::to_string(stack.itemData.size()) +
              " items where the pile holds at most " + std::to_string(limit);
}

std::string CheckCounts(const StoreContainer& record, const SaveLimits& limits) {
    CountCheck check;
    check.Range("clientLevel", record.clientLevel, 0, limits.maxClientLevel);
    for (std::size_t i = 0; i < record.list.size() && check.ok(); ++i) {
        const StoreData* store = record.list[i].get();
        if (store == nullptr) continue;
        const std::string at = Item("list", i);
        check.Slot(Member(at, "slotID"), store->slotID, limits.slotCount);
        check.Pile(Member(at, "stack"), store->stack, limits.storePile);
        const ClientData* client = store->clientData.get();
        if (client == nullptr) continue;
        const std::string clientAt = Member(at, "clientData");
        check.Range(Member(clientAt, "paymentGold"), client->paymentGold, 0, limits.maxPaymentGold);
        check.Pile(Member(clientAt, "stack"), client->stack, limits.clientBasket);
        check.Range(Member(clientAt, "orderList") + " length",
                    static_cast<std::int64_t>(client->orderList.size()), 0, limits.maxOrderLines);
        for (std::size_t j = 0; j < client->orderList.size(); ++j) {
            if (client->orderList[j] == nullptr) continue;
            check.Range(Member(Item(Member(clientAt, "orderList"), j), "amount"),
                        client->orderList[j]->amount, 0, limits.maxOrderAmount);
        }
    }
    return check.reason();
}

std::string CheckCounts(const ResourceSourceContainer& record, const SaveLimits& limits) {
    CountCheck check;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        if (record.list[i] != nullptr)
            check.Slot(Member(Item("list", i), "slotID"), record.list[i]->slotID, limits.slotCount);
    }
    return check.reason();
}

std::string CheckCounts(const HRContainer& record, const SaveLimits& limits) {
    CountCheck check;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        const CrewHRData* station = record.list[i].get();
        if (station == nullptr) continue;
        const std::string at = Item("list", i);
        check.Slot(Member(at, "slotID"), station->slotID, limits.slotCount);
        // Every candidate waiting would become a bot on its own spawn point.
        check.Range(Member(at, "crews") + " length", static_cast<std::int64_t>(station->crews.size()), 0,
                    limits.crewSpawnPointCount);
        for (std::size_t j = 0; j < station->crews.size(); ++j) {
            if (station->crews[j] == nullptr) continue;
            check.Range(Member(Item(Member(at, "crews"), j), "payment"), station->crews[j]->payment, 0,
                        SaveLimits::kAny);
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
        check.Range(Member(at, "level"), station->level, 0, limits.weaponUpgradeLevels);
        check.Range(Member(at, "unlockGoldAmount"), station->unlockGoldAmount, 0,
                    limits.maxWeaponUpgradePrice);
        check.Pile(Member(at, "generatedItemStack"), station->generatedItemStack, limits.otherPile);
        for (std::size_t j = 0; j < station->receivedItemStacks.size(); ++j) {
            if (station->receivedItemStacks[j] == nullptr) continue;
            check.Pile(Item(Member(at, "receivedItemStacks"), j), *station->receivedItemStacks[j],
                       limits.otherPile);
        }
    }
    return check.reason();
}

std::string CheckCounts(const BattleTriggerContainer& record, const SaveLimits& limits) {
    CountCheck check;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        if (record.list[i] != nullptr)
            check.Slot(Member(Item("list", i), "slotID"), record.list[i]->slotID, limits.slotCount);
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
        check.Range(Member(at, "paidGoldAmount"), station->paidGoldAmount, 0, SaveLimits::kAny);
    }
    return check.reason();
}

std::string CheckCounts(const PlayerData& record, const SaveLimits& limits) {
    CountCheck check;
    check.Pile("crewData.bagStackData", record.crewData.bagStackData, limits.playerBag);
    check.Range("goldAmount", record.goldAmount, 0, SaveLimits::kAny);
    check.Range("level", record.level, 0, limits.stepCount);
    return check.reason();
}

std::string CheckCounts(const ArmyContainer& record, const SaveLimits&) {
    CountCheck check;
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        if (record.list[i] != nullptr)
            check.Range(Member(Item("list", i), "index"), record.list[i]->index, 0, SaveLimits::kAny);
    }
    return check.reason();
}

std::string CheckCounts(const CrewContainer& record, const SaveLimits& limits) {
    CountCheck check;
    // Bots stand one to a spawn point, so there are never more of them.
    check.Range("list length", static_cast<std::int64_t>(record.list.size()), 0, limits.crewSpawnPointCount);
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        const BotCrewData* bot = record.list[i].get();
        if (bot == nullptr) continue;
        const std::string at = Item("list", i);
        check.Slot(Member(at, "botSpawnID"), bot->botSpawnID, limits.crewSpawnPointCount);
        check.Pile(Member(at, "crewData.bagStackData"), bot->crewData.bagStackData, limits.crewBag);
    }
    return check.reason();
}

std::string CheckCounts(const ChapterStatus& record, const SaveLimits&) {
    CountCheck check;
    check.Range("chapterNumber", record.chapterNumber, 1, SaveLimits::kAny);
    return check.reason();
}

std::string CheckCounts(const BattleData& record, const SaveLimits&) {
    CountCheck check;
    check.Range("battleID", record.battleID, 0, SaveLimits::kAny);
    return check.reason();
}

std::string CheckCounts(const OnBoardingData& record, const SaveLimits& limits) {
    CountCheck check;
    check.Pile("groundGoldStack", record.groundGoldStack, limits.groundPile);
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
        check.Range(Member(at, "paidAmount"), point->paidAmount, 0, point->unlockGoldAmount);
    }
    return check.reason();
}

}  // namespace DataManagement
