#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FolderLock.h"
#include "platform/KeyValueStore.h"
#include "platform/MemoryKeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The desktop store: one SQLite file in the save folder, table kv(key, value) with INTEGER values
// for ints and TEXT for texts.
//
// Every row is read into memory at Open and all reads are served from there. Writes stay pending
// in memory until Flush commits all of them in one transaction (WAL journal, synchronous=FULL),
// so a flushed value survives a killed process or a power cut and an unflushed one is simply
// absent afterwards, never half-written. Each commit is folded back into the file at once, so
// the journal beside it is empty between saves: a copy of save.db taken then is the whole save,
// and putting an older copy back is not undone by the journal a later game left. The destructor
// does not flush: like a crash, it drops what was not flushed. The game flushes when it saves.
//
// A store opened for writing holds the save folder's lock (save.lock) for its whole life, so
// two games never write one save. A damaged file is moved aside with its companions and a new
// save is started (see Open).
class SqliteKeyValueStore final : public KeyValueStore {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    static constexpr std::string_view kFileName = "save.db";
    static constexpr std::string_view kLockFileName = "save.lock";

    // The save folder when none is given, named after the app (see AppName): $XDG_DATA_HOME/<app>,
    // else $HOME/.local/share/<app> (HOME from the password database when unset). Empty when no
    // home folder can be found or no app name was set.
    static std::filesystem::path DefaultSaveDir();
    // The store's file in a save folder.
    static std::filesystem::path SaveFile(const std::filesystem::path& dir) { return dir / kFileName; }
    // The lock of the save folder that holds `file`.
    static std::filesystem::path LockFile(const std::filesystem::path& file) {
        return file.parent_path() / kLockFileName;
    }

    // Opens or creates the store in `file`, creating its folder if needed, and locks the folder.
    //
    // Only a file that is not a database or fails its integrity check is damage: it is renamed
    // to `<file>.damaged-<UTC time>` (its -wal, -shm and -journal companions get the same
    // suffix), a new empty store is started and one line saying so goes to stderr. A database
    // with no tables is taken as an empty save. Returns null, fills `error` (when given) and
    // leaves every file as it was if the folder is unusable or locked by another process, the
    // file cannot be opened for a passing reason (permissions, a folder in its place, another
    // program holding it), it is another program's database (tables but no kv table of ours),
    // or a damaged file could not be moved aside. "As it was" includes what the attempt made on
    // the way: a new file, the lock file and the folders are deleted again.
    static std::unique_ptr<SqliteKeyValueStore> Open(const std::filesystem::path& file, std::string* error);

    // Opens an existing store for looking only: nothing is created, moved, locked or written
    // in the save folder (a journal without its index is read from a private copy in the
    // temporary folder), and Flush fails if anything was set. Runs beside a game that has the save open. Null
    // with `error` filled when the file is absent, cannot be read, is damaged or is another program's
    // database.
    static std::unique_ptr<SqliteKeyValueStore> OpenReadOnly(const std::filesystem::path& file,
                                                             std::string* error);

    // Deletes the store's file and its companions in `dir` (`save reset`); moved-aside damaged
    // copies stay. Takes the folder's lock first, so it fails while a game has the save open.
    // False with `error` filled when the lock is held or a file could not be deleted; a missing
    // file is no error. `deleted` (when given) tells whether there was a save to delete.
    static bool Reset(const std::filesystem::path& dir, std::string* error, bool* deleted = nullptr);

    SqliteKeyValueStore(Passkey, std::filesystem::path file);
    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    bool HasKey(std::string_view key) const override;
    std::optional<StoredValue> Get(std::string_view key) const override;
    std::vector<StoredEntry> Entries() const override;

    void SetInt(std::string_view key, int value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    bool Flush() override;

    const std::filesystem::path& file() const { return file_; }
    bool hasPendingWrites() const { return clearAll_ || !dirtyKeys_.empty(); }

private:
    // Failed: a passing reason, or a file that is not ours; either way it stays as it is.
    enum class ConnectResult { Ok, Damaged, Foreign, Failed };

    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    ConnectResult Connect(bool readOnly, std::string* reason);
    ConnectResult PrepareAll(bool layoutCheck, std::string* reason);
    void Checkpoint();
    ConnectResult ReadAll(std::string* reason);
    void Disconnect();
    bool Prepare(const char* sql, Statement& statement, std::string* reason);
    bool Write(std::string_view key);

    std::filesystem::path file_;
    // Released last: nobody else may touch the files until the connection is closed.
    std::unique_ptr<FolderLock> lock_;
    bool readOnly_ = false;
    // Statements are declared after the connection so they are finalized before it closes.
    std::unique_ptr<sqlite3, DatabaseCloser> db_;
    Statement upsert_;
    Statement deleteOne_;
    Statement deleteAll_;
    Statement select_;

    // What readers see: the file's rows with the pending writes applied.
    MemoryKeyValueStore values_;
    // Keys written or deleted since the last flush; their current state in values_ is what Flush
    // stores.
    std::set<std::string, std::less<>> dirtyKeys_;
    // DeleteAll since the last flush: the flush empties the table first.
    bool clearAll_ = false;
};

}  // namespace platform
