/*
 * Checks where the program finds its designer data, first through the search function and then by
 * running the program. The table test lays out marker files in a scratch folder, describes the
 * places to search and compares the folder and reason found, or the error text. The other test
 * reads the version output, then names a folder without the marker and expects the run to be
 * refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "RunIsleforge.h"
#include "ScopedEnv.h"
#include "ScratchFolderTest.h"
#include "app/AssetsFolder.h"
#include "content/AssetFiles.h"

namespace {

namespace fs = std::filesystem;

class AssetsFolderTest : public app_testing::ScratchFolderTest {
protected:
    AssetsFolderTest() : ScratchFolderTest("isleforge-assets", AtStart::Present) {}

    // A folder with the designer files, as far as the search can tell.
    fs::path Assets(const fs::path& relative) {
        const fs::path folder = dir / relative;
        fs::create_directories(folder);
        std::ofstream(folder / app::kAssetsMarkerFile) << "{}";
        return folder;
    }
};

TEST_F(AssetsFolderTest, TheFirstPlaceThatHoldsTheDataWinsAndANamedFolderIsTheOnlyOneLookedAt) {
    // The enumerators index places below, so both lists must keep the same order.
    enum Place { Named, NextToProgram, Installed, Source, Prefix };
    const fs::path places[] = {"named", "prefix/bin/assets", "prefix/share/isleforge/assets", "source/assets",
                               "configured/share/isleforge/assets"};
    // Most rows drop the winner of the row above, so the next place in line has to win. In the
    // second row the named folder is missing, and that is an error although four other places hold
    // data. The two Source and Prefix rows differ only in inBuildFolder, which decides between
    // them.
    const struct {
        std::vector<Place> present;
        bool named;
        bool inBuildFolder;
        std::optional<Place> found;  // none: an error
        std::string why;
    } cases[] = {
        {{Named, NextToProgram, Installed, Source, Prefix}, true, true, Named, "from ISLEFORGE_ASSETS"},
        {{NextToProgram, Installed, Source, Prefix}, true, true, std::nullopt, ""},
        {{NextToProgram, Installed, Source, Prefix}, false, true, NextToProgram, "next to the program"},
        {{Installed, Source, Prefix}, false, true, Installed, "installed"},
        {{Source, Prefix}, false, true, Source, "of the source tree"},
        {{Source, Prefix}, false, false, Prefix, "in the install prefix"},
        {{Source}, false, false, std::nullopt, ""},
        {{}, false, true, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // The rows share one scratch folder, and data left by an earlier row would be found again.
        fs::remove_all(dir);
        for (const Place place : c.present)
            Assets(places[place]);
        // The installed place is reached as ../share from prefix/bin, and on POSIX such a path can
        // be followed on disk only while prefix/bin exists.
        fs::create_directories(dir / "prefix/bin");
        app::AssetsSearch search;
        if (c.named) search.override = dir / places[Named];
        search.programDir = dir / "prefix/bin";
        search.installedRelative = "../share/isleforge/assets";
        search.installedDir = dir / places[Prefix];
        // The source tree counts only for a program running from its build folder, so a different
        // buildDir takes it out of the search.
        search.buildDir = c.inBuildFolder ? search.programDir : dir / "elsewhere";
        search.sourceAssetsDir = dir / places[Source];

        std::string error;
        const std::optional<app::AssetsFolder> found = app::FindAssets(search, error);
        if (!c.found) {
            ASSERT_FALSE(found) << found->dir;
            EXPECT_NE(error.find(c.named ? "ISLEFORGE_ASSETS names" : "looked in"), std::string::npos)
                << error;
            // The installed place is given as ../share/isleforge/assets, so the message matches
            // only if it shows the path with bin/.. folded away: prefix/share/isleforge/assets.
            EXPECT_NE(error.find(c.named ? places[Named].string() : places[Installed].string()),
                      std::string::npos)
                << "says where it looked: " << error;
            continue;
        }
        ASSERT_TRUE(found) << error;
        // Compares the folders on disk rather than the spelling of their paths.
        EXPECT_TRUE(fs::equivalent(found->dir, dir / places[*c.found])) << found->dir;
        EXPECT_EQ(found->why, c.why);
    }
}

// The test programs run in the build folder, so they play the source tree's data.
TEST_F(AssetsFolderTest, TheVersionSaysWhichFolderIsUsedAndARunRefusesAFolderWithoutTheData) {
    const app_testing::Outcome version = app_testing::Isleforge({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.out.find("assets: " + content::AssetsDir().string() + " (of the source tree)"),
              std::string::npos)
        << version.out;

    const fs::path before = content::AssetsDir();
    // The scratch folder exists but holds no marker file, and the variable stays set until the
    // test ends.
    const app_testing::ScopedEnv named("ISLEFORGE_ASSETS", dir.c_str());
    const app_testing::Outcome run = app_testing::Isleforge({"--headless", "--seconds", "1"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("ISLEFORGE_ASSETS names " + dir.string()), std::string::npos) << run.err;
    // ISLEFORGE_ASSETS is still set here, yet this process must keep the folder it reported
    // before.
    EXPECT_EQ(content::AssetsDir(), before);
}

}  // namespace
