/*
 * Turns two JSON lists, unlock points and steps, into the assets that drive the island's unlock
 * sequence, and later puts a StepManager running those steps into the scene. Data moves in one
 * direction: JSON is read into plain entry structs, the entries are checked against each other and
 * against the coins and order tables, and only then are engine assets created from them. Entries
 * refer to each other by index, which becomes a pointer at registration. The data handlers and the
 * stores' order tables have to be registered before the file-reading entry point runs, and the
 * scene step does nothing until registration has succeeded.
 */
#include "content/Progression.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "content/AssetReader.h"
#include "content/DataHandlers.h"
#include "content/IslandLayout.h"
#include "content/StoreTemplates.h"
#include "core/OnBoardingDataHandler.h"
#include "core/UnlockPointDataHandler.h"
#include "core/UnlockPointHolder.h"
#include "core/UnlockPointObject.h"
#include "platform/Engine.h"
#include "progression/Bool.h"
#include "progression/Equal.h"
#include "progression/Less.h"
#include "progression/LessOrEqual.h"
#include "progression/More.h"
#include "progression/MoreOrEqual.h"
#include "progression/StepManager.h"
#include "progression/UnlockStep.h"
#include "progression/WaitSeconds.h"

namespace content {

namespace {

using platform::Json;
using namespace GameFlow::StepSystem;
using DataManagement::Handlers::UnlockPointDataHandler;

using StepList = std::vector<UnlockStep*>;

constexpr std::string_view kUnlockPointHandlerAsset = "UnlockPointDataHandler";

// Which field harvests which item types.
struct FieldHarvest {
    // Doubles as the unlock key of the field, which is how CheckOrderTables compares it with the
    // keys of the offered points.
    std::string_view key;
    std::array<std::string_view, 2> itemTypes;
};
// A field with a single item type pads its second place with an empty string, as Forest does.
constexpr std::array<FieldHarvest, 3> kFieldHarvests{
    {{"Forest", {"Wood", ""}}, {"StoneMine", {"Stone", "Metal"}}, {"CornFarm", {"Corn", "Fish"}}}};

// The field whose nodes give `itemType`; empty when no field does.
std::string_view FieldHarvesting(std::string_view itemType) {
    // Without this test an empty item type would match Forest's padding and be reported as
    // harvested there.
    if (itemType.empty()) return {};
    for (const FieldHarvest& field : kFieldHarvests) {
        if (std::find(field.itemTypes.begin(), field.itemTypes.end(), itemType) != field.itemTypes.end()) {
            return field.key;
        }
    }
    // Empty is the answer for an item type outside the table, and CheckOrderTables turns it into a
    // content error.
    return {};
}

// The field or station `itemType` comes from: crafted goods are ordered only once their station
// can stand on the island.
std::string_view MadeOn(std::string_view itemType) {
    // WeaponBox is crafted, so it has no row in kFieldHarvests and is answered before the lookup;
    // "Metal", for example, falls through and gives "StoneMine".
    if (itemType == "WeaponBox") return "WeaponGenerator";
    return FieldHarvesting(itemType);
}

// --- What the files describe, checked before anything is registered ---------------------------

enum class Kind { Bool, Equal, Less, LessOrEqual, More, MoreOrEqual, WaitSeconds };

// Ties a kind to the exact, case-sensitive text that selects it in the steps file.
struct KindName {
    Kind kind;
    std::string_view name;
};
// ReadCondition searches this table and also lists it in its error text, so a new kind needs a row
// here, plus a case in MakeCompare if it compares two numbers.
constexpr std::array<KindName, 7> kKinds{{{Kind::Bool, "Bool"},
                                          {Kind::Equal, "Equal"},
                                          {Kind::Less, "Less"},
                                          {Kind::LessOrEqual, "LessOrEqual"},
                                          {Kind::More, "More"},
                                          {Kind::MoreOrEqual, "MoreOrEqual"},
                                          {Kind::WaitSeconds, "WaitSeconds"}}};

// A constant or the name of a shared int variable.
struct Operand {
    // Used only while `variable` is empty; an empty name is what marks the operand as a constant,
    // for both ReadCondition and Bind.
    int constant = 0;
    std::string variable;
};

// One condition as read from the file. `kind` decides which members count: Bool uses flag and
// compareTo, WaitSeconds uses waitSecond, and the comparisons use the two operands. The rest keep
// their defaults and are ignored.
struct ConditionEntry {
    Kind kind = Kind::Equal;
    Operand baseValue;
    Operand compereValue;
    std::string flag;
    Conditions::Condition compareTo = Conditions::Condition::True;
    float waitSecond = 0.0f;
};

// One unlock point as read from the file. After ReadPoints succeeds, names and slots are unique,
// the slot exists on the island and the key is one of kUnlockKeys.
struct PointEntry {
    std::string name;
    int slotID = 0;
    int unlockGoldAmount = 0;
    std::string unlockItemKey;
};

// One step as read from the file. After ReadSteps succeeds, it either raises the client level or
// has a point, not both and not neither.
struct StepEntry {
    std::vector<ConditionEntry> conditions;
    std::optional<std::size_t> point;  // index into the points; none for a client level-up
    bool shouldClientLevelUp = false;
};

// The two lists belong together: a step's `point` is a position in `points`, so reordering or
// removing points after ReadSteps would redirect the steps.
struct Progression {
    std::vector<PointEntry> points;
    std::vector<StepEntry> steps;
};

// Gives null for Bool and WaitSeconds, which compare no operands. Its callers use the result
// without a null test, so they have to deal with those two kinds before calling.
std::unique_ptr<Conditions::CompareUnlockCondition> MakeCompare(Kind kind) {
    switch (kind) {
        case Kind::Equal:
            return std::make_unique<Conditions::Equal>();
        case Kind::Less:
            return std::make_unique<Conditions::Less>();
        case Kind::LessOrEqual:
            return std::make_unique<Conditions::LessOrEqual>();
        case Kind::More:
            return std::make_unique<Conditions::More>();
        case Kind::MoreOrEqual:
            return std::make_unique<Conditions::MoreOrEqual>();
        case Kind::Bool:
        case Kind::WaitSeconds:
            break;
    }
    return nullptr;
}

// Exact match by linear search; N is deduced, so it serves name lists of different lengths.
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The object holds no member outside `allowed`.
bool OnlyMembers(AssetReader& read, const Json& object, const std::string& field,
                 std::initializer_list<std::string_view> allowed) {
    return read.OnlyMembers(object, field, allowed,
                            "unknown member (expected " + AssetReader::Listing(allowed) + ")");
}

// These files show the value they got in the reason, so a designer finds the entry at once.
bool ReadInt(AssetReader& read, const Json& value, const std::string& field, int& out) {
    // A number written with a fraction or exponent, such as 3.0, is not an integer to the JSON
    // library and is refused instead of being rounded.
    if (!value.is_number_integer()) return read.Fail(field, "must be a whole number, not " + value.dump());
    const auto wide = value.get<long long>();
    // The value is held in a wider type first, so that 3000000000, which exceeds the int maximum
    // of 2147483647, is reported rather than narrowed to some other number. `out` stays untouched
    // on failure.
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        return read.Fail(field, "is out of range");
    }
    out = static_cast<int>(wide);
    return true;
}

bool ReadText(AssetReader& read, const Json& value, const std::string& field, std::string& out) {
    // The type is tested first because get_ref throws when the value is not a string. An empty
    // text is refused like a wrong type.
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
        return read.Fail(field, "must be a non-empty text, not " + value.dump());
    }
    out = value.get<std::string>();
    return true;
}

// The file's one list, `name`.
bool ReadList(AssetReader& read, const Json& object, std::string_view name, const Json*& out) {
    // On success `out` points into `object`, so the parsed JSON has to outlive its use. An empty
    // list is accepted here; whether that makes sense is left to the later checks.
    if (!object.is_object())
        return read.Fail("", "must be an object with a \"" + std::string(name) + "\" list");
    const auto it = object.find(name);
    if (it == object.end()) return read.Fail(std::string(name), "missing");
    if (!it->is_array()) return read.Fail(std::string(name), "must be a list");
    out = &*it;
    return true;
}

// Works through the whole list even after a failure, with the reader remembering that something
// went wrong, and gives the verdict at the end. Only a missing or malformed list stops it at once.
// `points` may hold bad entries when the result is false.
bool ReadPoints(const Json& json, int slotCount, std::vector<PointEntry>& points, ContentError& error) {
    AssetReader read(kUnlockPointsFile, error);
    const Json* list = nullptr;
    if (!ReadList(read, json, "unlockPoints", list)) return false;
    OnlyMembers(read, json, "", {"unlockPoints"});
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        const std::string at = AssetReader::Index("unlockPoints", i);
        if (!read.Object(entry, at)) continue;
        OnlyMembers(read, entry, at, {"name", "slotID", "unlockGoldAmount", "unlockItemKey"});
        PointEntry point;
        const Json* value = nullptr;
        // Remembers whether the name was read, so that the duplicate search below does not treat
        // the empty default as a name.
        const bool named =
            (value = read.Member(entry, at, "name")) && ReadText(read, *value, at + ".name", point.name);
        bool slotted =
            (value = read.Member(entry, at, "slotID")) && ReadInt(read, *value, at + ".slotID", point.slotID);
        // The range is tested only after a successful read, so a wrong type gets one message and
        // not two. Zero is a valid price.
        if ((value = read.Member(entry, at, "unlockGoldAmount")) &&
            ReadInt(read, *value, at + ".unlockGoldAmount", point.unlockGoldAmount) &&
            (point.unlockGoldAmount < 0 || point.unlockGoldAmount > kHighestPrice)) {
            read.Fail(at + ".unlockGoldAmount", "must be from 0 to " + std::to_string(kHighestPrice));
        }
        // RegisterAll creates a shared variable for each of kUnlockKeys and looks this key up
        // among them, so a key outside that list would have no variable made for it.
        if ((value = read.Member(entry, at, "unlockItemKey")) &&
            ReadText(read, *value, at + ".unlockItemKey", point.unlockItemKey) &&
            !Contains(kUnlockKeys, point.unlockItemKey)) {
            read.Fail(at + ".unlockItemKey", "unknown unlock key \"" + point.unlockItemKey +
                                                 "\"; the keys are " + AssetReader::Listing(kUnlockKeys));
        }
        // With a slotCount of 3 the valid slots are 0, 1 and 2. Fail returns false, which clears
        // `slotted` and so keeps an out-of-range slot out of the duplicate search that follows.
        if (slotted && (point.slotID < 0 || point.slotID >= slotCount)) {
            slotted = read.Fail(at + ".slotID", "slot " + std::to_string(point.slotID) +
                                                    " is out of range: the island has slots 0 to " +
                                                    std::to_string(slotCount - 1) + " (" +
                                                    std::string(kIslandFile) + ")");
        }
        // Runs before this entry is appended, so it is compared with earlier entries only and a
        // clash is reported at the later one. Name and slot are tested separately because either
        // can clash alone.
        for (std::size_t j = 0; j < points.size(); ++j) {
            if (named && points[j].name == point.name) {
                // The name is how steps find a point, and it names the point's analytics event.
                read.Fail(at + ".name", "\"" + point.name + "\" is the name of " +
                                            AssetReader::Index("unlockPoints", j) + " already");
            }
            if (slotted && points[j].slotID == point.slotID) {
                read.Fail(at + ".slotID", "slot " + std::to_string(point.slotID) + " has " +
                                              AssetReader::Index("unlockPoints", j) + " already");
            }
        }
        // Kept even when bad, so that the steps' references to it are checked too.
        points.push_back(std::move(point));
    }
    return read.Ok();
}

// The JSON type decides the meaning: a text names a shared variable, a number is a constant. The
// quoted text "5" is therefore looked up as a variable name and refused, while a bare 5 is
// accepted.
bool ReadOperand(AssetReader& read, const Json& value, const std::string& field, Operand& out) {
    if (value.is_string()) {
        out.variable = value.get<std::string>();
        if (!Contains(kConditionIntVariables, out.variable)) {
            return read.Fail(field, "unknown variable \"" + out.variable + "\"; a condition can read " +
                                        AssetReader::Listing(kConditionIntVariables) +
                                        ", or take a whole number");
        }
        return true;
    }
    // ReadInt would refuse these values too, but its message would not mention that a variable
    // name is also possible. After this test ReadInt can fail only on the range.
    if (!value.is_number_integer()) {
        return read.Fail(field,
                         "must be a whole number or the name of a shared variable, not " + value.dump());
    }
    return ReadInt(read, value, field, out.constant);
}

// Reads the kind first, since it decides which other members are allowed and required. A false
// result can leave `condition` partly filled.
bool ReadCondition(AssetReader& read, const Json& entry, const std::string& at, ConditionEntry& condition) {
    if (!entry.is_object()) return read.Fail(at, "must be an object with a \"kind\"");
    std::string kindName;
    const Json* value = read.Member(entry, at, "kind");
    if (!value || !ReadText(read, *value, at + ".kind", kindName)) return false;
    const auto kind =
        std::find_if(kKinds.begin(), kKinds.end(), [&](const KindName& k) { return k.name == kindName; });
    if (kind == kKinds.end()) {
        std::string names;
        for (const KindName& k : kKinds)
            names += (names.empty() ? "" : ", ") + std::string(k.name);
        return read.Fail(at + ".kind", "unknown kind \"" + kindName + "\"; the kinds are " + names);
    }
    condition.kind = kind->kind;
    switch (condition.kind) {
        case Kind::Bool: {
            // The verdict is carried in `ok` instead of returning early, so that a bad flag does
            // not hide a problem in compareTo.
            bool ok = OnlyMembers(read, entry, at, {"kind", "condition", "compareTo"});
            if (!(value = read.Member(entry, at, "condition")) ||
                !ReadText(read, *value, at + ".condition", condition.flag)) {
                ok = false;
            } else if (!Contains(kConditionBoolVariables, condition.flag)) {
                ok = read.Fail(at + ".condition", "unknown flag \"" + condition.flag +
                                                      "\"; a Bool condition can read " +
                                                      AssetReader::Listing(kConditionBoolVariables));
            }
            // compareTo is a text, "True" or "False" with a capital, not a JSON boolean; a bare
            // true fails in ReadText.
            std::string compareTo;
            if (!(value = read.Member(entry, at, "compareTo")) ||
                !ReadText(read, *value, at + ".compareTo", compareTo)) {
                return false;
            }
            if (compareTo != "True" && compareTo != "False") {
                return read.Fail(at + ".compareTo",
                                 "must be \"True\" or \"False\", not \"" + compareTo + "\"");
            }
            condition.compareTo =
                compareTo == "True" ? Conditions::Condition::True : Conditions::Condition::False;
            return ok;
        }
        case Kind::WaitSeconds: {
            // Evaluated before the range test and combined with it last, so an unknown member and
            // a bad wait time are both examined.
            const bool known = OnlyMembers(read, entry, at, {"kind", "waitSecond"});
            return read.Between(entry, at, "waitSecond", 0.0f, AssetReader::kLongestWait,
                                condition.waitSecond) &&
                   known;
        }
        // The five comparisons share one shape, two operands, and differ only in the class
        // MakeCompare picks.
        default: {
            const bool known = OnlyMembers(read, entry, at, {"kind", "baseValue", "compereValue"});
            const Json* base = read.Member(entry, at, "baseValue");
            const Json* compere = read.Member(entry, at, "compereValue");
            // Both operands sit in a braced list, so both are read before All combines the
            // results; joining them with && would skip compereValue whenever baseValue is bad.
            if (!read.All(
                    {base != nullptr && ReadOperand(read, *base, at + ".baseValue", condition.baseValue),
                     compere != nullptr &&
                         ReadOperand(read, *compere, at + ".compereValue", condition.compereValue)}) ||
                !known) {
                return false;
            }
            // A single variable is enough to skip this test, because its value can change during
            // play.
            if (condition.baseValue.variable.empty() && condition.compereValue.variable.empty()) {
                // Two constants decide once and for all; one that fails would stop the island for good.
                auto test = MakeCompare(condition.kind);
                // The test runs the same condition class that RegisterAll will create, so the two
                // cannot disagree about what the kind means. Equal with 1 and 2 is refused here;
                // Equal with 2 and 2 passes.
                test->baseValue = condition.baseValue.constant;
                test->compereValue = condition.compereValue.constant;
                if (!test->IsSatisfied()) {
                    return read.Fail(at, kindName + "(" + std::to_string(condition.baseValue.constant) +
                                             ", " + std::to_string(condition.compereValue.constant) +
                                             ") never holds: the steps would stop here");
                }
            }
            return true;
        }
    }
}

// Resolves each step's point name to an index, so `points` has to be complete and already
// accepted. On success every point is offered by exactly one step, and each step without a point
// is a client level-up.
bool ReadSteps(const Json& json, const std::vector<PointEntry>& points, std::vector<StepEntry>& steps,
               ContentError& error) {
    AssetReader read(kStepsFile, error);
    const Json* list = nullptr;
    if (!ReadList(read, json, "steps", list)) return false;
    OnlyMembers(read, json, "", {"steps"});
    // Indexed by point, holding the step that offers it: if step 4 offers point 1, offeredBy[1] is
    // 4. It serves both the duplicate test in the loop and the search for unoffered points after
    // it.
    std::vector<std::optional<std::size_t>> offeredBy(points.size());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        const std::string at = AssetReader::Index("steps", i);
        if (!read.Object(entry, at)) continue;
        OnlyMembers(read, entry, at, {"conditions", "unlockPoint", "shouldClientLevelUp"});
        StepEntry step;
        // The list is optional; leaving it out has the same effect as giving an empty one, a step
        // without conditions.
        if (const auto it = entry.find("conditions"); it != entry.end()) {
            if (!it->is_array()) {
                read.Fail(at + ".conditions", "must be a list");
            } else {
                for (std::size_t j = 0; j < it->size(); ++j) {
                    ConditionEntry condition;
                    // The result can be ignored because a failure is also recorded in the reader,
                    // and read.Ok() after the loop rejects the whole file. Going on lets the
                    // remaining conditions be examined.
                    ReadCondition(read, (*it)[j], at + "." + AssetReader::Index("conditions", j), condition);
                    step.conditions.push_back(std::move(condition));
                }
            }
        }
        // Optional, with false as the default. Writing false explicitly is the same as leaving it
        // out, and the step then still needs an unlockPoint.
        if (entry.contains("shouldClientLevelUp") &&
            !read.Bool(entry, at, "shouldClientLevelUp", step.shouldClientLevelUp)) {
            // Whether the step should offer a point is unknown.
            continue;
        }
        const auto point = entry.find("unlockPoint");
        if (step.shouldClientLevelUp) {
            if (point != entry.end())
                read.Fail(at + ".unlockPoint", "a client level-up step offers no unlock point");
        } else if (point == entry.end()) {
            read.Fail(at, "needs an \"unlockPoint\" to offer, or \"shouldClientLevelUp\": true");
        } else if (std::string name; ReadText(read, *point, at + ".unlockPoint", name)) {
            // Names are compared exactly. ReadPoints has refused duplicates, so the first match is
            // the only one.
            const auto found = std::find_if(points.begin(), points.end(),
                                            [&](const PointEntry& p) { return p.name == name; });
            if (found == points.end()) {
                read.Fail(at + ".unlockPoint",
                          "no unlock point is named \"" + name + "\" in " + std::string(kUnlockPointsFile));
            } else if (const auto index = static_cast<std::size_t>(found - points.begin());
                       offeredBy[index]) {
                // Offered again after it unlocked, its record would stay in the saved list for good.
                read.Fail(at + ".unlockPoint", "\"" + name + "\" is offered by " +
                                                   AssetReader::Index("steps", *offeredBy[index]) +
                                                   " already");
            } else {
                // Claims the point for this step, so a later step naming it lands in the branch
                // above with this step's index in the message.
                offeredBy[index] = i;
                step.point = index;
            }
        }
        steps.push_back(std::move(step));
    }
    // Stops before the search for unoffered points, because a step that failed above may not have
    // claimed its point, and that point would then be wrongly reported as offered by nobody.
    if (!read.Ok()) return false;
    // Looks from the other side: a point no step names could never be unlocked. With no points
    // this does nothing.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!offeredBy[i]) {
            read.Fail("steps", "no step offers the unlock point \"" + points[i].name + "\" (" +
                                   std::string(kUnlockPointsFile) + " " +
                                   AssetReader::Index("unlockPoints", i) + ")");
        }
    }
    return read.Ok();
}

// Gives the position of the step, not of the point. CheckOpening and CheckOrderTables both take it
// as the moment from which a store exists.
std::optional<std::size_t> FirstStoreStep(const Progression& progression) {
    for (std::size_t i = 0; i < progression.steps.size(); ++i) {
        const StepEntry& step = progression.steps[i];
        if (step.point && progression.points[*step.point].unlockItemKey == "Store") return i;
    }
    return std::nullopt;
}

// Until a store pays, the coins on the ground are all the player has. A few of them stay spare:
// an opening that needs every last coin is lost for good by one coin gone astray.
bool CheckOpening(const Progression& progression, ContentError& error) {
    constexpr int groundCoins = DataManagement::Handlers::OnBoardingDataHandler::GroundGoldCount;
    // The spare coins come off the budget, not off the prices: if there were 20 coins with 3
    // spare, points costing 17 would pass and 18 would fail.
    constexpr int payable = groundCoins - kSpareOpeningCoins;
    const std::optional<std::size_t> firstStore = FirstStoreStep(progression);
    // The store's own step is included, as its price too has to come from the ground coins.
    // Without a store every step counts. With no steps at all the subtraction wraps to the largest
    // size_t, and the loop's test against size() keeps it from running.
    const std::size_t last = firstStore ? *firstStore : progression.steps.size() - 1;
    long long cost = 0;  // prices are ints; their sum may not be
    for (std::size_t i = 0; i < progression.steps.size() && i <= last; ++i) {
        const StepEntry& step = progression.steps[i];
        // Level-up steps cost nothing. Steps costing 5, then a level-up, then a store for 10 add
        // up to 15.
        if (step.point) cost += progression.points[*step.point].unlockGoldAmount;
    }
    if (cost <= payable) return true;
    const std::string spare = " (" + std::to_string(kSpareOpeningCoins) + " of them kept spare)";
    // Same limit, different place to look: with a store the error points at the step that offers
    // it, without one at the step list as a whole.
    if (firstStore) {
        error = {std::string(kStepsFile), AssetReader::Index("steps", *firstStore) + ".unlockPoint",
                 "the points offered up to the first store cost " + std::to_string(cost) +
                     " coins; before a store pays, only the " + std::to_string(groundCoins) +
                     " coins on the ground can pay for them" + spare};
    } else {
        error = {std::string(kStepsFile), "steps",
                 "no step offers a store, so only the " + std::to_string(groundCoins) +
                     " coins on the ground can pay" + spare + ", but the points cost " +
                     std::to_string(cost)};
    }
    return false;
}

// Every client level the steps reach has an order table, and what a level orders can be
// harvested on the fields offered before it.
bool CheckOrderTables(const Progression& progression, const std::vector<ProductLevelData>& tables,
                      ContentError& error) {
    const std::string storesFile(kStoresFile);
    // Positions of the level-up steps in order, so levelUps[k] is the step that raises the client
    // level from k to k + 1.
    std::vector<std::size_t> levelUps;
    for (std::size_t i = 0; i < progression.steps.size(); ++i) {
        if (progression.steps[i].shouldClientLevelUp) levelUps.push_back(i);
    }
    // Levels start at 0, so two level-ups reach levels 0, 1 and 2 and need three tables. With only
    // two, `missing` is 2 and the message names levelUps[1], the step that raises the level to 2.
    // Surplus tables are accepted and not examined.
    if (tables.size() < levelUps.size() + 1) {
        const std::size_t missing = tables.size();
        const std::string reason = missing == 0
                                       ? std::string("has no order table; client level 0 needs one")
                                       : "has tables for client levels 0 to " + std::to_string(missing - 1) +
                                             ", but " + std::string(kStepsFile) + " " +
                                             AssetReader::Index("steps", levelUps[missing - 1]) +
                                             " raises the client level to " + std::to_string(missing);
        error = {storesFile, "orderLevelData", reason};
        return false;
    }
    const std::optional<std::size_t> firstStore = FirstStoreStep(progression);
    // Comes after the count of tables, which therefore has to be right even when no store is ever
    // offered.
    if (!firstStore) return true;  // no store, no orders
    for (std::size_t level = 0; level <= levelUps.size(); ++level) {
        // Orders of a level begin when both the level is reached and a store has been offered,
        // whichever is later. With the first store at step 2 and level-ups at steps 1 and 5,
        // levels 0 and 1 are checked from step 2 and level 2 from step 5.
        const std::size_t from = level == 0 ? *firstStore : std::max(*firstStore, levelUps[level - 1]);
        // Holds every unlock key offered before `from`, not only fields. The transparent
        // comparator lets contains() take the string_view from MadeOn without building a string.
        std::set<std::string, std::less<>> fields;
        // Step `from` itself is left out: a field offered in the very step where the orders begin
        // would come too late.
        for (std::size_t i = 0; i < from; ++i) {
            const StepEntry& step = progression.steps[i];
            if (step.point) fields.insert(progression.points[*step.point].unlockItemKey);
        }
        const std::vector<ProductLimitData>& products = tables[level].data;
        for (std::size_t j = 0; j < products.size(); ++j) {
            const ProductLimitData& product = products[j];
            if (product.maxAmount <= 0) continue;  // never asked for
            const std::string field =
                "orderLevelData[" + std::to_string(level) + "].data[" + std::to_string(j) + "].type";
            // For an ordered "Metal" this is "StoneMine", so a point with that key must be among
            // the earlier steps; for "WeaponBox" it must be "WeaponGenerator".
            const std::string_view harvestedOn = MadeOn(product.type);
            if (harvestedOn.empty()) {
                error = {storesFile, field, "nobody can harvest \"" + product.type + "\""};
                return false;
            }
            if (!fields.contains(harvestedOn)) {
                error = {storesFile, field,
                         "\"" + product.type + "\" is ordered at client level " + std::to_string(level) +
                             " from " + std::string(kStepsFile) + " " + AssetReader::Index("steps", from) +
                             " on, but no " + std::string(harvestedOn) + " is offered before that step"};
                return false;
            }
        }
    }
    return true;
}

// --- Registering ---------------------------------------------------------------------------------

platform::ValueRef<int> Bind(platform::Assets& assets, const Operand& operand) {
    // A named operand is bound to the shared variable itself and not to its present number, since
    // conditions are evaluated later, during play.
    if (operand.variable.empty()) return platform::ValueRef<int>(operand.constant);
    return platform::ValueRef<int>(assets.Var<int>(operand.variable, 0));
}

// Builds the run-time condition for an entry ReadCondition has accepted; it reports no errors of
// its own.
std::unique_ptr<Conditions::UnlockCondition> MakeCondition(platform::Assets& assets,
                                                           const ConditionEntry& described) {
    if (described.kind == Kind::Bool) {
        auto condition = std::make_unique<Conditions::Bool>();
        condition->condition = &assets.Var<bool>(described.flag, false);
        condition->compareTo = described.compareTo;
        return condition;
    }
    if (described.kind == Kind::WaitSeconds) {
        auto condition = std::make_unique<Conditions::WaitSeconds>();
        condition->waitSecond = described.waitSecond;
        return condition;
    }
    // Not null, because Bool and WaitSeconds, the two kinds MakeCompare has no class for, have
    // returned above.
    auto condition = MakeCompare(described.kind);
    condition->baseValue = Bind(assets, described.baseValue);
    condition->compereValue = Bind(assets, described.compereValue);
    return condition;
}

// Has no way to report failure, so it has to be given a progression that passed all the checks.
// The order matters: key variables first, because points look them up, then points, because steps
// point at them, and the step list last.
void RegisterAll(platform::Assets& assets, const Progression& progression, UnlockPointDataHandler& handler) {
    // Each unlock key becomes a shared text variable whose value is its own name. SetValue sets
    // that value regardless of what Var returned.
    for (std::string_view key : kUnlockKeys)
        assets.Var<std::string>(key, std::string(key)).SetValue(std::string(key));

    UnlockPointHolder& holder = assets.Object<UnlockPointHolder>(kUnlockPointHolderAsset);
    // Runs parallel to progression.points, so a step's index picks the matching object. The
    // pointers do not own anything: ownership goes to the assets through Add.
    std::vector<UnlockPointObject*> points;
    for (const PointEntry& described : progression.points) {
        auto point = std::make_unique<UnlockPointObject>();
        point->data->slotID = described.slotID;
        point->data->unlockGoldAmount = described.unlockGoldAmount;
        point->data->unlockItemKey.variable = assets.FindVar<std::string>(described.unlockItemKey);
        point->data->name = described.name;
        points.push_back(assets.Add(std::string(kUnlockPointAssetPrefix) + described.name, std::move(point)));
        // Appends without clearing, so a second run would list the points twice;
        // RegisterProgression refuses one.
        holder.unlockPoints.push_back(points.back());
    }

    // One variable shared by all the steps, so each level-up acts on the same count.
    platform::Variable<int>& clientLevel = assets.Var<int>("clientLevel", 0);
    auto list = std::make_unique<StepList>();
    for (std::size_t i = 0; i < progression.steps.size(); ++i) {
        const StepEntry& described = progression.steps[i];
        // The position makes the name unique: the first condition of step 3 is the step prefix
        // followed by "3/conditions/0". Inserting a step in the file therefore renames all the
        // later ones.
        const std::string name = std::string(kStepAssetPrefix) + std::to_string(i);
        auto step = std::make_unique<UnlockStep>();
        for (std::size_t j = 0; j < described.conditions.size(); ++j) {
            step->conditions.push_back(assets.Add(name + "/conditions/" + std::to_string(j),
                                                  MakeCondition(assets, described.conditions[j])));
        }
        // A level-up step has no index here and leaves unlockObject as UnlockStep initialises it.
        if (described.point) step->unlockObject = points[*described.point];
        step->unlockPointDataHandler = &handler;
        step->shouldClientLevelUp = described.shouldClientLevelUp;
        step->clientLevel = &clientLevel;
        list->push_back(assets.Add(name, std::move(step)));
    }
    // This asset is also the mark that registration is done: RegisterProgression looks for it to
    // refuse a repeat, and BuildProgressionInGame to know there is something to build.
    assets.Add(kStepListAsset, std::move(list));
}

}  // namespace

// Every check runs before RegisterAll, so a false result leaves the assets as they were. The
// checks build on each other: steps need the points to resolve names, and the coin and order
// checks follow indices that ReadSteps has validated. The first stage that fails ends the run.
bool RegisterProgression(platform::Engine& engine, const platform::Json& unlockPoints,
                         const platform::Json& steps, int slotCount,
                         const std::vector<ProductLevelData>& orderLevelData, ContentError& error) {
    platform::Assets& assets = engine.assets();
    if (assets.Find<StepList>(kStepListAsset) != nullptr) {
        error = {std::string(kStepsFile), "", "the steps are registered already"};
        return false;
    }
    // Each step keeps a pointer to this handler, so it has to exist before registration and stay
    // alive as long as the steps do.
    auto* const handler = assets.Find<UnlockPointDataHandler>(kUnlockPointHandlerAsset);
    if (handler == nullptr) {
        error = {
            std::string(kStepsFile), "",
            "the steps offer their points through the UnlockPointDataHandler: build the data handlers first"};
        return false;
    }
    Progression progression;
    if (!ReadPoints(unlockPoints, slotCount, progression.points, error)) return false;
    if (!ReadSteps(steps, progression.points, progression.steps, error)) return false;
    if (!CheckOpening(progression, error)) return false;
    if (!CheckOrderTables(progression, orderLevelData, error)) return false;
    RegisterAll(assets, progression, *handler);
    return true;
}

// Gathers from files and assets what the other overload takes as arguments, then hands over. Each
// failing read returns at once with `error` already filled in.
bool RegisterProgression(platform::Engine& engine, ContentError& error) {
    const auto islandFile = ReadAssetFile(kIslandFile, error);
    if (!islandFile) return false;
    IslandLayout island;
    if (!ReadIslandLayout(*islandFile, kIslandFile, island, error)) return false;
    // The tables come from the engine's assets and not from the stores file, which is why the
    // stores have to be registered first.
    const auto* const orderLevelData = engine.assets().FindList<ProductLevelData>(kOrderLevelDataList);
    if (orderLevelData == nullptr) {
        error = {std::string(kStoresFile), "orderLevelData",
                 "the order tables are not registered: register the stores before the steps"};
        return false;
    }
    const auto unlockPoints = ReadAssetFile(kUnlockPointsFile, error);
    if (!unlockPoints) return false;
    const auto steps = ReadAssetFile(kStepsFile, error);
    if (!steps) return false;
    // Of the whole island layout only the number of slots is needed, as the limit for each point's
    // slotID.
    return RegisterProgression(engine, *unlockPoints, *steps, static_cast<int>(island.slots.size()),
                               orderLevelData->items, error);
}

// Returns without creating anything when no steps are registered, so a scene can be built without
// a progression.
void BuildProgressionInGame(platform::Engine& engine) {
    const StepList* const steps = engine.assets().Find<StepList>(kStepListAsset);
    if (steps == nullptr) return;
    platform::GameObject& object = engine.CreateObject("StepManager");
    auto& manager = object.AddComponent<StepManager>();
    manager.stepList = *steps;
    // The "level" variable is separate from "clientLevel", which the level-up steps hold.
    manager.playerLevel = &engine.assets().Var<int>("level", 0);
}

}  // namespace content
