/*
 * Checks the reader of the production settings against the shipped file and against damaged copies
 * of it. The good file must load with a recipe for each level and amounts that fit the input
 * piles. Each damaged copy starts from a fresh read, has one edit applied in memory, and must be
 * refused with an error naming the file, the field and the reason.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/AssetFiles.h"
#include "content/GeneratorTemplates.h"
#include "platform/Json.h"

namespace {

using platform::Json;

// A failed read is reported with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the empty object lets the caller go on and fail by itself.
Json Shipped() {
    content::ContentError error;
    auto json = content::ReadAssetFile(content::kProductionFile, error);
    EXPECT_TRUE(json.has_value()) << error.Describe();
    return json ? *json : Json::object();
}

// Level-ups, not levels: the starting level needs a recipe too, so 2 level-ups call for 3 recipes.
constexpr int kShippedLevelUps = 2;

TEST(ProductionContent, TheShippedFileHasARecipeForEveryLevel) {
    content::ProductionSettings settings;
    content::ContentError error;
    ASSERT_TRUE(content::ReadProductionSettings(Shipped(), content::kProductionFile, kShippedLevelUps,
                                                settings, error))
        << error.Describe();
    ASSERT_EQ(settings.recipes.size(), 3u);
    for (const auto& recipe : settings.recipes) {
        for (const Product& line : recipe.requirements)
            EXPECT_LE(line.amount, settings.inputPiles.itemLimit) << line.type;
    }
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The field is compared whole, while reasonPart need only occur somewhere in the
// message.
struct BadFile {
    const char* name;
    std::function<void(Json&)> change;
    const char* field;
    const char* reasonPart;
};

class ProductionErrorTest : public testing::TestWithParam<BadFile> {};

TEST_P(ProductionErrorTest, IsRefusedWithFieldAndReasonAndChangesNothing) {
    Json json = Shipped();
    GetParam().change(json);
    content::ProductionSettings settings;
    // A marker value set before the read: if a refused file had overwritten the interval, the last
    // check would no longer find 42.
    settings.generateInterval = 42.0f;
    content::ContentError error;
    ASSERT_FALSE(
        content::ReadProductionSettings(json, content::kProductionFile, kShippedLevelUps, settings, error));
    EXPECT_EQ(error.file, content::kProductionFile);
    EXPECT_EQ(error.field, GetParam().field) << error.Describe();
    EXPECT_NE(error.reason.find(GetParam().reasonPart), std::string::npos) << error.reason;
    EXPECT_EQ(settings.generateInterval, 42.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProductionErrorTest,
    testing::Values(
        BadFile{"MoreLinesThanPiles",
                [](Json& j) {
                    j["recipes"][0]["requirements"].push_back({{"type", "Corn"}, {"amount", 1}});
                },
                "recipes[0].requirements", "2 input piles"},
        BadFile{"NotHarvestable", [](Json& j) { j["recipes"][1]["requirements"][0]["type"] = "Gold"; },
                "recipes[1].requirements[0].type", "cannot be harvested"},
        BadFile{"ABoxFromBoxes", [](Json& j) { j["recipes"][1]["requirements"][0]["type"] = "WeaponBox"; },
                "recipes[1].requirements[0].type", "cannot be harvested"},
        BadFile{"TypeTwice", [](Json& j) { j["recipes"][0]["requirements"][1]["type"] = "Wood"; },
                "recipes[0].requirements[1].type", "twice"},
        BadFile{"ARecipeShort", [](Json& j) { j["recipes"].erase(2); }, "recipes", "3 levels"},
        BadFile{"NothingAsked", [](Json& j) { j["recipes"][2]["requirements"] = Json::array(); },
                "recipes[2].requirements", "at least one item"},
        BadFile{"MoreThanAPileHolds", [](Json& j) { j["recipes"][0]["requirements"][0]["amount"] = 9; },
                "recipes[0].requirements[0].amount", "could never be made"},
        BadFile{"UnknownWeapon", [](Json& j) { j["recipes"][0]["finalProduct"] = "Axe"; },
                "recipes[0].finalProduct", "must be one of"},
        BadFile{"NoTime", [](Json& j) { j["generateInterval"] = 0; }, "generateInterval", "above"},
        BadFile{"Misspelt", [](Json& j) { j["outputPile"]["itemLimt"] = 6; }, "outputPile.itemLimt",
                "unknown field"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
