/*
 * Feeds JSON text to the upgrade settings reader and checks both ways it can end. Good text has to
 * fill the settings; bad text has to return false, name the file, field and reason, and leave the
 * caller's settings alone. Each bad text is made from the good one by swapping a single piece, so
 * a failure points at that piece.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/UpgradePanel.h"
#include "platform/Json.h"

namespace {

// The cases below search this text for exact pieces, so its spacing and numbers matter:
// "capacityPerStep": 3 finds the crew bag because the player bag has 4.
const char* const kGood = R"({
  "playerBag": {"prizeConfig": [0, 50, 100], "capacityPerStep": 4},
  "crewBag": {"prizeConfig": [80], "capacityPerStep": 3},
  "walkingSpeed": {"prizeConfig": [50, 150], "speedPerStep": 0.6}
})";

TEST(UpgradeSettingsTest, TheShippedShapeReadsEveryValue) {
    content::UpgradeSettings settings;
    content::ContentError error;
    ASSERT_TRUE(content::ReadUpgradeSettings(platform::Json::parse(kGood), "upgrades.json", settings, error))
        << error.Describe();
    EXPECT_EQ(settings.playerBagPrices, (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(settings.playerBagCapacityPerStep, 4);
    EXPECT_EQ(settings.crewBagPrices, (std::vector<int>{80}));
    EXPECT_EQ(settings.walkingSpeedPrices, (std::vector<int>{50, 150}));
    EXPECT_FLOAT_EQ(settings.walkingSpeedPerStep, 0.6f);
}

TEST(UpgradeSettingsTest, ABadValueNamesItsFieldAndChangesNothing) {
    const struct {
        const char* from;
        const char* to;
        const char* field;
        const char* reason;
    } cases[] = {
        {"[0, 50, 100]", "[]", "playerBag.prizeConfig", "must hold 1 to 20 prices"},
        {"[0, 50, 100]", "[0, -5]", "playerBag.prizeConfig[1]", "from 0 (free)"},
        {"[0, 50, 100]", "[0, 2.5]", "playerBag.prizeConfig[1]", "whole number"},
        {"[80]", "[80, 2000000]", "crewBag.prizeConfig[1]", "to 1000000"},
        {"\"capacityPerStep\": 3", "\"capacityPerStep\": 51", "crewBag.capacityPerStep", ""},
        {"\"speedPerStep\": 0.6", "\"speedPerStep\": -1", "walkingSpeed.speedPerStep", ""},
        {"\"speedPerStep\": 0.6", "\"speedPerStep\": 0.6, \"speed\": 1", "walkingSpeed.speed", ""},
    };
    for (const auto& c : cases) {
        std::string text = kGood;
        // The piece must occur in the good text, otherwise find gives npos and replace throws.
        // "[80]" turns into "[80, 2000000]", so the price at index 1 is the bad one.
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        SCOPED_TRACE(text);
        content::UpgradeSettings settings;
        // 99 differs from the 4 in the text, so a reader that stored the valid player bag before
        // failing on a later field would be caught.
        settings.playerBagCapacityPerStep = 99;
        content::ContentError error;
        EXPECT_FALSE(
            content::ReadUpgradeSettings(platform::Json::parse(text), "upgrades.json", settings, error));
        EXPECT_EQ(error.file, "upgrades.json");
        EXPECT_EQ(error.field, c.field);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
        EXPECT_EQ(settings.playerBagCapacityPerStep, 99);
        EXPECT_TRUE(settings.playerBagPrices.empty());
    }
}

}  // namespace
