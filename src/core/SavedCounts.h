#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/PlayerRecords.h"
#include "core/StationRecords.h"
#include "core/UnlockPointData.h"
#include "core/UpgradeRecords.h"

namespace DataManagement {

// The largest counts that play can put into a save, taken from the designer files. A saved count
// outside them cannot come from the game: a million coins owed by one client or ten thousand in
// one pile would take minutes to build at start-up (or crash the physics), so such a record is
// damage and its handler starts anew. The defaults take any count that is not negative, for
// handlers used without designer data.
struct SaveLimits {
    static constexpr int kAny = std::numeric_limits<int>::max();

    // itemLimit of each saved pile: a stack never holds more.
    int playerBag = kAny;
    int crewBag = kAny;
    int storePile = kAny;
    int clientBasket = kAny;
    int groundPile = kAny;
    // The weapon generator's input piles and its pile of boxes.
    int generatorInputPile = kAny;
    int generatorOutputPile = kAny;
    // The generator's number of input piles: it makes up missing ones, but would save extra ones
    // back for ever.
    int generatorInputPiles = kAny;

    // The order tables: a client pays and wants at most what the dearest level offers.
    int maxPaymentGold = kAny;
    int maxOrderLines = kAny;
    int maxOrderAmount = kAny;
    int maxClientLevel = kAny;

    // The player level is a step index; all steps done is the number of steps.
    int stepCount = kAny;
    // The dearest unlock point.
    int maxPrice = kAny;
    // The upgrade price list of the weapon generator: a level never passes its length.
    int weaponUpgradeLevels = kAny;
    int maxWeaponUpgradePrice = kAny;
    // The dearest hiring candidate: a candidate never owes more than its price.
    int maxCrewPrice = kAny;
    // The dearest recruit at a soldier generator: never more is paid toward one.
    int maxRecruitPrice = kAny;

    int slotCount = kAny;
    int crewSpawnPointCount = kAny;
    // The island's stand positions: the army never holds more soldiers.
    int armyCapacity = kAny;
    // The farthest chapter the battle map lays out: every chapter up to the saved one is made
    // at start.
    int mostChapters = kAny;

    // The names play can put into a save; an empty set takes any name. A name the game does not
    // know builds nothing (a station key finds no template) or waits for ever (an order for a
    // product nobody makes), and the next save would keep it.
    using Names = std::set<std::string, std::less<>>;
    Names itemTypes;
    // What a bot carries and the weapon generator takes in: what grows on the island. Coins,
    // boxes and hiring tokens in such a pile cannot come from play.
    Names harvestableTypes;
    Names productTypes;
    Names unlockPointNames;
    // The soldier kinds that have a template.
    Names soldierTypes;
    // The unlock key of the one point each slot has ("Store", "Forest"), empty for a slot without
    // one: the only station, or open point, that slot can ever hold. Empty takes any slot.
    std::vector<std::string> slotKeys;
    // Each upgrade of the panel by name and its number of steps: a saved step lies in 0..steps.
    // Empty takes any name and any step that is not negative.
    std::map<std::string, int, std::less<>> upgradeSteps;
};

// Collects the first count outside its range, with the path to it for the report.
class CountCheck {
public:
    // `value` must lie in lo..hi.
    void Range(std::string_view path, std::int64_t value, std::int64_t lo, std::int64_t hi);
    // `value` must be `place`, the record's own place in its list.
    void Place(std::string_view path, std::int64_t value, std::int64_t place);
    // A pile holds at most `limit` items.
    void Pile(std::string_view path, const StackData& stack, int limit);
    // `slotID` is one of `count` slots.
    void Slot(std::string_view path, int slotID, int count) {
        Range(path, slotID, 0, std::int64_t{count} - 1);
    }
    // `name` is one of `names` (any when there are none); `refusal` ends the report otherwise.
    void Name(std::string_view path, std::string_view name, const SaveLimits::Names& names,
              std::string_view refusal = "is no name the game has");
    // Every item of the pile is of a type the game has (or of one of `types`, whatever they are).
    void Types(std::string_view path, const StackData& stack, const SaveLimits::Names& types,
               std::string_view refusal = "is no name the game has");
    // A station or point built by `key` stands on a slot of its own kind, and on no slot that an
    // earlier record of the same check holds already.
    void Station(std::string_view path, int slotID, std::string_view key, const SaveLimits& limits);

    bool ok() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
    std::set<int> taken_;
};

// Each returns empty when every count of the record is one that play can produce, else the first
// one that is not ("list[0].clientData.paymentGold: 1000000 is beyond 0..27").
std::string CheckCounts(const StoreContainer& record, const SaveLimits& limits);
std::string CheckCounts(const ResourceSourceContainer& record, const SaveLimits& limits);
std::string CheckCounts(const HRContainer& record, const SaveLimits& limits);
std::string CheckCounts(const WeaponGeneratorContainer& record, const SaveLimits& limits);
std::string CheckCounts(const BattleTriggerContainer& record, const SaveLimits& limits);
std::string CheckCounts(const GeneratorContainer& record, const SaveLimits& limits);
std::string CheckCounts(const PlayerData& record, const SaveLimits& limits);
std::string CheckCounts(const ArmyContainer& record, const SaveLimits& limits);
std::string CheckCounts(const CrewContainer& record, const SaveLimits& limits);
std::string CheckCounts(const ChapterStatus& record, const SaveLimits& limits);
std::string CheckCounts(const BattleData& record, const SaveLimits& limits);
std::string CheckCounts(const OnBoardingData& record, const SaveLimits& limits);
std::string CheckCounts(const UnlockPointContainer& record, const SaveLimits& limits);
std::string CheckCounts(const UpgradeContainer& record, const SaveLimits& limits);

}  // namespace DataManagement
