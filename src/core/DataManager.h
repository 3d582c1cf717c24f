#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DataHandler.h"
#include "core/SnapShot.h"
#include "platform/KeyValueStore.h"

namespace DataManagement {

// The snapshot store: restores every handler from the saved snapshot (or gives every handler a
// new game), lets them build their objects in list order, and saves them all as one snapshot.
//
// A damaged or older save never stops the game, and never loses the island. A missing entry
// gives its handler a new game's record; a missing snapshot is a first start; a present snapshot
// is never replaced by a new game (a lost "login" is put back, and a snapshot found under another
// key when "SnapShot" is missing is copied and loaded). A text that cannot be read, or
// holds anything a record would drop, is kept under its own key (DamagedSnapshotPrefix and the
// UTC time), reported in one line, and only the handlers it leaves without a record start anew.
// A save that cannot be made durable stays pending in the store, is reported once, and goes out
// with the next save.
class DataManager {
public:
    static constexpr std::string_view SnapshotKey = "SnapShot";
    static constexpr std::string_view LoginKey = "login";
    // Where older versions kept their one damaged copy; still counted among the copies.
    static constexpr std::string_view DamagedSnapshotKey = "SnapShot.bad";
    // Every damaged copy is kept under this prefix and its UTC time, "SnapShot.bad.20261225T105300Z".
    static constexpr std::string_view DamagedSnapshotPrefix = "SnapShot.bad.";
    // The most damaged copies kept; the oldest goes first.
    static constexpr std::size_t MaxDamagedCopies = 10;

    explicit DataManager(platform::KeyValueStore& store) : store_(&store) {}
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // Appends a handler; false, adding nothing, when its name is taken (names key the snapshot).
    bool AddHandler(DataHandler& handler);
    const std::vector<DataHandler*>& dataHandlers() const { return dataHandlers_; }

    // Start-up of the game scene: restore or start a new game, then build in handler order.
    void Init();
    void Load();
    // A new game for every handler, saved at once.
    void SetInitialValues();
    // Rebuilds the whole snapshot from every handler, stores it and flushes. False when the
    // flush failed: the writes stay pending and the next save tries again.
    bool Save();

    // True from a failed flush until the next one that succeeds: the island in memory is newer
    // than the one on disk.
    bool saveFailing() const { return saveFailing_; }
    // The damaged copies in the store, oldest first.
    std::vector<std::string> DamagedCopyKeys() const { return DamagedCopyKeys(*store_); }
    static std::vector<std::string> DamagedCopyKeys(const platform::KeyValueStore& store);

    // One line on stderr and in the debug console: how the store says what a load found wrong
    // with the island and what it did about it.
    void Report(std::string line);
    // The text with every control character and every byte that is not UTF-8 as '?' (a line
    // break as a space), cut after `maxCharacters` with "...".
    static std::string Printable(std::string_view text, std::size_t maxCharacters);
    // The most characters of the damaged text a reason shows, and of a whole line.
    static constexpr std::size_t kExcerptLength = 200;
    static constexpr std::size_t kLineLength = 1000;

    // The snapshot last read or written.
    SnapShot snapShot;
    // Where the in-game debug console reads its messages; null when there is none.
    std::vector<std::string>* debugConsole = nullptr;
    // The UTC time that names a damaged copy, "20261225T105300Z"; the wall clock unless a test
    // sets another.
    std::function<std::string()> utcStamp;

private:
    void KeepDamaged(const std::string& storedText, const std::vector<SnapShot::DamagedEntry>& problems);
    // Stores a copy of the text under a new damaged-copy key, dropping the oldest copies; the key.
    std::string KeepCopy(const std::string& storedText);
    // A key other than the snapshot's, "login" or a damaged copy that holds a snapshot's text.
    std::optional<std::string> FindStraySnapshot() const;
    // Flushes; a failure is reported once until a flush succeeds again.
    bool Flush();

    platform::KeyValueStore* store_;
    std::vector<DataHandler*> dataHandlers_;
    bool saveFailing_ = false;
};

}  // namespace DataManagement
