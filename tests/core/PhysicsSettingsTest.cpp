/*
 * Checks how the pairs of layers that must not collide are read from JSON and applied to the
 * physics world. One test hands parsed JSON straight to the reader and compares the pairs, or the
 * file, field and reason of the error. The other loads the settings through an engine and asks its
 * world which layers collide. Layers are defined first in both, because the list gives them by
 * name.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "content/AssetFiles.h"
#include "content/PhysicsSettings.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/PhysicsWorld.h"

namespace {

using platform::Json;
using Pairs = std::vector<std::pair<int, int>>;

TEST(PhysicsSettingsTest, LayersApartAreReadByNameAndEveryFaultIsNamed) {
    ASSERT_TRUE(platform::Layers::Define(17, "Settled"));
    struct Case {
        const char* what;
        const char* json;
        Pairs apart;  // when read
        const char* field;
        const char* reason;
    };
    const Case cases[] = {
        {"two pairs",
         R"({"layersApart": [["Settled", "Settled"], ["Default", "Settled"]]})",
         {{17, 17}, {0, 17}},
         "",
         ""},
        {"nothing apart", R"({"layersApart": []})", {}, "", ""},
        {"a misspelt member", R"({"layersApart": [], "layerApart": []})", {}, "layerApart", "unknown"},
        {"no list", R"({})", {}, "layersApart", "missing"},
        {"a single name",
         R"({"layersApart": [["Settled"]]})",
         {},
         "layersApart[0]",
         "must be a pair of layer names"},
        {"a number for a name",
         R"({"layersApart": [["Settled", 3]]})",
         {},
         "layersApart[0][1]",
         "must be a layer name"},
        {"a layer nobody defined",
         R"({"layersApart": [["Setled", "Settled"]]})",
         {},
         "layersApart[0][0]",
         "names no layer: \"Setled\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content::ContentError error;
        // 9, 9 is in no expected list, so a successful read must replace it and a failed one must
        // leave it.
        Pairs apart{{9, 9}};
        const bool read = content::ReadLayersApart(Json::parse(c.json), "physics.json", apart, error);
        if (std::string(c.field).empty() && std::string(c.reason).empty()) {
            ASSERT_TRUE(read) << error.Describe();
            EXPECT_EQ(apart, c.apart);
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(error.file, "physics.json");
            EXPECT_EQ(error.field, c.field);
            EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
            EXPECT_EQ(apart, (Pairs{{9, 9}})) << "a failed read changes nothing";
        }
    }
}

TEST(PhysicsSettingsTest, TheShippedFileKeepsItemsApartFromItems) {
    platform::Engine engine;
    content::ContentError error;
    // Reuses the number Item already has in this process and takes 18 only when it has none.
    ASSERT_TRUE(platform::Layers::Define(
        platform::Layers::NameToLayer("Item") >= 0 ? platform::Layers::NameToLayer("Item") : 18, "Item"));
    ASSERT_TRUE(content::LoadPhysicsSettings(engine, error)) << error.Describe();
    const int item = platform::Layers::NameToLayer("Item");
    auto& world = engine.System<platform::PhysicsWorld>();
    EXPECT_FALSE(world.LayersCollide(item, item));
    // Layer 0 is Default, which must go on colliding with Item: keeping items apart from each
    // other does not cut them off from it.
    EXPECT_TRUE(world.LayersCollide(item, 0));
}

}  // namespace
