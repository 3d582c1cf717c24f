#include <gtest/gtest.h>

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

TEST_F(CommandLineTest, NumbersAreTakenOnlyInTheirRangeAndRefusedInOneShortLine) {
    const std::string seconds = "isleforge: --seconds must be a number above 0 and at most 1000000\n";
    const std::string seed = "isleforge: --seed must be a whole number from 0 to 18446744073709551615\n";
    const struct {
        std::string option;
        std::string value;
        std::string refusal;  // empty: the value is taken
    } cases[] = {
        {"--seconds", "0.5", ""},
        {"--seconds", "nan", seconds},
        {"--seconds", "inf", seconds},
        {"--seconds", "-inf", seconds},
        {"--seconds", "1e300", seconds},
        {"--seconds", "1000000.5", seconds},
        {"--seconds", "0", seconds},
        {"--seconds", "-3", seconds},
        {"--seconds", "1e-400", seconds},
        {"--seconds", "5s", seconds},
        {"--seconds", "", seconds},
        {"--seed", "0", ""},
        {"--seed", "18446744073709551615", ""},
        {"--seed", "-1", seed},
        {"--seed", "18446744073709551616", seed},
        {"--seed", "1.5", seed},
        {"--seed", "7x", seed},
        {"--seed", "", seed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option + " '" + c.value + "'");
        // The Empty scene keeps the runs that are taken short; the refused ones never start.
        std::vector<std::string> args = {"--headless", "--scene", "Empty", c.option, c.value};
        if (c.option != "--seconds") args.insert(args.end(), {"--seconds", "0.1"});
        const Outcome outcome = Isleforge(args);
        if (c.refusal.empty()) {
            EXPECT_EQ(outcome.code, 0) << outcome.err;
            EXPECT_NE(outcome.out.find("simulated "), std::string::npos) << outcome.out;
        } else {
            EXPECT_EQ(outcome.code, 2);
            EXPECT_EQ(outcome.err, c.refusal);
            EXPECT_EQ(outcome.out, "");
        }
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
