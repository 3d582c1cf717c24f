#include "core/DataManager.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace DataManagement {

bool DataManager::AddHandler(DataHandler& handler) {
    const bool taken = std::any_of(dataHandlers_.begin(), dataHandlers_.end(),
                                   [&](const DataHandler* h) { return h->name() == handler.name(); });
    if (taken) return false;
    dataHandlers_.push_back(&handler);
    return true;
}

void DataManager::Init() {
    if (store_->HasKey(LoginKey)) {
        Load();
    } else {
        store_->SetInt(LoginKey, 0);
        SetInitialValues();
    }
    for (DataHandler* handler : dataHandlers_)
        handler->Init();
}

void DataManager::Load() {
    const std::optional<platform::StoredValue> stored = store_->Get(SnapshotKey);
    if (!stored) {
        // Logged in before, yet nothing saved (a save cut short): the same as a first start.
        SetInitialValues();
        return;
    }
    std::vector<SnapShot::DamagedEntry> damaged;
    std::string error;
    SnapShot read;
    const bool isText = stored->kind == platform::StoredKind::String;
    const std::string text = isText ? stored->stringValue : std::to_string(stored->intValue);
    if (!isText || !SnapShot::FromText(text, read, damaged, &error)) {
        snapShot = SnapShot{};
        for (DataHandler* handler : dataHandlers_)
            handler->SetInitialValues();
        KeepDamaged(text, {{"", isText ? error : "it is stored as a number"}});
        return;
    }
    snapShot = std::move(read);

    std::vector<SnapShot::DamagedEntry> problems;
    for (DataHandler* handler : dataHandlers_) {
        const std::string* const entry = snapShot.Data.Find(handler->name());
        if (entry == nullptr) {
            // A handler newer than the save starts with a new game's record; one whose entry was
            // damaged is reported as well.
            const auto bad = std::find_if(damaged.begin(), damaged.end(),
                                          [&](const auto& d) { return d.name == handler->name(); });
            if (bad != damaged.end()) problems.push_back(*bad);
            handler->SetInitialValues();
            continue;
        }
        std::string reason;
        if (!handler->Load(*entry, &reason)) {
            handler->SetInitialValues();
            problems.push_back({handler->name(), std::move(reason)});
        }
    }
    if (!problems.empty()) KeepDamaged(text, problems);
}

void DataManager::SetInitialValues() {
    for (DataHandler* handler : dataHandlers_)
        handler->SetInitialValues();
    Save();
}

void DataManager::Save() {
    snapShot = SnapShot{};
    for (DataHandler* handler : dataHandlers_)
        snapShot.Data.Add(handler->name(), handler->GetSaveData());
    store_->SetString(SnapshotKey, snapShot.ToText());
    // A failed flush keeps the writes pending; the next save tries again.
    store_->Flush();
}

void DataManager::KeepDamaged(const std::string& storedText,
                              const std::vector<SnapShot::DamagedEntry>& problems) {
    store_->SetString(DamagedSnapshotKey, storedText);
    store_->Flush();

    std::string reasons;
    for (const SnapShot::DamagedEntry& problem : problems) {
        if (!reasons.empty()) reasons += "; ";
        reasons += problem.name.empty() ? "snapshot" : "handler " + problem.name;
        reasons += ": " + problem.reason;
    }
    Report("the saved island could not be read (" + reasons + "); kept it as " +
           std::string(DamagedSnapshotKey) + " and started those parts anew");
}

void DataManager::Report(std::string line) {
    std::replace(line.begin(), line.end(), '\n', ' ');
    // The one thing the game logic reports: a player's island was partly lost or mended, and how.
    std::fprintf(stderr, "isleforge: %s\n", line.c_str());
    if (debugConsole != nullptr) debugConsole->push_back(std::move(line));
}

}  // namespace DataManagement
