#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/SqliteKeyValueStore.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome Isleforge(std::vector<std::string> args) {
    args.insert(args.begin(), "isleforge");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out;
    std::ostringstream err;
    const int code = app::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

class CommandLineTest : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("isleforge-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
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
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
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
