/*
 * Checks hiring content from two sides: in the running game scene and in the reader of its
 * settings file. The island tests load the scene, create a CrewHR record for slot 11, let game
 * time bring candidates, and load the scene again in place of a restart. The records outlive that
 * load while the scene's objects are built anew, so the station is looked up again afterwards. The
 * file tests need no world: they read the shipped file, spoil one member and check the reported
 * error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/BotCrewController.h"
#include "characters/OwnerController.h"
#include "content/AssetFiles.h"
#include "content/DataHandlers.h"
#include "content/HiringTemplates.h"
#include "core/CrewDataHandler.h"
#include "core/DataCreationHandler.h"
#include "economy/OrderItemView.h"
#include "platform/Json.h"
#include "production/CrewHRController.h"
#include "production/CrewHRItem.h"
#include "stack/StackItem.h"
#include "support/GameWorld.h"

namespace {

using platform::Json;

class HiringIslandTest : public testing_support::GameWorld {
protected:
    // Searched for on each call, because a scene load replaces the station and a pointer kept from
    // before would name the old one.
    Production::CrewHRController* Station() {
        return engine.FindObjectOfType<Production::CrewHRController>();
    }
    // The price each candidate shows, in the order of the records. −1 stands for a record without
    // an object, a candidate component or an item view, so a missing tag cannot pass for a price.
    std::vector<int> Tags(const CrewHRData& data) {
        std::vector<int> tags;
        for (const auto& crew : data.crews) {
            platform::GameObject* object = crew->view.get();
            auto* candidate = object != nullptr ? object->GetComponent<Production::CrewHRItem>() : nullptr;
            tags.push_back(candidate != nullptr && candidate->itemView != nullptr
                               ? candidate->itemView->GetItemCount()
                               : -1);
        }
        return tags;
    }
};

// The station unlocked on its slot of the real island takes its record, prices its candidates from
// the designer's list, and after a restart shows each candidate with what it still owes.
TEST_F(HiringIslandTest, TheStationOnTheIslandKeepsItsCandidatesAcrossARestart) {
    ASSERT_TRUE(engine.LoadScene("Game"));
    auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
        content::kDataCreationHandlerAsset);
    ASSERT_NE(creation, nullptr);
    ASSERT_TRUE(creation->CreateData("CrewHR", 11));
    Production::CrewHRController* station = Station();
    ASSERT_NE(station, nullptr);
    ASSERT_TRUE(station->data);
    EXPECT_EQ(station->data->slotID, 11);
    // Candidates still waiting do not raise the price, so each one here is expected to cost the
    // first entry.
    const int firstPrice = engine.assets().List<int>(content::kCrewPriceList)[0];
    // Just over the second that a newly opened station waits before its first candidate.
    RunSeconds(1.1);
    ASSERT_FALSE(station->data->crews.empty());
    for (const auto& crew : station->data->crews)
        EXPECT_EQ(crew->payment, firstPrice);
    // Written straight into the record, as if part had been paid. After the reload, a tag of 7 can
    // come only from the kept record, not from pricing the candidate again.
    station->data->crews[0]->payment = 7;
    const std::size_t waiting = station->data->crews.size();

    ASSERT_TRUE(engine.LoadSceneAsync("Game"));
    // Gives the asynchronous load frames in which to finish and build the new station.
    RunFrames(2);
    station = Station();
    ASSERT_NE(station, nullptr);
    ASSERT_EQ(station->data->crews.size(), waiting);
    EXPECT_EQ(Tags(*station->data)[0], 7);
    // With one candidate waiting, the first and the last are the same record, so the last shows 7
    // too.
    EXPECT_EQ(Tags(*station->data).back(), waiting > 1 ? firstPrice : 7);
}

// A scene rebuilt in the second between a candidate's last coin and its bot's arrival: the bot
// comes once, the candidate's record goes with it, and the coins are not asked for again.
TEST_F(HiringIslandTest, ARebuildBetweenTheLastCoinAndTheBotHiresExactlyOnce) {
    ASSERT_TRUE(engine.LoadScene("Game"));
    auto* creation = engine.assets().Find<DataManagement::Handlers::DataCreationHandler>(
        content::kDataCreationHandlerAsset);
    ASSERT_NE(creation, nullptr);
    ASSERT_TRUE(creation->CreateData("CrewHR", 11));
    auto* crews = engine.assets().Find<DataManagement::Handlers::CrewDataHandler>("CrewDataHandler");
    ASSERT_NE(crews, nullptr);
    // Bots are compared with this count rather than a fixed number, so the test does not depend on
    // how many the scene starts with.
    const std::size_t botsBefore = crews->container.list.size();
    Production::CrewHRController* station = Station();
    ASSERT_NE(station, nullptr);
    // FrontCandidate stays null until a candidate has walked into the queue. The cap of 240 frames
    // ends the wait if none comes.
    for (int i = 0; i < 240 && station->FrontCandidate() == nullptr; ++i)
        RunFrames(1);
    Production::CrewHRItem* front = station->FrontCandidate();
    ASSERT_NE(front, nullptr);
    auto* player = engine.FindObjectOfType<OwnerController>();
    ASSERT_NE(player, nullptr);
    platform::Variable<int>& gold = engine.assets().Var<int>("goldAmount");
    gold.SetValue(50);
    // Cut to a single coin, so one Take completes the payment and starts the wait for the bot.
    front->data->payment = 1;
    StackItem* const coin = player->TakeGold();
    ASSERT_NE(coin, nullptr);
    front->Take(coin);
    ASSERT_EQ(front->data->payment, 0);
    const int goldAfterLastCoin = gold.value();
    RunSeconds(0.5);
    // Stops the test unless the reload falls between payment and arrival; with the bot already
    // there, the rest would prove nothing.
    ASSERT_EQ(crews->container.list.size(), botsBefore);

    ASSERT_TRUE(engine.LoadSceneAsync("Game"));
    RunFrames(2);
    station = Station();
    ASSERT_NE(station, nullptr);
    // The rebuilt station still holds the paid candidate, and its bot has not come yet.
    ASSERT_FALSE(station->data->crews.empty());
    EXPECT_EQ(station->data->crews.front()->payment, 0);
    EXPECT_EQ(crews->container.list.size(), botsBefore);
    RunSeconds(4.0);
    station = Station();
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(crews->container.list.size(), botsBefore + 1);
    // Records and live bots are counted separately: a bot made twice from one record, or a record
    // without its bot, would upset only one of the counts.
    EXPECT_EQ(engine.FindObjectsOfType<BotCrewController>().size(), botsBefore + 1);
    // New candidates may have come by now, but each must still owe something; a 0 would be the
    // hired one, ready to bring a second bot.
    for (const auto& crew : station->data->crews)
        EXPECT_GT(crew->payment, 0) << "a paid candidate left behind";
    // Compared with the gold left after the last coin, so a second charge after the rebuild would
    // show.
    EXPECT_EQ(gold.value(), goldAfterLastCoin);
}

struct BadFile {
    const char* what;
    const char* member;  // replaced at the top level
    // JSON text, parsed and put in place of the whole member.
    const char* value;
    // The full path that the error must name, down to an index or a nested member, such as
    // crewPriceList[2] or queue.spacing.
    const char* field;
    const char* reason;  // a part of it
};

class HiringFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(HiringFileTest, ABadValueNamesItsFieldAndReason) {
    const BadFile& bad = GetParam();
    content::ContentError error;
    auto json = content::ReadAssetFile(content::kHiringFile, error);
    ASSERT_TRUE(json) << error.Describe();
    content::HiringSettings shipped;
    // The untouched file has to read cleanly first, so the later failure can come only from the
    // replaced member. 8 is the number of bots the island holds, and the price list needs an entry
    // for each.
    ASSERT_TRUE(content::ReadHiringSettings(*json, content::kHiringFile, 8, shipped, error))
        << error.Describe();
    EXPECT_GE(shipped.crewPriceList.size(), 8u);

    (*json)[bad.member] = Json::parse(bad.value);
    // Starts as a copy of the good settings, so the last check can show that a failed read leaves
    // the price list as it was.
    content::HiringSettings settings = shipped;
    EXPECT_FALSE(content::ReadHiringSettings(*json, content::kHiringFile, 8, settings, error));
    EXPECT_EQ(error.file, content::kHiringFile);
    EXPECT_EQ(error.field, bad.field);
    EXPECT_NE(error.reason.find(bad.reason), std::string::npos) << error.reason;
    EXPECT_EQ(settings.crewPriceList, shipped.crewPriceList);
}

INSTANTIATE_TEST_SUITE_P(
    Hiring, HiringFileTest,
    ::testing::Values(BadFile{"no delay", "itemDeliveryDelay", "0", "itemDeliveryDelay", "above 0"},
                      BadFile{"a price for fewer bots than the island holds", "crewPriceList",
                              "[90, 130, 180]", "crewPriceList", "the island holds 8 bots"},
                      BadFile{"a free hire", "crewPriceList", "[90, 130, 0, 240, 310, 390, 480, 580]",
                              "crewPriceList[2]", "whole number"},
                      BadFile{"a fraction of a coin", "crewPriceList",
                              "[90.5, 130, 180, 240, 310, 390, 480, 580]", "crewPriceList[0]",
                              "whole number"},
                      BadFile{"a misspelt queue member", "queue",
                              R"({"itemLimit": 2, "moveDuration": 1, "spacin": 2})", "queue.spacing",
                              "missing"},
                      BadFile{"an empty queue", "queue",
                              R"({"itemLimit": 0, "moveDuration": 1, "spacing": 2})", "queue.itemLimit", ""}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        // Drops spaces and punctuation, which GoogleTest does not allow in names: "a free hire"
        // becomes "afreehire". The shortened names must still differ from one another.
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

}  // namespace
