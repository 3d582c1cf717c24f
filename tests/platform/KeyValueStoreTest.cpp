/*
 * Checks that the in-memory and the SQLite key-value store behave alike, and how the SQLite store
 * treats its file. A typed fixture runs the same cases on both backends; Restart flushes and, for
 * SQLite, closes and reopens the file. Further tests put a file into some state, such as damaged,
 * locked or foreign, open it, and compare the error text, stderr and the folder's names and bytes.
 * A writable store holds a lock until it is destroyed, so it must go before another writable open
 * can succeed. Tests needing a second process fork a child and read its report from a pipe.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "platform/AppName.h"
#include "platform/KeyValueStore.h"
#include "platform/MemoryKeyValueStore.h"
#include "platform/SqliteKeyValueStore.h"

namespace platform {

// Static: gtest finds them by argument-dependent lookup, and they cannot clash with other tests.
static void PrintTo(const StoredValue& value, std::ostream* out) {
    if (value.kind == StoredKind::Int) {
        *out << "Int(" << value.intValue << ")";
    } else {
        *out << "String(\"" << value.stringValue << "\")";
    }
}

static void PrintTo(const StoredEntry& entry, std::ostream* out) {
    *out << "{\"" << entry.key << "\", " << (entry.kind == StoredKind::Int ? "Int" : "String") << ", "
         << entry.size << "}";
}

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder() {
        // Counts up within the process, so two folders made by one test differ; the process id
        // does the same for test programs running side by side.
        static int counter = 0;
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test ? test->name() : "test");
        // A parameterised test's name may contain a slash, which would otherwise add a folder
        // level.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = fs::temp_directory_path() /
                ("isleforge-kv-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" + name);
        // An earlier run with the same process id may have left a folder of this name behind.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code form keeps the destructor from throwing when something cannot be removed.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would have a destructor of its own and remove the folder while the first is still in
    // use.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// a failure.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// EXPECT records a failure but carries on, so null can come back; callers check the result with
// ASSERT_NE before they use it.
std::unique_ptr<SqliteKeyValueStore> OpenSqlite(const fs::path& file) {
    std::string error;
    auto store = SqliteKeyValueStore::Open(file, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

// Both stores must behave alike; a restart is where they differ. For the file store it is a
// flush, a close and a fresh open, so every case also checks what reaches the file.
struct MemoryBackend {
    // Nothing is shared between memory stores, so the name has no use here.
    std::unique_ptr<KeyValueStore> Open(const std::string&) {
        return std::make_unique<MemoryKeyValueStore>();
    }
    // A memory store's contents cannot outlive the object, so the same one is handed back after
    // the flush.
    std::unique_ptr<KeyValueStore> Restart(std::unique_ptr<KeyValueStore> store, const std::string&) {
        EXPECT_TRUE(store->Flush());
        return store;
    }
};

struct SqliteBackend {
    // One folder per backend object, and within it a folder per store name, so the cases of a test
    // do not see each other's saves.
    TempFolder folder;
    std::unique_ptr<KeyValueStore> Open(const std::string& name) {
        return OpenSqlite(SqliteKeyValueStore::SaveFile(folder.path() / name));
    }
    std::unique_ptr<KeyValueStore> Restart(std::unique_ptr<KeyValueStore> store, const std::string& name) {
        EXPECT_TRUE(store->Flush());
        // Closed before the next Open, which would be refused while this store still holds the
        // lock.
        store.reset();
        return Open(name);
    }
};

struct BackendNames {
    // gtest calls this for the suffix of each typed suite, so results read Memory or Sqlite rather
    // than 0 or 1.
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryBackend> ? "Memory" : "Sqlite";
    }
};

template <class Backend>
class KeyValueStoreTest : public testing::Test {
protected:
    Backend backend_;
};

using Backends = testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(KeyValueStoreTest, Backends, BackendNames);

using Write = std::function<void(KeyValueStore&)>;

// The writes of one phase go to one open store; what an earlier phase wrote has been through a
// restart. Expected is the full contents, so a leftover key fails the case as well.
struct StoreCase {
    const char* name;
    // The store restarts between two phases.
    std::vector<Write> phases;
    // Every key the store must hold afterwards, in key order.
    std::vector<std::pair<std::string, StoredValue>> expected;
};

const std::string kAwkwardText = [] {
    // The array's size includes the closing nul, hence the minus one. Passing the length keeps the
    // nul in the middle, where a string built from the bare pointer would end.
    const char text[] = "quote \" apostrophe ' nul \0 end ключ ✓";
    return std::string(text, sizeof text - 1);
}();

const std::vector<StoreCase>& StoreCases() {
    // Expected keys stand in byte order, so upper case comes first: SnapShot before login.
    static const std::vector<StoreCase> cases = {
        {"ints and texts",
         {[](KeyValueStore& s) {
             s.SetInt("login", 0);
             s.SetString("SnapShot", R"({"Data":{"a":"{\"battleID\":3}"}})");
             s.SetInt("match_count", 7);
         }},
         {{"SnapShot", StoredValue::String(R"({"Data":{"a":"{\"battleID\":3}"}})")},
          {"login", StoredValue::Int(0)},
          {"match_count", StoredValue::Int(7)}}},
        {"the last write wins, kind included",
         {[](KeyValueStore& s) {
             s.SetInt("a", 1);
             s.SetString("a", "text now");
             s.SetString("b", "text first");
             s.SetInt("b", 3);
         }},
         {{"a", StoredValue::String("text now")}, {"b", StoredValue::Int(3)}}},
        {"a later save overwrites an earlier one",
         {[](KeyValueStore& s) {
              s.SetInt("a", 1);
              s.SetString("b", "old");
          },
          [](KeyValueStore& s) {
              s.SetString("a", "new");
              s.SetString("b", "newer");
          }},
         {{"a", StoredValue::String("new")}, {"b", StoredValue::String("newer")}}},
        {"delete, also of a missing key",
         {[](KeyValueStore& s) {
             s.SetInt("a", 1);
             s.SetString("b", "stays");
             s.DeleteKey("a");
             s.DeleteKey("never written");
         }},
         {{"b", StoredValue::String("stays")}}},
        {"delete of a saved key",
         {[](KeyValueStore& s) {
              s.SetInt("a", 1);
              s.SetInt("b", 2);
          },
          [](KeyValueStore& s) { s.DeleteKey("a"); }},
         {{"b", StoredValue::Int(2)}}},
        {"written again after a delete",
         {[](KeyValueStore& s) { s.SetInt("a", 1); },
          [](KeyValueStore& s) {
              s.DeleteKey("a");
              s.SetString("a", "back");
          }},
         {{"a", StoredValue::String("back")}}},
        {"delete all clears saved and unsaved keys",
         {[](KeyValueStore& s) {
              s.SetInt("saved", 1);
              s.SetString("also saved", "x");
          },
          [](KeyValueStore& s) {
              s.SetInt("unsaved", 2);
              // Clears what the first phase saved and the unsaved write just above; the write
              // after it must survive.
              s.DeleteAll();
              s.SetString("after", "y");
          }},
         {{"after", StoredValue::String("y")}}},
        {"keys and texts that need care",
         {[](KeyValueStore& s) {
             // The empty string is a key like the others.
             s.SetInt("", 5);
             // Quotes, a semicolon and ?1 would upset a statement that had the text pasted into
             // it; here they must come back as plain data.
             s.SetString("it's\"; DROP TABLE kv; --", "?1 ?2");
             s.SetString("empty", "");
             s.SetString(kAwkwardText, kAwkwardText);
         }},
         {{"", StoredValue::Int(5)},
          {"empty", StoredValue::String("")},
          {"it's\"; DROP TABLE kv; --", StoredValue::String("?1 ?2")},
          {kAwkwardText, StoredValue::String(kAwkwardText)}}},
        {"int limits",
         {[](KeyValueStore& s) {
             s.SetInt("max", INT_MAX);
             s.SetInt("min", INT_MIN);
         }},
         {{"max", StoredValue::Int(INT_MAX)}, {"min", StoredValue::Int(INT_MIN)}}},
    };
    return cases;
}

// Asks for each expected key singly, then compares the whole listing, which also catches extra
// keys and a wrong order.
void ExpectHolds(const KeyValueStore& store, const StoreCase& storeCase, const char* when) {
    SCOPED_TRACE(std::string(storeCase.name) + ", " + when);
    std::vector<StoredEntry> entries;
    for (const auto& [key, value] : storeCase.expected) {
        EXPECT_TRUE(store.HasKey(key)) << key;
        EXPECT_EQ(store.Get(key), value) << key;
        // An int counts as 8 bytes, a text as its length in bytes, nul included.
        entries.push_back({key, value.kind, value.kind == StoredKind::Int ? 8 : value.stringValue.size()});
    }
    EXPECT_EQ(store.Entries(), entries);
}

TYPED_TEST(KeyValueStoreTest, BehaviourTable) {
    int index = 0;
    for (const StoreCase& storeCase : StoreCases()) {
        // A name per case gives each one a store of its own.
        const std::string name = "case" + std::to_string(index++);
        std::unique_ptr<KeyValueStore> store = this->backend_.Open(name);
        ASSERT_NE(store, nullptr);
        for (std::size_t phase = 0; phase < storeCase.phases.size(); ++phase) {
            // No restart before the first phase, since the store has just been opened.
            if (phase > 0) store = this->backend_.Restart(std::move(store), name);
            ASSERT_NE(store, nullptr);
            storeCase.phases[phase](*store);
        }
        // The last phase has not been flushed yet, so this checks what the open store answers; the
        // second call checks what was saved.
        ExpectHolds(*store, storeCase, "before the restart");
        store = this->backend_.Restart(std::move(store), name);
        ASSERT_NE(store, nullptr);
        ExpectHolds(*store, storeCase, "after the restart");
    }
}

TYPED_TEST(KeyValueStoreTest, ReadingAbsentKeysOrTheOtherKindGivesTheDefault) {
    std::unique_ptr<KeyValueStore> store = this->backend_.Open("defaults");
    ASSERT_NE(store, nullptr);
    store->SetInt("number", 42);
    store->SetString("text", "hello");
    // A text of digits stays a text: nothing may convert it on the way to the file and back.
    store->SetString("digits", "17");

    // The first round reads writes that are still pending; the restart at its end lets the second
    // round read what was saved. The restart after the second round just has to succeed.
    for (const char* when : {"before the restart", "after the restart"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(store->GetInt("number", -1), 42);
        // A value of the other kind counts as absent for the typed getters, though HasKey still
        // reports the key.
        EXPECT_EQ(store->GetString("number", "fallback"), "fallback");
        EXPECT_EQ(store->GetString("text", "fallback"), "hello");
        EXPECT_EQ(store->GetInt("text", -1), -1);
        EXPECT_EQ(store->GetInt("digits", -1), -1);
        EXPECT_EQ(store->Get("digits"), StoredValue::String("17"));
        EXPECT_EQ(store->GetInt("absent"), 0);
        EXPECT_EQ(store->GetInt("absent", 9), 9);
        EXPECT_EQ(store->GetString("absent"), "");
        EXPECT_EQ(store->GetString("absent", "fallback"), "fallback");
        EXPECT_EQ(store->Get("absent"), std::nullopt);
        EXPECT_FALSE(store->HasKey("absent"));
        EXPECT_TRUE(store->HasKey("number"));
        EXPECT_TRUE(store->HasKey("text"));
        store = this->backend_.Restart(std::move(store), "defaults");
        ASSERT_NE(store, nullptr);
    }
}

TEST(MemoryKeyValueStoreTest, CountsFlushesAndFailsThemOnRequest) {
    MemoryKeyValueStore store;
    EXPECT_EQ(store.flushCount(), 0);
    EXPECT_TRUE(store.Flush());
    store.setFlushResult(false);
    EXPECT_FALSE(store.Flush());
    // The failed flush counts too, so two calls give 2.
    EXPECT_EQ(store.flushCount(), 2);
}

class SqliteKeyValueStoreTest : public testing::Test {
protected:
    TempFolder folder_;
    // Declared after folder_ because it is built from it; members are initialised in order of
    // declaration.
    fs::path file_ = SqliteKeyValueStore::SaveFile(folder_.path());
};

TEST_F(SqliteKeyValueStoreTest, ClosingWithoutAFlushDropsTheUnflushedWrites) {
    {
        // The scope ends without a second Flush, and its end also frees the file for the next
        // open.
        auto store = OpenSqlite(file_);
        ASSERT_NE(store, nullptr);
        store->SetInt("saved", 1);
        ASSERT_TRUE(store->Flush());
        EXPECT_FALSE(store->hasPendingWrites());
        store->SetInt("unsaved", 2);
        store->DeleteKey("saved");
        EXPECT_TRUE(store->hasPendingWrites());
    }
    auto store = OpenSqlite(file_);
    ASSERT_NE(store, nullptr);
    // Neither the new key nor the deletion came through: saved is back and unsaved is missing.
    EXPECT_EQ(store->Entries(), (std::vector<StoredEntry>{{"saved", StoredKind::Int, 8}}));
}

TEST_F(SqliteKeyValueStoreTest, AFlushedValueSurvivesAKilledProcessAndAnUnflushedOneIsAbsent) {
    // Carries one byte from the child, which tells the parent that the flush is done and the later
    // writes are pending.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // Never outlive the test, whatever happens to the parent.
        ::alarm(30);
        // F means that opening or flushing failed; R is set once there is flushed and unflushed
        // work side by side.
        char status = 'F';
        if (auto store = SqliteKeyValueStore::Open(file_, nullptr)) {
            store->SetInt("login", 0);
            store->SetString("SnapShot", "first save");
            store->SetString("keep", "x");
            if (store->Flush()) {
                store->SetString("SnapShot", "second save, never flushed");
                store->SetInt("extra", 5);
                store->DeleteKey("keep");
                status = 'R';
            }
            (void)!::write(ready[1], &status, 1);
            // Sleeps with the store still open, so no destructor runs before the kill.
            for (;;)
                ::pause();
        }
        (void)!::write(ready[1], &status, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char status = 0;
    // Waits for the child's byte. The parent has closed its own write end, so a child that dies
    // early gives 0 bytes here instead of a wait without end.
    const ssize_t got = ::read(ready[0], &status, 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int waitStatus = 0;
    // Waits until the child is gone, since its lock on the file ends with it.
    ASSERT_EQ(::waitpid(child, &waitStatus, 0), child);
    ASSERT_EQ(got, 1);
    ASSERT_EQ(status, 'R') << "the child could not open or flush the store";
    ASSERT_TRUE(WIFSIGNALED(waitStatus));
    EXPECT_EQ(WTERMSIG(waitStatus), SIGKILL);

    testing::internal::CaptureStderr();
    auto store = OpenSqlite(file_);
    // A killed process is no damage, so nothing may be reported or moved aside.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(store, nullptr);
    // The sizes show the flushed state: "first save" is 10 bytes, keep is still there, and extra
    // is not.
    EXPECT_EQ(store->Entries(), (std::vector<StoredEntry>{{"SnapShot", StoredKind::String, 10},
                                                          {"keep", StoredKind::String, 1},
                                                          {"login", StoredKind::Int, 8}}));
    EXPECT_EQ(store->GetString("SnapShot"), "first save");
}

// A real save with enough rows to span many pages, closed cleanly.
void WriteRealSave(const fs::path& file) {
    auto store = OpenSqlite(file);
    ASSERT_NE(store, nullptr);
    // 300 texts of 200 bytes are 60,000 bytes, so cutting the file in half takes whole pages away.
    for (int i = 0; i < 300; ++i)
        store->SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    ASSERT_TRUE(store->Flush());
}

void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // Creates the file if it is missing. The handle is closed even when the statement fails.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Every name in the folder, so a test sees a file made, moved or left behind.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator's order is unspecified, so the names are sorted to make two listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

struct DamageCase {
    const char* name;
    // Puts the damaged file, and its companions if the case has them, where the store will look
    // for the save.
    std::function<void(const fs::path& file)> damage;
    // Empty when SQLite's wording is not worth pinning down.
    std::string reason;
    // Suffixes of the files beside the save that must be moved along with it.
    std::vector<std::string> companions;
};

TEST_F(SqliteKeyValueStoreTest, ADamagedFileIsMovedAsideAndANewSaveStarted) {
    // A fixed formula, so each run gets the same bytes: byte 0 is 13 and byte 1 is (7919 + 13) %
    // 251 = 151.
    const std::string garbage = [] {
        std::string bytes(4096, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
        return bytes;
    }();
    const std::vector<DamageCase> cases = {
        {"garbage bytes",
         [&](const fs::path& file) { WriteFile(file, garbage); },
         "file is not a database",
         {}},
        {"garbage with companion files",
         [&](const fs::path& file) {
             WriteFile(file, garbage);
             WriteFile(fs::path(file.string() + "-wal"), garbage);
             WriteFile(fs::path(file.string() + "-shm"), "shm");
         },
         "file is not a database",
         {"-wal", "-shm"}},
        {"a truncated save",
         [](const fs::path& file) {
             // The start of the file survives, and with it the header, so unlike the garbage it
             // still begins as a database does but lacks pages.
             WriteRealSave(file);
             fs::resize_file(file, fs::file_size(file) / 2);
         },
         "",
         {}},
    };

    int index = 0;
    for (const DamageCase& damageCase : cases) {
        SCOPED_TRACE(damageCase.name);
        const fs::path folder = folder_.path() / ("case" + std::to_string(index++));
        fs::create_directories(folder);
        const fs::path file = SqliteKeyValueStore::SaveFile(folder);
        damageCase.damage(file);
        // Read before Open, which moves the file away.
        const std::string damagedBytes = ReadFile(file);

        testing::internal::CaptureStderr();
        std::string error;
        const std::string oldName = AppName();
        // The report on stderr begins with the app's name. The old name is put back at once,
        // because it is state shared with other tests.
        SetAppName("somegame");
        auto store = SqliteKeyValueStore::Open(file, &error);
        SetAppName(oldName);
        const std::string report = testing::internal::GetCapturedStderr();
        ASSERT_NE(store, nullptr) << error;
        EXPECT_TRUE(store->Entries().empty());

        // Group 1 is the save's path, group 2 the reason, group 3 the path the file was moved to.
        static const std::regex kReport(
            "somegame: save file (.*) is damaged \\((.+)\\); moved it aside to (.*) and started a new "
            "save\n");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(report, match, kReport)) << report;
        EXPECT_EQ(match[1].str(), file.string());
        if (!damageCase.reason.empty()) {
            EXPECT_EQ(match[2].str(), damageCase.reason);
        }
        const std::string aside = match[3].str();
        // Eight digits, T, six digits and Z: a time stamp such as 20261223T034512Z.
        static const std::regex kAsideName(".*/save\\.db\\.damaged-[0-9]{8}T[0-9]{6}Z");
        EXPECT_TRUE(std::regex_match(aside, kAsideName)) << aside;
        EXPECT_EQ(fs::path(aside).parent_path(), folder);
        // What follows the save's own path, for example .damaged-20261223T034512Z. The companions
        // must carry the same suffix, as in save.db-wal.damaged-20261223T034512Z, so the set stays
        // together.
        const std::string suffix = aside.substr(file.string().size());
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of raw bytes.
        EXPECT_TRUE(ReadFile(aside) == damagedBytes) << "the damaged file must be kept as it was";
        for (const std::string& companion : damageCase.companions) {
            EXPECT_TRUE(fs::exists(file.string() + companion + suffix)) << companion;
        }

        // The new save works and is healthy the next time round.
        store->SetInt("login", 0);
        ASSERT_TRUE(store->Flush());
        // Releases the lock, so the reopening below can succeed.
        store.reset();
        testing::internal::CaptureStderr();
        store = OpenSqlite(file);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("login", -1), 0);
    }
}

TEST_F(SqliteKeyValueStoreTest, AnUnusableFolderIsAnError) {
    // A regular file where a folder is needed: it can neither hold a save nor have a folder made
    // under it.
    const fs::path regularFile = folder_.path() / "not-a-folder";
    WriteFile(regularFile, "keep me");
    const struct {
        const char* name;
        fs::path file;
    } cases[] = {
        {"the folder is a file", regularFile / "save.db"},
        {"the folder is under a file", regularFile / "saves" / "save.db"},
    };
    for (const auto& unusable : cases) {
        SCOPED_TRACE(unusable.name);
        testing::internal::CaptureStderr();
        std::string error;
        EXPECT_EQ(SqliteKeyValueStore::Open(unusable.file, &error), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The message must name the folder, since that is where the trouble lies.
        EXPECT_NE(error.find(unusable.file.parent_path().string()), std::string::npos) << error;
        EXPECT_EQ(ReadFile(regularFile), "keep me");
    }
}

TEST_F(SqliteKeyValueStoreTest, AMissingFolderIsCreated) {
    // Two levels are missing, not just the last.
    const fs::path file = SqliteKeyValueStore::SaveFile(folder_.path() / "a" / "b");
    auto store = OpenSqlite(file);
    ASSERT_NE(store, nullptr);
    store->SetInt("login", 0);
    EXPECT_TRUE(store->Flush());
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(SqliteKeyValueStoreTest, ResetDeletesTheSaveAndItsCompanionsButNotDamagedCopies) {
    WriteRealSave(file_);
    const fs::path wal = file_.string() + "-wal";
    const fs::path shm = file_.string() + "-shm";
    const fs::path damaged = file_.string() + ".damaged-20261223T034512Z";
    WriteFile(wal, "wal");
    WriteFile(shm, "shm");
    WriteFile(damaged, "old");

    std::string error;
    bool deleted = false;
    EXPECT_TRUE(SqliteKeyValueStore::Reset(folder_.path(), &error, &deleted)) << error;
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_FALSE(fs::exists(wal));
    EXPECT_FALSE(fs::exists(shm));
    EXPECT_TRUE(fs::exists(damaged));
    // deleted is still true from the first call, so this also checks that it is set back to false.
    EXPECT_TRUE(SqliteKeyValueStore::Reset(folder_.path(), &error, &deleted))
        << "nothing left to delete is no error";
    EXPECT_FALSE(deleted) << "a missing save was not deleted";
    const fs::path noFolder = folder_.path() / "never-made";
    EXPECT_TRUE(SqliteKeyValueStore::Reset(noFolder, &error, &deleted));
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(fs::exists(noFolder)) << "no folder is made just to find it empty";

    auto store = OpenSqlite(file_);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Entries().empty());
}

TEST_F(SqliteKeyValueStoreTest, WhileAStoreIsOpenASecondOneOrAResetIsRefusedAndNamesTheHolder) {
    auto game = OpenSqlite(file_);
    ASSERT_NE(game, nullptr);
    game->SetString("SnapShot", "twelve stations");
    ASSERT_TRUE(game->Flush());
    // Taken while the store is open, so the list includes the files it keeps beside the save.
    const std::vector<std::string> before = Names(folder_.path());
    const std::string bytes = ReadFile(file_);

    // flock holds per open file, so a second open in this process stands for a second game.
    const std::string holder = "process " + std::to_string(::getpid());
    std::string error;
    EXPECT_EQ(SqliteKeyValueStore::Open(file_, &error), nullptr);
    EXPECT_NE(error.find("in use by " + holder), std::string::npos) << error;
    error.clear();
    // Starts as true, so the refusal has to write false to pass.
    bool deleted = true;
    EXPECT_FALSE(SqliteKeyValueStore::Reset(folder_.path(), &error, &deleted));
    EXPECT_NE(error.find("in use by " + holder), std::string::npos) << error;
    EXPECT_FALSE(deleted);
    EXPECT_EQ(Names(folder_.path()), before);
    EXPECT_TRUE(ReadFile(file_) == bytes);

    // Looking is allowed beside the game, and sees what it flushed.
    auto look = SqliteKeyValueStore::OpenReadOnly(file_, &error);
    ASSERT_NE(look, nullptr) << error;
    EXPECT_EQ(look->GetString("SnapShot"), "twelve stations");
    look.reset();

    // The game goes on saving, and once it is gone the next one gets the save.
    game->SetString("SnapShot", "thirteen stations");
    ASSERT_TRUE(game->Flush());
    game.reset();
    auto next = OpenSqlite(file_);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetString("SnapShot"), "thirteen stations");
}

// What a file left alone looks like afterwards: same names in the folder, same bytes, nothing said.
struct LeftAlone {
    std::vector<std::string> names;
    std::string bytes;
};

LeftAlone Snapshot(const fs::path& folder, const fs::path& file) {
    std::error_code ec;
    // Contents are read for regular files only: opening a pipe to read would block until a writer
    // came. Other things count as empty.
    return {Names(folder), fs::is_regular_file(file, ec) ? ReadFile(file) : std::string()};
}

void ExpectLeftAlone(const LeftAlone& before, const fs::path& folder, const fs::path& file) {
    const LeftAlone after = Snapshot(folder, file);
    EXPECT_EQ(after.names, before.names) << "nothing may be moved aside or made";
    EXPECT_TRUE(after.bytes == before.bytes) << "the file must stay as it was";
}

TEST_F(SqliteKeyValueStoreTest, ASaveThatCannotBeOpenedForAPassingReasonIsLeftAsItIs) {
    const struct {
        const char* name;
        std::function<void(const fs::path& file)> make;
        // A part of the expected message, not the whole of it.
        std::string reason;
    } cases[] = {
        {"a folder in its place", [](const fs::path& file) { fs::create_directory(file); },
         "it is a folder, not a file"},
        {"a pipe in its place", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = folder_.path() / c.name;
        fs::create_directories(folder);
        const fs::path file = SqliteKeyValueStore::SaveFile(folder);
        c.make(file);
        const LeftAlone before = Snapshot(folder, file);
        // Opening to play and opening to look must refuse alike, and the second round also shows
        // that the first changed nothing.
        for (const bool readOnly : {false, true}) {
            testing::internal::CaptureStderr();
            std::string error;
            const auto store = readOnly ? SqliteKeyValueStore::OpenReadOnly(file, &error)
                                        : SqliteKeyValueStore::Open(file, &error);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(store, nullptr);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            ExpectLeftAlone(before, folder, file);
        }
    }
}

// What `run` says when run as another user ("nobody", when the test runs as root, since root may
// write every file), or as this one otherwise.
std::string AsAnotherUser(const std::function<std::string()>& run) {
    // The child's answer comes back through this pipe, up to the end of the stream. Failures to
    // set up are returned as text too, so the caller's comparison reports them.
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        ::close(report[0]);
        ::alarm(30);
        // The group goes first: once the user is no longer root, setgid would be refused. Exit
        // code 3 tells the parent that the change failed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        const std::string line = run();
        (void)!::write(report[1], line.data(), line.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buffer[512];
    // Reads until the child has exited and its write end is closed; the parent's own copy had to
    // be closed for that end to be seen.
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Covers a child ended by the alarm as well as exit code 3.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child could not become nobody";
    return said;
}

// A lock file another user's game left behind (0644, not writable here) blocks nobody: locking
// needs only an open file, and the holder's number is then simply not written.
TEST_F(SqliteKeyValueStoreTest, ALockFileLeftByAnotherUserBlocksNobody) {
    const fs::path lock = SqliteKeyValueStore::LockFile(file_);
    WriteFile(lock, "4242\n");
    // The other user must be able to create the save in this folder.
    fs::permissions(folder_.path(), fs::perms::all);
    // As root the file is 0644 and the child, being another user, cannot write it. Otherwise the
    // child is the owner, so the owner's write right has to go too, giving 0444.
    fs::permissions(lock, ::geteuid() == 0
                              ? fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read
                              : fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string said = AsAnotherUser([&] {
        std::string error;
        auto store = SqliteKeyValueStore::Open(file_, &error);
        if (!store) return error;
        store->SetString("SnapShot", "saved");
        if (!store->Flush()) return std::string("not flushed");
        // A second game is still refused while this one holds the lock.
        std::string second;
        // The message is checked for "in use by" without a process number, as none could be
        // written to the lock file.
        if (SqliteKeyValueStore::Open(file_, &second) != nullptr) return std::string("two holders");
        return second.find("in use by") != std::string::npos ? std::string("ok") : second;
    });
    EXPECT_EQ(said, "ok");
    EXPECT_EQ(ReadFile(lock), "4242\n") << "another user's file is not written";
}

// Another user's save, or one without read permission: the game cannot read it, which says
// nothing about its contents. Root reads everything, so as root the opening runs in a child that
// has become "nobody", with the folder open to it and the file not.
TEST_F(SqliteKeyValueStoreTest, ASaveWithoutPermissionIsNotTakenForDamage) {
    WriteRealSave(file_);
    const bool root = ::geteuid() == 0;
    if (root) {
        fs::permissions(folder_.path(), fs::perms::all);
        // 0600 and owned by root: the child can reach the folder but not read the file.
        fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    } else {
        fs::permissions(file_, fs::perms::none);
    }
    // The file itself is the point here, not the lock beside it (that one would be refused first).
    fs::remove(SqliteKeyValueStore::LockFile(file_));
    // Taken after the permissions and the lock file are changed, so what is compared later is the
    // work of Open alone.
    const LeftAlone before = Snapshot(folder_.path(), file_);

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        ::alarm(30);
        // Root is given up in the child alone; the parent keeps it for the checks below.
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        std::string error;
        auto store = SqliteKeyValueStore::Open(file_, &error);
        const std::string line = (store ? "opened" : error) + "\n";
        (void)!::write(report[1], line.data(), line.size());
        // _exit runs no destructors, so an opened store is closed by hand.
        store.reset();
        ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Without this check a child that failed early would look like a store that said the wrong
    // thing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not become nobody";

    EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
    EXPECT_NE(said.find("left as it is"), std::string::npos) << said;
    ExpectLeftAlone(before, folder_.path(), file_);
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SqliteKeyValueStoreTest, AnotherProgramsDatabaseIsRefusedAndLeftAsItIs) {
    const struct {
        const char* name;
        const char* sql;
        std::string reason;
    } cases[] = {
        {"tables but no kv", "CREATE TABLE photos(id, path); INSERT INTO photos VALUES(1, 'a.png');",
         "it holds the tables photos and no kv table"},
        {"a kv table of another layout",
         "CREATE TABLE kv(name, data, extra); INSERT INTO kv VALUES('a', 1, 2);",
         "its kv table is not laid out as ours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = folder_.path() / c.name;
        fs::create_directories(folder);
        const fs::path file = SqliteKeyValueStore::SaveFile(folder);
        // Makes a sound database, so a refusal can come just from what is in it.
        RunSql(file, c.sql);
        const LeftAlone before = Snapshot(folder, file);
        for (const bool readOnly : {false, true}) {
            testing::internal::CaptureStderr();
            std::string error;
            const auto store = readOnly ? SqliteKeyValueStore::OpenReadOnly(file, &error)
                                        : SqliteKeyValueStore::Open(file, &error);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(store, nullptr);
            EXPECT_NE(error.find("is not a save of this game (" + c.reason), std::string::npos) << error;
            ExpectLeftAlone(before, folder, file);
        }
    }

    // A database without any table is nobody's yet: an empty file, say, becomes a new save.
    WriteFile(file_, "");
    // Zero bytes are a valid empty database to SQLite.
    auto store = OpenSqlite(file_);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Entries().empty());
    store->SetInt("login", 0);
    EXPECT_TRUE(store->Flush());
}

// A game killed inside a save whose journal index went missing (or a folder copied without it):
// looking reads the journal's last commit all the same, and makes no index beside it.
TEST_F(SqliteKeyValueStoreTest, LookingAtAJournalWithoutItsIndexReadsItAndMakesNothing) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value "
                         "NOT NULL); INSERT INTO kv VALUES('SnapShot', 'in the journal');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        // Closing the last connection would normally copy the journal into the database and delete
        // it; this switch leaves the commit in the -wal file, as a kill would.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
    }
    const fs::path wal = file_.string() + "-wal";
    ASSERT_TRUE(fs::exists(wal) && fs::file_size(wal) > 0) << "the commit must still be in the journal";
    // The index is the -shm file; the snapshot is taken after its removal, so a new one would show
    // up as an extra name.
    fs::remove(file_.string() + "-shm");
    const LeftAlone before = Snapshot(folder_.path(), file_);
    // Snapshot covers the bytes of the save but not those of the journal.
    const std::string journal = ReadFile(wal);

    std::string error;
    auto look = SqliteKeyValueStore::OpenReadOnly(file_, &error);
    ASSERT_NE(look, nullptr) << error;
    EXPECT_EQ(look->GetString("SnapShot"), "in the journal");
    look.reset();
    ExpectLeftAlone(before, folder_.path(), file_);
    EXPECT_TRUE(ReadFile(wal) == journal);
}

TEST_F(SqliteKeyValueStoreTest, OpeningReadOnlyCreatesMovesAndWritesNothing) {
    std::string error;
    EXPECT_EQ(SqliteKeyValueStore::OpenReadOnly(file_, &error), nullptr);
    EXPECT_NE(error.find("there is no save file"), std::string::npos) << error;
    // Not even a lock file may appear.
    EXPECT_TRUE(Names(folder_.path()).empty());

    {
        auto store = OpenSqlite(file_);
        ASSERT_NE(store, nullptr);
        store->SetString("SnapShot", "saved");
        ASSERT_TRUE(store->Flush());
    }
    // Left over from the writing store; with it gone, a look that made a lock file would show.
    fs::remove(SqliteKeyValueStore::LockFile(file_));
    const LeftAlone clean = Snapshot(folder_.path(), file_);
    {
        auto look = SqliteKeyValueStore::OpenReadOnly(file_, &error);
        ASSERT_NE(look, nullptr) << error;
        EXPECT_EQ(look->GetString("SnapShot"), "saved");
        // Accepted in memory, but Flush returns false and the file keeps the old text.
        look->SetString("SnapShot", "changed");
        EXPECT_FALSE(look->Flush());
    }
    ExpectLeftAlone(clean, folder_.path(), file_);

    // Damage is reported, not moved aside.
    fs::resize_file(file_, fs::file_size(file_) / 2);
    const LeftAlone damaged = Snapshot(folder_.path(), file_);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SqliteKeyValueStore::OpenReadOnly(file_, &error), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
    ExpectLeftAlone(damaged, folder_.path(), file_);
}

// Putting back an older copy of save.db while the journal of a later game is still beside it
// (the game was killed, or the copy went back while it ran) must give the older save. SQLite
// cannot tell whose journal it is: it would play the later game's commits onto the old file.
TEST_F(SqliteKeyValueStoreTest, AnOlderCopyPutBackBesideALaterJournalIsWhatOpens) {
    {
        auto store = OpenSqlite(file_);
        ASSERT_NE(store, nullptr);
        store->SetString("SnapShot", "A");
        // Keys a0 to a49; with SnapShot that makes the 51 entries counted at the end.
        for (int i = 0; i < 50; ++i)
            store->SetString(std::string(1, 'a').append(std::to_string(i)), std::string(100, 'a'));
        ASSERT_TRUE(store->Flush());
    }
    const fs::path copyOfA = folder_.path() / "copy-of-A.db";
    // Copied after the store has closed, so the copy is complete without a journal.
    fs::copy_file(file_, copyOfA);

    const fs::path wal = file_.string() + "-wal";
    const fs::path shm = file_.string() + "-shm";
    const fs::path laterWal = folder_.path() / "later-wal";
    const fs::path laterShm = folder_.path() / "later-shm";
    {
        auto store = OpenSqlite(file_);
        ASSERT_NE(store, nullptr);
        store->SetString("SnapShot", "B");
        // A change that would show as a missing key if the later journal were played onto the old
        // file.
        store->DeleteKey("a7");
        ASSERT_TRUE(store->Flush());
        // The journal files exactly as a kill at this moment would leave them.
        ASSERT_TRUE(fs::exists(wal));
        // Copied while the store is open, because closing it would tidy the journal away.
        fs::copy_file(wal, laterWal);
        fs::copy_file(shm, laterShm);
    }
    // Builds the mix: the save of the first store with the journal and index of the second.
    fs::copy_file(copyOfA, file_, fs::copy_options::overwrite_existing);
    fs::copy_file(laterWal, wal, fs::copy_options::overwrite_existing);
    fs::copy_file(laterShm, shm, fs::copy_options::overwrite_existing);

    testing::internal::CaptureStderr();
    auto store = OpenSqlite(file_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the old copy is sound";
    ASSERT_NE(store, nullptr);
    // B, or a missing a7, would mean that the later journal had been applied.
    EXPECT_EQ(store->GetString("SnapShot"), "A");
    EXPECT_TRUE(store->HasKey("a7"));
    EXPECT_EQ(store->Entries().size(), 51u);
}

// Sets an environment variable for one scope, or unsets it with null.
class ScopedEnv {
public:
    // Keeps the name by pointer, so the name must outlive the object; the old value is copied,
    // because setenv may replace the string that getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Restores the old value, or unsets the variable if it was not set before.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    // No value means the variable was not set, which is not the same as set to an empty text.
    std::optional<std::string> old_;
};

TEST(SqliteKeyValueStoreDefaultsTest, DefaultSaveDirFollowsXdgThenHomeAndIsNamedAfterTheApp) {
    // An unset, an empty and a relative XDG_DATA_HOME fall back to .local/share under HOME.
    const struct {
        const char* dataHome;
        const char* expected;
    } cases[] = {
        {"/data", "/data/somegame"},
        {nullptr, "/home/player/.local/share/somegame"},
        {"", "/home/player/.local/share/somegame"},
        {"relative/data", "/home/player/.local/share/somegame"},
    };
    const std::string oldName = AppName();
    SetAppName("somegame");
    // Fixed for the whole test, so the result does not depend on who runs it.
    const ScopedEnv home("HOME", "/home/player");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataHome ? c.dataHome : "(unset)");
        // Ends with each round, so the value is put back before the next case sets its own.
        const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(SqliteKeyValueStore::DefaultSaveDir(), fs::path(c.expected));
    }
    SetAppName("");
    EXPECT_EQ(SqliteKeyValueStore::DefaultSaveDir(), fs::path()) << "no name, no folder of its own";
    SetAppName(oldName);
}

}  // namespace
}  // namespace platform
