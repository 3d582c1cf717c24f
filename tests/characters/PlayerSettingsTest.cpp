/*
 * Checks the player settings from both sides: the shipped file must load and show up in the built
 * player, and a faulty one must be refused with the exact field named. The good case compares the
 * parsed settings asset with the shared variables and with the components of a real player. The
 * bad cases each change one value of the good settings, so the reported error can have no other
 * cause.
 */
#include <string>

#include "characters/PlayerWorld.h"
#include "platform/Layers.h"
#include "stack/StackController.h"

namespace {

using testing_support::PlayerWorld;

class PlayerSettingsTest : public PlayerWorld {};

TEST_F(PlayerSettingsTest, TheShippedFileIsSoundAndReachesTheTemplate) {
    content::ContentError error;
    ASSERT_TRUE(content::RegisterPlayer(engine, error)) << error.Describe();
    const auto* read = engine.assets().Find<content::PlayerSettings>(content::kPlayerSettingsAsset);
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(engine.assets().Var<float>(content::kMovementSpeedVariable).value(), read->movementSpeed);
    EXPECT_FLOAT_EQ(engine.assets().Var<float>(content::kRotateSpeedVariable).value(), read->rotateSpeed);
    // Reads the file afresh because the fixture's SetUp has set the damping to 0 in its own copy;
    // with that copy the linearDamping check would not test the shipped value.
    settings = *content::ReadAssetFile(content::kPlayerFile, error);
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(health->health.value(), read->baseHealth);
    EXPECT_EQ(crew->bagStack->itemLimit.value(), read->bag.itemLimit);
    EXPECT_FLOAT_EQ(body->linearDamping(), read->linearDamping);
    EXPECT_EQ(player->tag(), content::kPlayerTag);
    EXPECT_EQ(platform::Layers::LayerToName(player->layer()), content::kPlayerLayer);
    for (const std::string_view tool :
         {content::kAxe, content::kPickaxe, content::kMetalPickaxe, content::kHarpoon, content::kSickle}) {
        // Holders are looked up by name beneath the tools node. The child count of 5 further down
        // matches these five names, so an extra holder made at run time would show.
        const platform::Transform* holder = player->transform().Find(content::kPlayerTools)->Find(tool);
        ASSERT_NE(holder, nullptr) << tool;
        EXPECT_FALSE(holder->gameObject().activeSelf()) << tool << " hidden until the harvester shows it";
    }
    EXPECT_EQ(player->transform().Find(content::kPlayerTools)->childCount(), 5)
        << "the harvester takes the template's holders instead of building its own";
}

TEST_F(PlayerSettingsTest, BadValuesAreRefusedNamingTheFieldAndRegisterNothing) {
    const struct {
        const char* pointer;
        platform::Json value;
        const char* field;
        const char* reason;
    } cases[] = {
        {"/movementSpeed", -1, "movementSpeed", "must be at least 0"},
        {"/rotateSpeed", "fast", "rotateSpeed", "must be a number"},
        {"/baseHealth", 0, "baseHealth", "must be a whole number ≥ 1"},
        {"/reviveDelay", -0.5, "reviveDelay", "must not be negative"},
        {"/body/mass", 0, "body.mass", "must be above 0"},
        {"/bag/itemLimit", 2.5, "bag.itemLimit", "must be a whole number ≥ 1"},
        {"/goldStack/direction", 3, "goldStack.direction", "must be 0 (Y), 1 (X) or 2 (Z)"},
        {"/goldStack/groundSize", platform::Json::array({0, 1}), "goldStack.groundSize", "at least 1 × 1"},
        {"/camera/offset", platform::Json::array({0, 0, 0}), "camera.offset", "must not be zero"},
        {"/camera/isSetYReset", 1, "camera.isSetYReset", "must be true or false"},
        {"/camera/fieldOfView", 180, "camera.fieldOfView", "below 180"},
        {"/camera/offest", platform::Json::array({0, 1, 1}), "camera.offest", "unknown field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        // A fresh copy for each case, so one bad value does not carry over into the next.
        platform::Json edited = settings;
        // Indexing by pointer adds a key that is not there. The misspelt "offest" therefore
        // becomes an additional field while the proper offset stays valid, which leaves the
        // unknown name as the sole error.
        edited[platform::Json::json_pointer(c.pointer)] = c.value;
        content::ContentError error;
        EXPECT_FALSE(content::RegisterPlayer(engine, edited, "player.json", error));
        EXPECT_EQ(error.file, "player.json");
        EXPECT_EQ(error.field, c.field);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
        // The same engine serves all the cases, so a template or asset left behind by one refused
        // file would also be found here.
        EXPECT_FALSE(engine.templates().Has(content::kPlayerTemplate));
        EXPECT_EQ(engine.assets().Find<content::PlayerSettings>(content::kPlayerSettingsAsset), nullptr);
    }

    platform::Json missing = settings;
    // An absent field, unlike a wrong value, is reported with the plain reason "missing" under its
    // full path.
    missing["bag"].erase("space");
    content::ContentError error;
    EXPECT_FALSE(content::RegisterPlayer(engine, missing, "player.json", error));
    EXPECT_EQ(error.field, "bag.space");
    EXPECT_EQ(error.reason, "missing");
}

}  // namespace
