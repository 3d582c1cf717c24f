#pragma once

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
// A damaged or older save never stops the game. A missing entry gives its handler a new game's
// record; a missing snapshot is a first start; a text that cannot be read is kept under
// DamagedSnapshotKey, reported in one line, and only the handlers it leaves without a record
// start anew.
class DataManager {
public:
    static constexpr std::string_view SnapshotKey = "SnapShot";
    static constexpr std::string_view LoginKey = "login";
    static constexpr std::string_view DamagedSnapshotKey = "SnapShot.bad";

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
    // Rebuilds the whole snapshot from every handler, stores it and flushes.
    void Save();

    // One line on stderr and in the debug console: how the store says what a load found wrong
    // with the island and what it did about it.
    void Report(std::string line);

    // The snapshot last read or written.
    SnapShot snapShot;
    // Where the in-game debug console reads its messages; null when there is none.
    std::vector<std::string>* debugConsole = nullptr;

private:
    void KeepDamaged(const std::string& storedText, const std::vector<SnapShot::DamagedEntry>& problems);

    platform::KeyValueStore* store_;
    std::vector<DataHandler*> dataHandlers_;
};

}  // namespace DataManagement
