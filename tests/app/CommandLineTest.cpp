#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RunIsleforge.h"
#include "ScratchFolderTest.h"
#include "platform/SqliteKeyValueStore.h"

namespace {

namespace fs = std::filesystem;
using app_testing::Isleforge;
using app_testing::Outcome;

// The save folder is left for the game to make.
class CommandLineTest : public app_testing::ScratchFolderTest {
protected:
    CommandLineTest() : ScratchFolderTest("isleforge-cli", AtStart::Absent) {}
};

TEST_F(CommandLineTest, ExitCodesAndMessages) {
    const struct {
        std::vector<std::string> args;
        int code;
        std::string inOut;
        std::string inErr;
    } cases[] = {
        {{"--headless", "--seconds", "2"}, 0, "simulated 2.0 s in ", ""},
        {{"--headless", "--seconds", "1", "--seed", "7", "--scene", "Empty"}, 0, "(60 frames, ", ""},
        {{"--version"}, 0, "isleforge ", ""},
        {{"--help"}, 0, "--save-dir", ""},
        {{"--frobnicate"}, 2, "", "Usage:"},
        {{"--seconds", "-3"}, 2, "", "Usage:"},
        {{"--headless", "--scene", "Atlantis"}, 2, "", "unknown scene \"Atlantis\""},
        {{"--headless", "--save-dir", "/proc/version/isleforge"}, 1, "", "cannot use the save folder"},
        {{"save"}, 2, "", "Usage:"},
        {{"save", "reset"}, 2, "", "confirm with --yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(app_testing::Joined(c.args));
        const Outcome outcome = Isleforge(c.args);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_NE(outcome.out.find(c.inOut), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.err.find(c.inErr), std::string::npos) << outcome.err;
    }
}

TEST_F(CommandLineTest, SaveDumpListsKeysAndPrintsOneValueAsStored) {
    EXPECT_EQ(Isleforge({"save", "dump", "--save-dir", dir.string()}).code, 1);  // no save yet
    {
        std::string error;
        auto store =
            platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(dir), &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("login", 1);
        store->SetString("SnapShot", R"({"Data":{}})");
        ASSERT_TRUE(store->Flush());
    }
    const Outcome all = Isleforge({"save", "dump", "--save-dir", dir.string()});
    EXPECT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(all.out, "SnapShot  string  11 bytes\nlogin     int     8 bytes\n");

    const Outcome one = Isleforge({"save", "dump", "--key", "SnapShot", "--save-dir", dir.string()});
    EXPECT_EQ(one.out, "{\"Data\":{}}\n");
    EXPECT_EQ(Isleforge({"save", "dump", "--key", "nothing", "--save-dir", dir.string()}).code, 1);

    EXPECT_EQ(Isleforge({"save", "reset", "--yes", "--save-dir", dir.string()}).code, 0);
    EXPECT_FALSE(fs::exists(platform::SqliteKeyValueStore::SaveFile(dir)));
}

TEST_F(CommandLineTest, TheDefaultSaveFolderIsNamedAfterTheProgram) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const Outcome outcome = Isleforge({"save", "dump"});
    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.err, "isleforge: no save in " + (dir / "isleforge").string() + "\n");
}

TEST_F(CommandLineTest, SaveDumpPrettyShowsTheSnapshotsHandlerTextsAsRecords) {
    const std::string snapshot = R"({"Data":{"BattleDataHandler":"{\"battleID\":3}","Broken":"{oops"}})";
    {
        std::string error;
        auto store =
            platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(dir), &error);
        ASSERT_TRUE(store) << error;
        store->SetString("SnapShot", snapshot);
        store->SetString("note", "not json");
        ASSERT_TRUE(store->Flush());
    }
    const Outcome pretty =
        Isleforge({"save", "dump", "--key", "SnapShot", "--pretty", "--save-dir", dir.string()});
    EXPECT_EQ(pretty.code, 0) << pretty.err;
    // A handler text that is not JSON stays the text it is.
    EXPECT_EQ(pretty.out,
              "{\n"
              "  \"Data\": {\n"
              "    \"BattleDataHandler\": {\n"
              "      \"battleID\": 3\n"
              "    },\n"
              "    \"Broken\": \"{oops\"\n"
              "  }\n"
              "}\n");
    EXPECT_EQ(Isleforge({"save", "dump", "--key", "SnapShot", "--save-dir", dir.string()}).out,
              snapshot + "\n");

    const Outcome text = Isleforge({"save", "dump", "--key", "note", "--pretty", "--save-dir", dir.string()});
    EXPECT_EQ(text.code, 0);
    EXPECT_EQ(text.out, "not json\n");
    EXPECT_NE(text.err.find("not JSON; printed as stored"), std::string::npos);
    EXPECT_EQ(Isleforge({"save", "dump", "--pretty", "--save-dir", dir.string()}).code, 2);  // needs --key
}

TEST_F(CommandLineTest, AHeadlessRunWithASaveFolderUsesTheFileStore) {
    const Outcome outcome = Isleforge({"--headless", "--seconds", "1", "--save-dir", dir.string()});
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_TRUE(fs::exists(platform::SqliteKeyValueStore::SaveFile(dir)));
}

}  // namespace
