/*
 * Runs the game's program as a user or a script would and checks exit code, output and error text,
 * along with what happens to the save folder. Most tests start it through Isleforge() with a
 * scratch folder as the save folder, and open the save store directly to prepare a save or to play
 * the part of a running game. The two SaveFailureTest cases stay inside the test process instead,
 * because they need a memory store whose flush can be made to fail. Contents() records a folder
 * before and after a command, to show that refusing or looking changes nothing.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RunIsleforge.h"
#include "ScratchFolderTest.h"
#include "app/CommandLine.h"
#include "app/SaveWatch.h"
#include "content/Content.h"
#include "content/DataHandlers.h"
#include "content/GameScene.h"
#include "core/DataManager.h"
#include "platform/Engine.h"
#include "platform/MemoryKeyValueStore.h"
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
    // Code 2 stands for a command line that is refused, code 1 for a command that was understood
    // but could not be carried out. On Linux /proc/version is a file, so no folder can be made
    // below it. One simulated second is 60 frames, which is the count the second case looks for.
    // The assets paths are relative and depend on the folder the program runs in.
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
        {{"--headless", "--scene", "Arena", "--seconds", "120"}, 0, "arena: player side won in ", ""},
        {{"--headless", "--arena", "assets/arena.json"}, 2, "", "it needs --scene Arena"},
        {{"--headless", "--scene", "Arena", "--arena", "/nonexistent/arena.json"},
         1,
         "",
         "bad arena file: /nonexistent/arena.json"},
        {{"--headless", "--scene", "Arena", "--arena", "assets/units.json"}, 1, "", "field player: missing"},
        {{"--headless", "--scene", "Arena", "--arena", "assets"},
         1,
         "",
         "bad arena file: assets: is a folder, not a file"},
        {{"--headless", "--seconds", "2", "--raise", "openBattleMapEvent"}, 0, "simulated 2.0 s in ", ""},
        {{"--headless", "--raise", "nope"}, 2, "", "no channel \"nope\""},
        {{"sounds", "list"}, 0, "  sea_music.2: 76.80 s, pitch 1.000, ", ""},
        {{"sounds"}, 2, "", "A subcommand is required"},
        {{"sounds", "render"}, 2, "", "DIR is required"},
        {{"sounds", "render", "/proc/version/sounds"}, 1, "", "cannot make the folder /proc/version/sounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(app_testing::Joined(c.args));
        const Outcome outcome = Isleforge(c.args);
        EXPECT_EQ(outcome.code, c.code);
        // An empty expected text checks nothing, since find("") succeeds at position 0; such rows
        // rely on the exit code and the other stream.
        EXPECT_NE(outcome.out.find(c.inOut), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.err.find(c.inErr), std::string::npos) << outcome.err;
    }
}

TEST_F(CommandLineTest, NumbersAreTakenOnlyInTheirRangeAndRefusedInOneShortLine) {
    const std::string seconds = "isleforge: --seconds must be a number from 1/60 (one frame) to 1000000\n";
    const std::string seed = "isleforge: --seed must be a whole number from 0 to 18446744073709551615\n";
    // The rows sit close to the limits. One frame is 1/60 = 0.01666..., so 0.016667 is taken and
    // 0.0166 is refused. The largest seed is 2^64 - 1, and the value one above it no longer fits
    // in 64 bits. A seed of -1 must not wrap round to that largest value. "nan" needs its own row
    // because it compares false with both limits.
    const struct {
        std::string option;
        std::string value;
        std::string refusal;  // empty: the value is taken
    } cases[] = {
        {"--seconds", "0.5", ""},
        {"--seconds", "0.016667", ""},
        {"--seconds", "0.0166", seconds},
        {"--seconds", "0.001", seconds},
        {"--seconds", "1e-300", seconds},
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
        // A run needs a length, but when --seconds is the option under test it is already in the
        // list and must not be given twice.
        if (c.option != "--seconds") args.insert(args.end(), {"--seconds", "0.1"});
        const Outcome outcome = Isleforge(args);
        if (c.refusal.empty()) {
            EXPECT_EQ(outcome.code, 0) << outcome.err;
            EXPECT_NE(outcome.out.find("simulated "), std::string::npos) << outcome.out;
        } else {
            EXPECT_EQ(outcome.code, 2);
            // The whole error text is compared, so a usage text or a second line after the refusal
            // would fail here.
            EXPECT_EQ(outcome.err, c.refusal);
            EXPECT_EQ(outcome.out, "");
        }
    }
}

TEST_F(CommandLineTest, SaveDumpListsKeysAndPrintsOneValueAsStored) {
    EXPECT_EQ(Isleforge({"save", "dump", "--save-dir", dir.string()}).code, 1);  // no save yet
    {
        // The block closes the store before the program is started again. That matters for the
        // reset further down, which is refused while another process has the save open. The folder
        // does not exist yet, so Open has to make it.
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
    // Keys come in byte order, where capitals sort before small letters, so SnapShot precedes
    // login. {"Data":{}} has 11 characters, and a whole number is listed with 8 bytes.
    EXPECT_EQ(all.out, "SnapShot  string  11 bytes\nlogin     int     8 bytes\n");

    const Outcome one = Isleforge({"save", "dump", "--key", "SnapShot", "--save-dir", dir.string()});
    EXPECT_EQ(one.out, "{\"Data\":{}}\n");
    EXPECT_EQ(Isleforge({"save", "dump", "--key", "nothing", "--save-dir", dir.string()}).code, 1);

    EXPECT_EQ(Isleforge({"save", "reset", "--yes", "--save-dir", dir.string()}).code, 0);
    EXPECT_FALSE(fs::exists(platform::SqliteKeyValueStore::SaveFile(dir)));
}

TEST_F(CommandLineTest, TheDefaultSaveFolderIsNamedAfterTheProgram) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // The old value is copied because setenv may invalidate the pointer getenv returned. The
    // started program inherits the changed variable, and it is put back before the checks so that
    // other tests are not affected.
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
    // The handler records are JSON texts stored as strings inside the JSON snapshot, so their
    // quotes are escaped. --pretty has to parse twice: the snapshot first, then each handler's
    // string. "{oops" fails the second parse.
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
    // The notice goes to the error stream, so the output still holds the value and nothing else.
    EXPECT_NE(text.err.find("not JSON; printed as stored"), std::string::npos);
    EXPECT_EQ(Isleforge({"save", "dump", "--pretty", "--save-dir", dir.string()}).code, 2);  // needs --key
}

// The disk filling up mid-run must not pass for a good run: the save is said to fail once (at
// the first start and again at the scene's end, the same failure), the window warns while it
// lasts, and the exit code tells a script.
TEST(SaveFailureTest, AHeadlessRunWhoseSavesFailSaysSoOnceAndExitsNonZero) {
    for (const bool flushWorks : {true, false}) {
        SCOPED_TRACE(flushWorks ? "saves work" : "saves fail");
        // Headless services come with a store, which is replaced before the game starts. The first
        // pass, with a working flush, shows that the message and the exit code come from the
        // failing store and not from the run itself.
        platform::Services services = platform::Services::Headless(1);
        auto store = std::make_unique<platform::MemoryKeyValueStore>();
        store->setFlushResult(flushWorks);
        services.store = std::move(store);
        app::RunOptions options;
        options.headless = true;
        options.seconds = 1.0;
        options.scene = "Game";
        std::ostringstream out;
        std::ostringstream err;
        testing::internal::CaptureStderr();
        const int code = app::RunHeadlessGame(std::move(services), options, {}, out, err);
        // The message may reach the stream passed in or the process's own stderr, so both are
        // joined before counting. A message printed to each of them would count as two.
        const std::string said = err.str() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, flushWorks ? 0 : app::kSaveFailedExitCode);
        std::size_t lines = 0;
        for (auto at = said.find("could not be saved"); at != std::string::npos;
             at = said.find("could not be saved", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, flushWorks ? 0u : 1u) << said;
    }
}

TEST(SaveFailureTest, TheWindowWarnsWhileTheIslandIsNotSaved) {
    platform::Services services = platform::Services::Headless(1);
    auto owned = std::make_unique<platform::MemoryKeyValueStore>();
    // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
    // store where it is, so the reference stays good while the engine keeps the store.
    platform::MemoryKeyValueStore& store = *owned;
    services.store = std::move(owned);
    platform::Engine engine(std::move(services));
    content::ContentError error;
    ASSERT_TRUE(content::Register(engine, error)) << error.Describe();
    ASSERT_TRUE(engine.LoadScene(content::kGameScene));
    EXPECT_EQ(app::SaveWarning(engine), "");

    auto& manager = *engine.assets().Find<DataManagement::DataManager>(content::kDataManagerAsset);
    store.setFlushResult(false);
    testing::internal::CaptureStderr();
    manager.Save();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(app::SaveWarning(engine).find("could not be saved"), std::string::npos);
    // One successful save is enough to clear the warning; it reports the present state, not that a
    // save once failed.
    store.setFlushResult(true);
    testing::internal::CaptureStderr();
    manager.Save();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(app::SaveWarning(engine), "");
}

// Every name in the folder with the bytes of each file, to see that nothing was changed.
std::vector<std::pair<std::string, std::string>> Contents(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        contents.emplace_back(
            entry.path().filename().string(),
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // A directory is listed in no fixed order, so the entries are sorted to make two listings
    // comparable. The folder must exist, since directory_iterator throws on a missing one.
    std::sort(contents.begin(), contents.end());
    return contents;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

void WriteOtherProgramsDatabase(const fs::path& file) {
    sqlite3* db = nullptr;
    // The folder must already exist, because SQLite creates the file but not its parent. A failed
    // ASSERT leaves this helper alone, not the test that called it. The table name notes appears
    // again in the refusal text expected further down.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE notes(id, text); INSERT INTO notes VALUES(1, 'keep');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(CommandLineTest, WhileAGameHasTheSaveASecondGameAndAResetAreRefused) {
    std::string error;
    // The test process itself plays the running game, which is why the refusal has to name its own
    // process id. The flush puts the value into the file before the folder is recorded and the
    // dump reads it.
    auto game = platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(dir), &error);
    ASSERT_TRUE(game) << error;
    game->SetString("SnapShot", R"({"Data":{}})");
    ASSERT_TRUE(game->Flush());
    const auto before = Contents(dir);

    const std::string holder = "in use by process " + std::to_string(::getpid());
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--headless", "--seconds", "1", "--save-dir", dir.string()},
             {"save", "reset", "--yes", "--save-dir", dir.string()},
         }) {
        SCOPED_TRACE(app_testing::Joined(args));
        const Outcome outcome = Isleforge(args);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_NE(outcome.err.find(holder), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out.find("deleted"), std::string::npos) << outcome.out;
        EXPECT_EQ(Contents(dir), before);
    }
    // Looking is fine beside a running game.
    const Outcome dump = Isleforge({"save", "dump", "--save-dir", dir.string()});
    EXPECT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(dump.out, "SnapShot  string  11 bytes\n");

    // Dropping the store gives the save free. The same headless command that was refused above
    // must now succeed, which shows that the open store was the reason.
    game.reset();
    EXPECT_EQ(Isleforge({"--headless", "--seconds", "1", "--save-dir", dir.string()}).code, 0);
}

TEST_F(CommandLineTest, SaveDumpOpensReadOnlyAndRefusesWhatIsNoSaveOfOurs) {
    // SQLite takes a file of zero bytes as an empty database, so the last case is a valid save
    // without keys and exits with 0. A file of 4096 x characters has no SQLite header, and the
    // other program's file is a sound database with the wrong tables.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        int code;
        std::string inOut;
        std::string inErr;
    } cases[] = {
        {"not a database", [](const fs::path& file) { WriteBytes(file, std::string(4096, 'x')); }, 1, "",
         "is damaged"},
        {"another program's database", WriteOtherProgramsDatabase, 1, "", "is not a save of isleforge"},
        {"an empty file", [](const fs::path& file) { WriteBytes(file, ""); }, 0, "(the save is empty)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(platform::SqliteKeyValueStore::SaveFile(dir));
        const auto before = Contents(dir);
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"save", "dump", "--save-dir", dir.string()},
                 {"save", "dump", "--key", "SnapShot", "--pretty", "--save-dir", dir.string()},
             }) {
            SCOPED_TRACE(app_testing::Joined(args));
            const Outcome outcome = Isleforge(args);
            // An empty save has no key to show.
            const bool keyed = args.size() > 4;
            EXPECT_EQ(outcome.code, keyed ? 1 : c.code) << outcome.err;
            if (!keyed) {
                EXPECT_NE(outcome.out.find(c.inOut), std::string::npos) << outcome.out;
            }
            EXPECT_NE(outcome.err.find(c.inErr), std::string::npos) << outcome.err;
            EXPECT_EQ(Contents(dir), before) << "looking changed the folder";
        }
    }
}

TEST_F(CommandLineTest, TheGameRefusesAnotherProgramsDatabaseAndLeavesItAlone) {
    fs::create_directories(dir);
    WriteOtherProgramsDatabase(platform::SqliteKeyValueStore::SaveFile(dir));
    // The folder is recorded after the foreign database is written, so the comparison at the end
    // covers its bytes and also new files beside it.
    const auto before = Contents(dir);
    const Outcome outcome = Isleforge({"--headless", "--seconds", "1", "--save-dir", dir.string()});
    EXPECT_EQ(outcome.code, 1);
    EXPECT_NE(outcome.err.find("is not a save of isleforge (it holds the tables notes and no kv table)"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(Contents(dir), before) << "not even a lock file is left";
}

TEST_F(CommandLineTest, ResettingAMissingSaveDoesNotSayDeleted) {
    // The pass without a folder comes first, because the second pass creates it. Reset must leave
    // things as they were: it neither makes the missing folder nor removes the empty one.
    for (const bool folderExists : {false, true}) {
        SCOPED_TRACE(folderExists ? "empty folder" : "no folder");
        if (folderExists) fs::create_directories(dir);
        const Outcome outcome = Isleforge({"save", "reset", "--yes", "--save-dir", dir.string()});
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "no save in " + dir.string() + "; nothing was deleted\n");
        EXPECT_EQ(fs::exists(dir), folderExists);
        if (folderExists) {
            EXPECT_TRUE(fs::is_empty(dir)) << "not even its own lock file is left";
        }
    }
}

// Printing a tree recurses once per level; a text nested this deep once overflowed the stack.
TEST_F(CommandLineTest, SaveDumpPrettyPrintsATextNestedTooDeepAsStored) {
    // The first text is too deep as a whole and is printed unchanged with a notice. The second is
    // put inside a snapshot that is itself shallow, so 1000 levels must stop the unfolding of that
    // one string and not the indenting around it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string inner = std::string(1000, '[') + std::string(1000, ']');
    {
        std::string error;
        auto store =
            platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(dir), &error);
        ASSERT_TRUE(store) << error;
        store->SetString("deep", deep);
        // Brackets need no escaping inside a JSON string, so the text can be pasted in between the
        // quotes as it is.
        store->SetString("SnapShot", R"({"Data":{"Deep":")" + inner + R"("}})");
        ASSERT_TRUE(store->Flush());
    }
    const Outcome outer =
        Isleforge({"save", "dump", "--key", "deep", "--pretty", "--save-dir", dir.string()});
    EXPECT_EQ(outer.code, 0);
    EXPECT_EQ(outer.out, deep + "\n");
    EXPECT_EQ(outer.err, "isleforge: \"deep\" is nested too deep to indent; printed as stored\n");

    // A handler text too deep stays the string it is; the rest is indented.
    const Outcome handler =
        Isleforge({"save", "dump", "--key", "SnapShot", "--pretty", "--save-dir", dir.string()});
    EXPECT_EQ(handler.code, 0);
    EXPECT_EQ(handler.out, "{\n  \"Data\": {\n    \"Deep\": \"" + inner + "\"\n  }\n}\n");
}

TEST_F(CommandLineTest, AHeadlessRunWithASaveFolderUsesTheFileStore) {
    // The fixture leaves the folder absent, so the file found afterwards was made by this run.
    const Outcome outcome = Isleforge({"--headless", "--seconds", "1", "--save-dir", dir.string()});
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_TRUE(fs::exists(platform::SqliteKeyValueStore::SaveFile(dir)));
}

// The arena and the empty scene read and write no save: they leave the folder alone even when it
// is named, and run beside a game that holds it.
TEST_F(CommandLineTest, ScenesWithoutASaveNeitherOpenNorLockTheSaveFolder) {
    for (const char* scene : {"Arena", "Empty"}) {
        SCOPED_TRACE(scene);
        const Outcome outcome =
            Isleforge({"--headless", "--seconds", "1", "--scene", scene, "--save-dir", dir.string()});
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_FALSE(fs::exists(dir));
    }
    std::string error;
    // This comes after the loop because opening the store creates the folder the loop expects to
    // be missing. The store now holds the save, a state in which the default scene is refused with
    // code 1, while the arena must still finish with 0.
    auto game = platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(dir), &error);
    ASSERT_TRUE(game) << error;
    const Outcome beside =
        Isleforge({"--headless", "--seconds", "1", "--scene", "Arena", "--save-dir", dir.string()});
    EXPECT_EQ(beside.code, 0) << beside.err;
}

}  // namespace
