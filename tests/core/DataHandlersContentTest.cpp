/*
 * Builds the data handlers from a JSON list and checks what reaches the engine's assets, first
 * with the shipped content and then with small texts that are wrong in one place. The shipped list
 * goes in through the two-argument builder; the texts go through the fixture's helper, which
 * parses them and passes a fixed file name. Two free functions assemble a complete valid list and
 * swap a single piece of it, so a refusal can come from that piece alone. An engine takes its
 * handlers just once, so the order matters: refusals have to leave the engine empty, or a later
 * build in the same test would fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/DataHandlers.h"
#include "core/DataManager.h"
#include "core/PlayerDataHandler.h"
#include "core/StoreDataHandler.h"
#include "core/WeaponGeneratorDataHandler.h"
#include "support/TestWorld.h"

namespace {

using DataManagement::DataManager;

class DataHandlersContentTest : public testing_support::TestWorld {
protected:
    // The text must be well-formed JSON with only its content wrong: parse throws on broken
    // syntax, which would end the test before the builder could fill `error`.
    DataManager* Build(const char* text, content::ContentError& error) {
        return content::BuildDataHandlers(engine, platform::Json::parse(text), "data_handlers.json", error);
    }
};

TEST_F(DataHandlersContentTest, TheDesignersListGivesEveryHandlerOnceInOrder) {
    content::ContentError error;
    DataManager* manager = content::BuildDataHandlers(engine, error);
    ASSERT_NE(manager, nullptr) << error.Describe();
    std::vector<std::string> names;
    for (const auto* handler : manager->dataHandlers())
        names.push_back(handler->name());
    // Vector equality compares position by position, so a moved, doubled or dropped handler fails
    // here.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "StoreDataHandler", "ResourceSourceDataHandler", "HRDataHandler",
                         "WeaponGeneratorDataHandler", "BattleTriggerDataHandler", "GeneratorDataHandler",
                         "PlayerDataHandler", "ArmyDataHandler", "CrewDataHandler", "ChapterDataHandler",
                         "BattleDataHandler", "OnBoardingDataHandler", "UnlockPointDataHandler",
                         "UpgradeDataHandler"}));
    EXPECT_EQ(engine.assets().Find<DataManager>(content::kDataManagerAsset), manager);

    // Bound to the game-wide variables by their names.
    auto* player = engine.assets().Find<DataManagement::Handlers::PlayerDataHandler>("PlayerDataHandler");
    ASSERT_NE(player, nullptr);
    // The value is set after the handlers were built, so a handler that had copied the variable at
    // build time would not write 17.
    engine.assets().Var<int>("goldAmount").SetValue(17);
    EXPECT_NE(player->GetSaveData().find(R"("goldAmount":17)"), std::string::npos);

    // `error` is still empty from the successful build, so the reason checked next comes from this
    // second attempt.
    EXPECT_EQ(content::BuildDataHandlers(engine, error), nullptr);
    EXPECT_EQ(error.reason, "the data handlers are built already");
}

// A paid generator pad is saved as 0 coins to go; a new station must never look like one.
TEST_F(DataHandlersContentTest, ANewWeaponGeneratorAsksTheFirstPriceOfTheShippedList) {
    content::ContentError error;
    ASSERT_NE(content::BuildDataHandlers(engine, error), nullptr) << error.Describe();
    const auto& prices = engine.assets().List<int>(content::kWeaponGeneratorUpgradeCostList).items;
    ASSERT_FALSE(prices.empty());
    // Starts at 1 because each price is compared with its predecessor. The comparison is strict,
    // so two equal prices fail as well; with the first price above 0, the whole list is positive.
    for (std::size_t i = 1; i < prices.size(); ++i)
        EXPECT_GT(prices[i], prices[i - 1]) << "each upgrade costs more than the one before";

    auto& generators = *engine.assets().Find<DataManagement::Handlers::WeaponGeneratorDataHandler>(
        "WeaponGeneratorDataHandler");
    generators.CreateWeaponGeneratorData(4);
    // Stops the test unless exactly one record exists, since the next lines read index 0.
    ASSERT_EQ(generators.container.list.size(), 1u);
    EXPECT_EQ(generators.container.list[0]->unlockGoldAmount, prices[0]);
    EXPECT_GT(prices[0], 0);
}

// Gives a valid file text, or one whose first entry is exchanged. The cut falls just after the
// first closing brace, so the comma stays: "5" gives [5,{"handler":"ResourceSourceDataHandler",...
// and StoreDataHandler is gone from the list.
std::string FullList(const std::string& replaceFirst = "") {
    const char* kinds[] = {"StoreDataHandler",           "ResourceSourceDataHandler", "HRDataHandler",
                           "WeaponGeneratorDataHandler", "BattleTriggerDataHandler",  "GeneratorDataHandler",
                           "PlayerDataHandler",          "ArmyDataHandler",           "CrewDataHandler",
                           "ChapterDataHandler",         "BattleDataHandler",         "OnBoardingDataHandler",
                           "UnlockPointDataHandler",     "UpgradeDataHandler"};
    std::string list;
    for (const char* kind : kinds) {
        list +=
            std::string(list.empty() ? "" : ",") + R"({"handler":")" + kind + R"(","name":")" + kind + "\"}";
    }
    return R"({"dataHandlers":[)" +
           (replaceFirst.empty() ? list : replaceFirst + list.substr(list.find("},") + 1)) +
           R"(],"weaponGeneratorUpgradeCost":[100]})";
}

// The full handler list with `prices` for the price list's member.
std::string Priced(const std::string& prices) {
    // The cut removes the comma before the price member too, so `prices` must bring its own
    // leading comma. An empty text leaves the member out altogether.
    const std::string list = FullList();
    return list.substr(0, list.find(R"(,"weaponGeneratorUpgradeCost")")) + prices + "}";
}

TEST_F(DataHandlersContentTest, BadContentNamesTheFieldAndRegistersNothing) {
    // A clash is told at the later entry. PlayerDataHandler is the seventh kind, so a first entry
    // that takes its name is reported at index 6, and a repeated ArmyDataHandler at index 7.
    const struct {
        std::string text;
        const char* field;
        // Looked for anywhere in the reason, whereas the field must match exactly.
        const char* reason;
    } cases[] = {
        {"[]", "", "must be an object"},
        {R"({"handlers":[]})", "handlers", "unknown member"},
        {R"({"dataHandlers":{}})", "dataHandlers", "must be a list"},
        {R"({"dataHandlers":[]})", "dataHandlers", "missing StoreDataHandler, ResourceSourceDataHandler"},
        {FullList(R"({"handler":"StoreHandler","name":"Stores"})"), "dataHandlers[0].handler",
         "unknown handler \"StoreHandler\"; the handlers are StoreDataHandler, "},
        {FullList(R"({"handler":"StoreDataHandler"})"), "dataHandlers[0].name", "missing"},
        {FullList(R"({"handler":"StoreDataHandler","name":""})"), "dataHandlers[0].name",
         "must be a non-empty text"},
        {FullList(R"({"handler":"StoreDataHandler","name":3})"), "dataHandlers[0].name", "not 3"},
        {FullList(R"({"handler":"StoreDataHandler","name":"S","order":1})"), "dataHandlers[0].order",
         "unknown member"},
        {FullList(R"({"handler":"StoreDataHandler","name":"PlayerDataHandler"})"), "dataHandlers[6].name",
         "\"PlayerDataHandler\" is the name of dataHandlers[0] already"},
        {FullList(R"({"handler":"ArmyDataHandler","name":"Army"})"), "dataHandlers[7].handler",
         "ArmyDataHandler is listed already at dataHandlers[0]"},
        {FullList("5"), "dataHandlers[0]", "must be an object"},
        {Priced(""), "weaponGeneratorUpgradeCost", "missing"},
        {Priced(R"(,"weaponGeneratorUpgradeCost":[])"), "weaponGeneratorUpgradeCost",
         "must hold at least one price"},
        {Priced(R"(,"weaponGeneratorUpgradeCost":[300,0])"), "weaponGeneratorUpgradeCost[1]",
         "from 1 to 1000000"},
        {Priced(R"(,"weaponGeneratorUpgradeCost":[2.5])"), "weaponGeneratorUpgradeCost[0]",
         "must be a whole number"},
        {Priced(R"(,"weaponGeneratorUpgradeCost":{"first":300})"), "weaponGeneratorUpgradeCost",
         "must be an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        content::ContentError error;
        EXPECT_EQ(Build(c.text.c_str(), error), nullptr);
        EXPECT_EQ(error.file, "data_handlers.json");
        EXPECT_EQ(error.field, c.field);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
        // The cases share one engine; a manager left by a refused text would make the following
        // ones fail as built already.
        EXPECT_EQ(engine.assets().Find<DataManager>(content::kDataManagerAsset), nullptr);
    }
    content::ContentError error;
    // The same engine still accepts a full list, which shows that the refusals above left nothing
    // in the way.
    EXPECT_NE(Build(FullList().c_str(), error), nullptr) << error.Describe();
}

}  // namespace
