#include "platform/SqliteKeyValueStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/AppName.h"
#include "platform/UtcStamp.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// A second copy of the game writing the same save waits this long for the other one's commit.
constexpr int kBusyTimeoutMs = 1000;

// The files SQLite keeps beside a database; they belong to it and move or go with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The stderr report must stay one line whatever SQLite's message holds.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Makes renames, creations and deletions in the folder durable, not only the files' contents.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool PrepareFolder(const fs::path& folder, std::string* error) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (status.type() == fs::file_type::not_found) {
        ec.clear();
        fs::create_directories(folder, ec);
        if (ec) {
            *error = "cannot create save folder " + folder.string() + ": " + ec.message();
            return false;
        }
    } else if (ec) {
        *error = "cannot use save folder " + folder.string() + ": " + ec.message();
        return false;
    } else if (!fs::is_directory(status)) {
        *error = "save folder " + folder.string() + " is not a folder";
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        *error = "save folder " + folder.string() + " is not writable: " + std::strerror(errno);
        return false;
    }
    return true;
}

// Renames the file and its companions to `<name>.damaged-<UTC time>`. All or nothing: if one
// rename fails the earlier ones are undone, so a fresh database never meets an old journal.
bool MoveAside(const fs::path& file, fs::path* aside, std::string* error) {
    const std::string stamp = UtcStampNow();
    std::string suffix = ".damaged-" + stamp;
    for (int n = 2; Exists(WithSuffix(file, suffix)); ++n)
        suffix = ".damaged-" + stamp + "-" + std::to_string(n);

    std::vector<std::pair<fs::path, fs::path>> moved;
    const auto move = [&](const fs::path& from) {
        const fs::path to = WithSuffix(from, suffix);
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) {
            *error = "cannot rename " + from.string() + ": " + ec.message();
            for (auto it = moved.rbegin(); it != moved.rend(); ++it)
                fs::rename(it->second, it->first, ec);
            return false;
        }
        moved.emplace_back(from, to);
        return true;
    };

    if (!move(file)) return false;
    for (const char* companionSuffix : kCompanionSuffixes) {
        const fs::path companion = WithSuffix(file, companionSuffix);
        if (Exists(companion) && !move(companion)) return false;
    }
    SyncFolder(file.parent_path());
    *aside = WithSuffix(file, suffix);
    return true;
}

std::string Message(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Only these say anything about the file's contents. Everything else (no permission, a lock,
// an I/O error, no memory) passes, and the file must be left for the next try.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// SQLite's message with the operating system's reason, which says far more than "unable to
// open database file" alone.
std::string OpenFailure(sqlite3* db, int rc) {
    std::string text = Message(db, rc);
    const int code = db ? sqlite3_system_errno(db) : 0;
    if ((rc & 0xff) == SQLITE_CANTOPEN && code != 0) text += std::string(" (") + std::strerror(code) + ")";
    return text;
}

// `file` as a URI that opens it without locks or journal files.
std::string ImmutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Why a path that exists cannot be a save file at all, or empty when it is a plain file.
std::string NotAFile(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || status.type() == fs::file_type::regular) return {};
    if (status.type() == fs::file_type::directory) return "it is a folder, not a file";
    return "it is not a regular file";
}

}  // namespace

void SqliteKeyValueStore::DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqliteKeyValueStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteKeyValueStore::SqliteKeyValueStore(Passkey, fs::path file) : file_(std::move(file)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() {
    Disconnect();
}

namespace {
// Who a save belongs to, for messages: the program's name once it has told it.
std::string SaveOwner() {
    return AppName().empty() ? std::string("this game") : AppName();
}
}  // namespace

fs::path SqliteKeyValueStore::DefaultSaveDir() {
    const std::string& app = AppName();
    if (app.empty()) return {};
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, so a stray setting cannot scatter saves over working folders.
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / app;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || !*home) return {};
    return fs::path(home) / ".local" / "share" / app;
}

namespace {
// The save file as an absolute path, or empty with `error` set when the path cannot be made one.
fs::path AbsoluteSaveFile(const fs::path& file, std::string& error) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec) {
        error = "cannot use save file " + file.string() + ": " + ec.message();
        return {};
    }
    return absolute;
}

}  // namespace

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::Open(const fs::path& file, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;

    const fs::path absoluteFile = AbsoluteSaveFile(file, *error);
    if (absoluteFile.empty()) return nullptr;
    const fs::path folder = absoluteFile.parent_path();
    // A refused start leaves the disk as it found it, so what it makes on the way is noted.
    fs::path firstMadeFolder;
    for (fs::path at = folder; !at.empty() && !Exists(at); at = at.parent_path()) {
        firstMadeFolder = at;
        if (at == at.parent_path()) break;
    }
    if (!PrepareFolder(folder, error)) return nullptr;
    std::vector<fs::path> madeFiles;
    for (const fs::path& path : {absoluteFile, WithSuffix(absoluteFile, "-wal"),
                                 WithSuffix(absoluteFile, "-shm"), WithSuffix(absoluteFile, "-journal")}) {
        if (!Exists(path)) madeFiles.push_back(path);
    }

    auto store = std::make_unique<SqliteKeyValueStore>(Passkey{}, absoluteFile);
    const auto refuse = [&]() -> std::unique_ptr<SqliteKeyValueStore> {
        store->Disconnect();
        for (const fs::path& made : madeFiles) {
            std::error_code removeError;
            fs::remove(made, removeError);
        }
        if (store->lock_) store->lock_->ForgetFile();
        store->lock_.reset();
        if (!firstMadeFolder.empty()) {
            // Only the folders made here, and only while empty.
            for (fs::path at = folder;; at = at.parent_path()) {
                std::error_code removeError;
                if (!fs::remove(at, removeError) || at == firstMadeFolder) break;
            }
        }
        return nullptr;
    };
    // Before anything is read: another game may be half-way through a save.
    std::string lockError;
    FolderLock::Outcome lockOutcome = FolderLock::Outcome::Failed;
    store->lock_ = FolderLock::Acquire(LockFile(absoluteFile), &lockError, &lockOutcome);
    if (!store->lock_) {
        *error = lockOutcome == FolderLock::Outcome::Held
                     ? "the save in " + folder.string() + " is " + lockError + "; close that game first"
                     : lockError;
        return refuse();
    }

    std::string reason;
    const ConnectResult result = store->Connect(false, &reason);
    if (result == ConnectResult::Ok) return store;
    store->Disconnect();
    const std::string name = absoluteFile.string();
    if (result == ConnectResult::Failed) {
        *error = "cannot open save file " + name + ": " + reason + "; it was left as it is";
        return refuse();
    }
    if (result == ConnectResult::Foreign) {
        *error = "save file " + name + " is not a save of " + SaveOwner() + " (" + reason +
                 "); it was left as it is: move it away or pick another --save-dir";
        return refuse();
    }

    fs::path aside;
    std::string moveError;
    if (!MoveAside(absoluteFile, &aside, &moveError)) {
        *error = "save file " + name + " is damaged (" + reason + ") and could not be moved aside (" +
                 moveError + "); it was left as it is";
        return refuse();
    }
    std::string freshReason;
    if (store->Connect(false, &freshReason) != ConnectResult::Ok) {
        store->Disconnect();
        *error = "save file " + name + " was damaged (" + reason + ") and was moved aside to " +
                 aside.string() + ", but a new save could not be started: " + freshReason;
        return nullptr;
    }
    // The one report engine code makes itself: the player must learn that the old save is gone
    // from the game and where it went.
    const std::string& app = AppName();
    std::fprintf(stderr, "%s%ssave file %s is damaged (%s); moved it aside to %s and started a new save\n",
                 app.c_str(), app.empty() ? "" : ": ", name.c_str(), OneLine(reason).c_str(), aside.c_str());
    return store;
}

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::OpenReadOnly(const fs::path& file,
                                                                       std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    const fs::path absoluteFile = AbsoluteSaveFile(file, *error);
    if (absoluteFile.empty()) return nullptr;
    const std::string name = absoluteFile.string();
    if (!Exists(absoluteFile)) {
        *error = "there is no save file " + name;
        return nullptr;
    }
    auto store = std::make_unique<SqliteKeyValueStore>(Passkey{}, absoluteFile);
    // A journal without its index (a killed game whose -shm was lost, a copied folder): SQLite
    // would make the index beside it, even read-only, and there is no way to read the journal
    // without one. So a private copy of the two is read instead. No game has these files open
    // (a running game always keeps the index); one starting during the copy is the only race.
    fs::path privateFolder;
    if (Exists(WithSuffix(absoluteFile, "-wal")) && !Exists(WithSuffix(absoluteFile, "-shm"))) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "save-look-XXXXXX").string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr) {
            *error = "cannot read save file " + name + ": no private folder to read its journal in";
            return nullptr;
        }
        privateFolder = pattern;
        const fs::path copy = SaveFile(privateFolder);
        fs::copy_file(absoluteFile, copy, ec);
        if (!ec) fs::copy_file(WithSuffix(absoluteFile, "-wal"), WithSuffix(copy, "-wal"), ec);
        if (ec) {
            *error = "cannot read save file " + name + ": " + ec.message();
            fs::remove_all(privateFolder, ec);
            return nullptr;
        }
        store->file_ = copy;
    }
    std::string reason;
    const ConnectResult result = store->Connect(true, &reason);
    if (!privateFolder.empty()) {
        // Everything is read into memory at Connect; the copy has done its work.
        store->Disconnect();
        store->file_ = absoluteFile;
        std::error_code removeError;
        fs::remove_all(privateFolder, removeError);
    }
    switch (result) {
        case ConnectResult::Ok:
            return store;
        case ConnectResult::Damaged:
            *error = "save file " + name + " is damaged (" + reason +
                     "); the game moves it aside at its next start";
            break;
        case ConnectResult::Foreign:
            *error = "save file " + name + " is not a save of " + SaveOwner() + " (" + reason + ")";
            break;
        case ConnectResult::Failed:
            *error = "cannot read save file " + name + ": " + reason;
            break;
    }
    store->Disconnect();
    return nullptr;
}

bool SqliteKeyValueStore::Reset(const fs::path& dir, std::string* error, bool* deleted) {
    std::string ignored;
    if (!error) error = &ignored;
    bool ignoredDeleted = false;
    if (!deleted) deleted = &ignoredDeleted;
    *deleted = false;

    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return true;  // no folder, no save; and none is made just to say so
    const fs::path file = SaveFile(dir);
    FolderLock::Outcome lockOutcome = FolderLock::Outcome::Failed;
    std::string lockError;
    const std::unique_ptr<FolderLock> lock = FolderLock::Acquire(LockFile(file), &lockError, &lockOutcome);
    if (!lock) {
        *error = lockOutcome == FolderLock::Outcome::Held
                     ? "the save in " + dir.string() + " is " + lockError + "; close that game first"
                     : lockError;
        return false;
    }

    const bool existed = Exists(file);
    std::string problems;
    const auto remove = [&](const fs::path& path) {
        std::error_code removeError;
        fs::remove(path, removeError);
        if (removeError)
            problems += (problems.empty() ? "" : "; ") +
                        ("cannot delete " + path.string() + ": " + removeError.message());
    };
    remove(file);
    for (const char* suffix : kCompanionSuffixes)
        remove(WithSuffix(file, suffix));
    // No trace of the reset's own lock either, when the folder had none.
    lock->ForgetFile();
    SyncFolder(dir);
    if (!problems.empty()) {
        *error = problems;
        return false;
    }
    *deleted = existed;
    return true;
}

SqliteKeyValueStore::ConnectResult SqliteKeyValueStore::PrepareAll(bool layoutCheck, std::string* reason) {
    struct Prepared {
        const char* sql;
        Statement* statement;
    };
    const Prepared statements[] = {
        {"INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
         "excluded.value",
         &upsert_},
        {"DELETE FROM kv WHERE key = ?1", &deleteOne_},
        {"DELETE FROM kv", &deleteAll_},
        {"SELECT key, typeof(value), value FROM kv", &select_},
    };
    for (const Prepared& prepared : statements) {
        if (!Prepare(prepared.sql, *prepared.statement, reason)) {
            const int rc = sqlite3_errcode(db_.get());
            // A kv table of another layout makes our statements fail with a plain error: that
            // table is another program's.
            if (layoutCheck && (rc & 0xff) == SQLITE_ERROR) {
                *reason = "its kv table is not laid out as ours: " + *reason;
                return ConnectResult::Foreign;
            }
            return IsDamage(rc) ? ConnectResult::Damaged : ConnectResult::Failed;
        }
    }
    return ConnectResult::Ok;
}

SqliteKeyValueStore::ConnectResult SqliteKeyValueStore::Connect(bool readOnly, std::string* reason) {
    values_.DeleteAll();
    dirtyKeys_.clear();
    clearAll_ = false;
    readOnly_ = readOnly;

    const bool existed = Exists(file_);
    if (existed) {
        if (const std::string why = NotAFile(file_); !why.empty()) {
            *reason = why;
            return ConnectResult::Failed;
        }
    }
    sqlite3* raw = nullptr;
    int openRc = SQLITE_OK;
    if (!readOnly) {
        openRc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    } else if (Exists(WithSuffix(file_, "-wal"))) {
        // A game has the save open (or was killed with it open): read through its journal, whose
        // files exist already, so nothing is created.
        openRc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    } else {
        // Closed cleanly: the file is the whole save. Read it as it stands, or SQLite would make
        // the journal's -wal and -shm beside it and leave them there.
        openRc = sqlite3_open_v2(ImmutableUri(file_).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
    }
    // SQLite hands out a connection even when opening fails; it must be closed all the same.
    db_.reset(raw);
    if (openRc != SQLITE_OK) {
        *reason = OpenFailure(db_.get(), openRc);
        return IsDamage(openRc) ? ConnectResult::Damaged : ConnectResult::Failed;
    }
    sqlite3* db = db_.get();
    // Until the file has proved sound nothing may write to it: closing would otherwise checkpoint
    // into a damaged file and delete its -wal and -shm, which must be moved aside as they are.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (!readOnly && sqlite3_db_readonly(db, "main") == 1) {
        *reason = "the file is read-only";
        return ConnectResult::Failed;
    }

    // Damage shows here first: a file that is not a database fails to prepare the check, a broken
    // one reports its first fault.
    {
        Statement check;
        if (!Prepare("PRAGMA integrity_check(1)", check, reason)) {
            return IsDamage(sqlite3_errcode(db)) ? ConnectResult::Damaged : ConnectResult::Failed;
        }
        const int rc = sqlite3_step(check.get());
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
            const std::string verdict = text ? text : "";
            if (verdict != "ok") {
                *reason = "integrity check failed: " + verdict;
                return ConnectResult::Damaged;
            }
        } else {
            *reason = OpenFailure(db, rc);
            return IsDamage(rc) ? ConnectResult::Damaged : ConnectResult::Failed;
        }
    }

    // Whose file is it? Ours has a kv table; a database with none at all is a new save (an empty
    // file is one too); anything else belongs to another program and is not written into.
    // Settled before the setup below writes anything.
    bool hasKv = false;
    std::string otherTables;
    {
        Statement lookup;
        if (!Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                     "ESCAPE '\\' ORDER BY name",
                     lookup, reason)) {
            return IsDamage(sqlite3_errcode(db)) ? ConnectResult::Damaged : ConnectResult::Failed;
        }
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(lookup.get())) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(lookup.get(), 0));
            const std::string table = text ? text : "";
            if (table == "kv") {
                hasKv = true;
            } else {
                otherTables += (otherTables.empty() ? "" : ", ") + table;
            }
        }
        if (rc != SQLITE_DONE) {
            *reason = Message(db, rc);
            return IsDamage(rc) ? ConnectResult::Damaged : ConnectResult::Failed;
        }
    }
    if (!hasKv && !otherTables.empty()) {
        *reason = "it holds the tables " + otherTables + " and no kv table";
        return ConnectResult::Foreign;
    }
    if (hasKv) {
        if (const ConnectResult result = PrepareAll(true, reason); result != ConnectResult::Ok) return result;
    }

    if (readOnly) {
        // Nothing to read from a database without tables: an empty save.
        return hasKv ? ReadAll(reason) : ConnectResult::Ok;
    }

    {
        // Asked, not assumed: where the journal cannot be kept (a file system without shared
        // memory, say) SQLite answers with the old mode instead of an error.
        Statement journal;
        if (!Prepare("PRAGMA journal_mode=WAL", journal, reason))
            return IsDamage(sqlite3_errcode(db)) ? ConnectResult::Damaged : ConnectResult::Failed;
        const int rc = sqlite3_step(journal.get());
        if (rc != SQLITE_ROW) {
            *reason = Message(db, rc);
            return IsDamage(rc) ? ConnectResult::Damaged : ConnectResult::Failed;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(journal.get(), 0));
        const std::string mode = text ? text : "";
        if (sqlite3_stricmp(mode.c_str(), "wal") != 0) {
            *reason = "its write-ahead journal cannot be kept here (the journal mode stays \"" + mode + "\")";
            return ConnectResult::Failed;
        }
    }
    const char* setup[] = {
        "PRAGMA synchronous=FULL",
        "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
    };
    for (const char* sql : setup) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            *reason = Message(db, rc);
            return IsDamage(rc) ? ConnectResult::Damaged : ConnectResult::Failed;
        }
    }
    if (!upsert_) {
        if (const ConnectResult result = PrepareAll(false, reason); result != ConnectResult::Ok)
            return result;
    }
    const ConnectResult result = ReadAll(reason);
    if (result != ConnectResult::Ok) return result;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // A game killed inside a save leaves its last commit in the journal; it is in the file from now on.
    Checkpoint();
    if (!existed) SyncFolder(file_.parent_path());
    return ConnectResult::Ok;
}

SqliteKeyValueStore::ConnectResult SqliteKeyValueStore::ReadAll(std::string* reason) {
    sqlite3* db = db_.get();
    sqlite3_stmt* row = select_.get();
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        const std::string_view key(keyText ? keyText : "",
                                   static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
        const std::string_view type(reinterpret_cast<const char*>(sqlite3_column_text(row, 1)));
        if (type == "integer") {
            const sqlite3_int64 value = sqlite3_column_int64(row, 2);
            // Only ints are ever written; a wider number was put there by hand and is not served
            // (it stays in the file until the key is written or deleted).
            if (value >= INT_MIN && value <= INT_MAX) values_.SetInt(key, static_cast<int>(value));
        } else if (type == "text") {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
            values_.SetString(key, std::string_view(text ? text : "",
                                                    static_cast<std::size_t>(sqlite3_column_bytes(row, 2))));
        }
        // Reals and blobs are never written either and are skipped the same way.
    }
    if (rc != SQLITE_DONE) *reason = Message(db, rc);
    // Only needed once.
    select_.reset();
    if (rc != SQLITE_DONE) {
        values_.DeleteAll();
        return IsDamage(rc) ? ConnectResult::Damaged : ConnectResult::Failed;
    }
    return ConnectResult::Ok;
}

void SqliteKeyValueStore::Disconnect() {
    upsert_.reset();
    deleteOne_.reset();
    deleteAll_.reset();
    select_.reset();
    db_.reset();
}

bool SqliteKeyValueStore::Prepare(const char* sql, Statement& statement, std::string* reason) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
    statement.reset(raw);
    if (rc == SQLITE_OK) return true;
    *reason = Message(db_.get(), rc);
    return false;
}

bool SqliteKeyValueStore::HasKey(std::string_view key) const {
    return values_.HasKey(key);
}

std::optional<StoredValue> SqliteKeyValueStore::Get(std::string_view key) const {
    return values_.Get(key);
}

std::vector<StoredEntry> SqliteKeyValueStore::Entries() const {
    return values_.Entries();
}

void SqliteKeyValueStore::SetInt(std::string_view key, int value) {
    values_.SetInt(key, value);
    dirtyKeys_.emplace(key);
}

void SqliteKeyValueStore::SetString(std::string_view key, std::string_view value) {
    values_.SetString(key, value);
    dirtyKeys_.emplace(key);
}

void SqliteKeyValueStore::DeleteKey(std::string_view key) {
    values_.DeleteKey(key);
    dirtyKeys_.emplace(key);
}

void SqliteKeyValueStore::DeleteAll() {
    values_.DeleteAll();
    dirtyKeys_.clear();
    clearAll_ = true;
}

// Stores the current state of one key: its value, or its absence.
bool SqliteKeyValueStore::Write(std::string_view key) {
    const std::optional<StoredValue> value = values_.Get(key);
    sqlite3_stmt* statement = value ? upsert_.get() : deleteOne_.get();
    bool bound =
        sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
    if (bound && value) {
        bound = value->kind == StoredKind::Int
                    ? sqlite3_bind_int(statement, 2, value->intValue) == SQLITE_OK
                    : sqlite3_bind_text64(statement, 2, value->stringValue.data(), value->stringValue.size(),
                                          SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
    }
    const bool done = bound && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

bool SqliteKeyValueStore::Flush() {
    if (!hasPendingWrites()) return true;
    sqlite3* db = db_.get();
    if (!db || readOnly_ || !upsert_) return false;
    // IMMEDIATE takes the write lock up front, so the commit cannot fail for another writer.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool ok = true;
    if (clearAll_) {
        ok = sqlite3_step(deleteAll_.get()) == SQLITE_DONE;
        sqlite3_reset(deleteAll_.get());
    }
    for (auto it = dirtyKeys_.begin(); ok && it != dirtyKeys_.end(); ++it)
        ok = Write(*it);
    if (ok) ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        // SQLite may have rolled back by itself already (a full disk does that).
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    dirtyKeys_.clear();
    clearAll_ = false;
    // The commit is durable already; folding it into the file is what keeps the journal empty
    // between saves. If a reader (save dump) holds it up, the next save or start does it.
    Checkpoint();
    return true;
}

void SqliteKeyValueStore::Checkpoint() {
    sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

}  // namespace platform
