/*
 * Drives the asset watch through its states with times passed in by hand, instead of waiting out
 * the poll interval. The fixture tests edit files in a private copy of the assets, start a check
 * with Poll or CheckNow, then read the state and message. The last test compares two hand-made
 * listings and writes no files.
 */
#include "app/AssetWatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/ScratchFolderTest.h"
#include "content/AssetFiles.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped designer files the test may break.
class AssetWatchTest : public app_testing::ScratchFolderTest {
protected:
    AssetWatchTest() : ScratchFolderTest("isleforge-asset-watch", AtStart::Absent) {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::copy(content::AssetsDir(), dir, fs::copy_options::recursive);
    }

    void Write(const char* file, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the file's time is moved below.
        std::ofstream(dir / file, std::ios::trunc) << text;
        // Same size and a clock too coarse must not hide the edit.
        fs::last_write_time(dir / file, fs::last_write_time(dir / file) + std::chrono::seconds(2));
    }
};

TEST_F(AssetWatchTest, AnEditIsCheckedAndABadOneSaysTheFileFieldAndReason) {
    app::AssetWatch watch(dir, ISLEFORGE_PROGRAM);
    watch.Poll(0.0);
    EXPECT_EQ(watch.state(), app::AssetWatch::State::Unchanged);
    EXPECT_TRUE(watch.message().empty());

    // The good text written later differs from this one in playerSpeed alone, so the verdict hangs
    // on that value.
    Write("settings.json", R"({"playerSpeed": -5, "rotateLerpFactor": 10, "MatchTime": 180})");
    // Not looked at again before the poll interval is up.
    watch.Poll(0.1);
    EXPECT_EQ(watch.state(), app::AssetWatch::State::Unchanged);
    watch.Poll(1.0);
    // Poll starts the check without giving its verdict; that is there to read after WaitForCheck.
    EXPECT_EQ(watch.state(), app::AssetWatch::State::Checking);
    watch.WaitForCheck();
    ASSERT_EQ(watch.state(), app::AssetWatch::State::Bad) << watch.message();
    EXPECT_NE(watch.message().find("settings.json"), std::string::npos) << watch.message();
    EXPECT_NE(watch.message().find("playerSpeed"), std::string::npos) << watch.message();
    EXPECT_NE(watch.message().find("old data"), std::string::npos) << watch.message();

    Write("settings.json", R"({"playerSpeed": 3.0, "rotateLerpFactor": 10, "MatchTime": 180})");
    watch.Poll(2.0);
    watch.WaitForCheck();
    ASSERT_EQ(watch.state(), app::AssetWatch::State::Good) << watch.message();
    EXPECT_NE(watch.message().find("F5"), std::string::npos) << watch.message();

    watch.Reloaded(3.0);
    EXPECT_EQ(watch.state(), app::AssetWatch::State::Unchanged);
    EXPECT_NE(watch.message().find("Reloaded the game with settings.json"), std::string::npos)
        << watch.message();
    // The notice runs from the time given to Reloaded, and must already be gone when exactly its
    // full length has passed.
    watch.Poll(3.0 + app::AssetWatch::kReloadedNoticeSeconds);
    EXPECT_TRUE(watch.message().empty());
}

// A file saved again while its check runs is checked again; F5 pressed right after a save does
// not wait for the next look at the files.
TEST_F(AssetWatchTest, AnEditDuringACheckIsCheckedAgainAndAReloadChecksAtOnce) {
    app::AssetWatch watch(dir, ISLEFORGE_PROGRAM);
    // This edit comes before the first Poll, so the watch has to compare against the files as they
    // were when it was constructed.
    Write("settings.json", R"({"playerSpeed": -5, "rotateLerpFactor": 10, "MatchTime": 180})");
    watch.Poll(1.0);
    ASSERT_EQ(watch.state(), app::AssetWatch::State::Checking);
    Write("settings.json", R"({"playerSpeed": 3.0, "rotateLerpFactor": 10, "MatchTime": 180})");
    watch.Poll(2.0);
    watch.WaitForCheck();
    // Bad would be the verdict on the first text, with -5; Good shows that the second text, with
    // 3.0, was the one judged last.
    EXPECT_EQ(watch.state(), app::AssetWatch::State::Good) << watch.message();

    Write("stores.json", "{");
    // No WaitForCheck follows, so CheckNow has to finish the check before it returns.
    watch.CheckNow();
    EXPECT_EQ(watch.state(), app::AssetWatch::State::Bad) << watch.message();
    EXPECT_NE(watch.message().find("stores.json"), std::string::npos) << watch.message();
}

TEST(AssetWatchListingTest, NamesNewGoneAndChangedFilesOnly) {
    const auto t = fs::file_time_type::clock::now();
    const app::AssetWatch::Listing before = {
        {"a.json", {t, 10}}, {"b.json", {t, 10}}, {"web/c.html", {t, 5}}};
    // Every time is the same t, so b.json differs by size alone, 10 to 11. d.json is new,
    // web/c.html is gone and a.json is unchanged. The names come back in path order, not grouped
    // by kind of change.
    const app::AssetWatch::Listing after = {{"a.json", {t, 10}}, {"b.json", {t, 11}}, {"d.json", {t, 1}}};
    EXPECT_EQ(app::AssetWatch::Changed(before, after),
              (std::vector<std::string>{"b.json", "d.json", "web/c.html"}));
    EXPECT_TRUE(app::AssetWatch::Changed(before, before).empty());
}

}  // namespace
