#include "core/DataManager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>
#include <tuple>

#include "platform/UtcStamp.h"

namespace DataManagement {

namespace {

// Where a damaged copy stands among the others: the old single copy first, then by time, then
// by the number that tells two copies of one second apart.
std::tuple<bool, std::string, int> CopyAge(std::string_view key) {
    if (key == DataManager::DamagedSnapshotKey) return {false, "", 0};
    std::string_view stamp = key.substr(DataManager::DamagedSnapshotPrefix.size());
    int number = 1;
    if (const auto dash = stamp.find('-'); dash != std::string_view::npos) {
        std::from_chars(stamp.data() + dash + 1, stamp.data() + stamp.size(), number);
        stamp = stamp.substr(0, dash);
    }
    return {true, std::string(stamp), number};
}

}  // namespace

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
    } else if (store_->HasKey(SnapshotKey)) {
        // A snapshot without "login" is a damaged store, not a first start: a new game here
        // would overwrite the island.
        store_->SetInt(LoginKey, 0);
        Load();
        Flush();
        Report("the save had lost its \"login\" key; put it back and loaded the saved island");
    } else {
        store_->SetInt(LoginKey, 0);
        SetInitialValues();
    }
    for (DataHandler* handler : dataHandlers_)
        handler->Init();
}

std::optional<std::string> DataManager::FindStraySnapshot() const {
    std::vector<std::string> found;
    for (const platform::StoredEntry& entry : store_->Entries()) {
        if (entry.key == SnapshotKey || entry.key == LoginKey || entry.key == DamagedSnapshotKey ||
            entry.key.starts_with(DamagedSnapshotPrefix))
            continue;
        const std::optional<platform::StoredValue> value = store_->Get(entry.key);
        if (value && value->kind == platform::StoredKind::String &&
            value->stringValue.starts_with(R"({"Data":)"))
            found.push_back(entry.key);
    }
    if (found.empty()) return std::nullopt;
    std::sort(found.begin(), found.end());
    return found.front();
}

void DataManager::Load() {
    std::optional<platform::StoredValue> stored = store_->Get(SnapshotKey);
    if (!stored) {
        // A snapshot under a damaged key is still the player's island: load it rather than
        // start a new game that the next save would put in its place.
        if (const std::optional<std::string> stray = FindStraySnapshot()) {
            stored = store_->Get(*stray);
            const std::string copy = KeepCopy(stored->stringValue);
            store_->SetString(SnapshotKey, stored->stringValue);
            std::string line = "the save has no \"";
            line.append(SnapshotKey).append("\" key, but key \"").append(*stray);
            line.append("\" holds a snapshot; kept a copy as ").append(copy).append(" and loaded it");
            Report(std::move(line));
            Flush();
        } else {
            // Logged in before, yet nothing saved (a save cut short): the same as a first start.
            SetInitialValues();
            return;
        }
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

    const auto isHandler = [&](std::string_view name) {
        return std::any_of(dataHandlers_.begin(), dataHandlers_.end(),
                           [&](const DataHandler* h) { return h->name() == name; });
    };
    std::vector<SnapShot::DamagedEntry> problems;
    // Damage of the snapshot itself comes first.
    for (const SnapShot::DamagedEntry& entry : damaged) {
        if (entry.name.empty()) problems.push_back(entry);
    }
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
    // An entry no handler reads (a damaged name, mostly) would be dropped by the next save.
    for (const SnapShot::DamagedEntry& entry : damaged) {
        if (!entry.name.empty() && !isHandler(entry.name)) problems.push_back(entry);
    }
    for (const auto& [name, unused] : snapShot.Data.entries()) {
        if (!isHandler(name)) problems.push_back({name, "no part of the island has this name"});
    }
    if (!problems.empty()) KeepDamaged(text, problems);
}

void DataManager::SetInitialValues() {
    for (DataHandler* handler : dataHandlers_)
        handler->SetInitialValues();
    Save();
}

bool DataManager::Save() {
    snapShot = SnapShot{};
    for (DataHandler* handler : dataHandlers_)
        snapShot.Data.Add(handler->name(), handler->GetSaveData());
    store_->SetString(SnapshotKey, snapShot.ToText());
    return Flush();
}

bool DataManager::Flush() {
    if (store_->Flush()) {
        if (saveFailing_) Report("the island is saved again");
        saveFailing_ = false;
        return true;
    }
    // Once per run of failures: every save point tries again, and would repeat the line.
    if (!saveFailing_) {
        Report(
            "the island could not be saved; the game goes on and tries again at every save point "
            "(the last saved island stays on disk until then)");
    }
    saveFailing_ = true;
    return false;
}

std::vector<std::string> DataManager::DamagedCopyKeys(const platform::KeyValueStore& store) {
    std::vector<std::string> keys;
    for (const platform::StoredEntry& entry : store.Entries()) {
        if (entry.key == DamagedSnapshotKey || entry.key.starts_with(DamagedSnapshotPrefix))
            keys.push_back(entry.key);
    }
    std::sort(keys.begin(), keys.end(),
              [](const std::string& a, const std::string& b) { return CopyAge(a) < CopyAge(b); });
    return keys;
}

std::string DataManager::KeepCopy(const std::string& storedText) {
    // Every damaged copy is kept, each under its own key: a later damaged load must not
    // overwrite an earlier one, which may be the only copy of an island.
    const std::string stamp = utcStamp ? utcStamp() : platform::UtcStampNow();
    std::string key = std::string(DamagedSnapshotPrefix) + stamp;
    for (int n = 2; store_->HasKey(key); ++n)
        key = std::string(DamagedSnapshotPrefix) + stamp + "-" + std::to_string(n);
    std::vector<std::string> copies = DamagedCopyKeys();
    for (std::size_t i = 0; copies.size() - i >= MaxDamagedCopies; ++i)
        store_->DeleteKey(copies[i]);
    store_->SetString(key, storedText);
    return key;
}

void DataManager::KeepDamaged(const std::string& storedText,
                              const std::vector<SnapShot::DamagedEntry>& problems) {
    const std::string key = KeepCopy(storedText);
    std::string reasons;
    for (const SnapShot::DamagedEntry& problem : problems) {
        if (!reasons.empty()) reasons += "; ";
        // Both come from the damaged text and may be of any length.
        reasons += problem.name.empty() ? "snapshot" : "handler " + Printable(problem.name, kExcerptLength);
        reasons += ": " + Printable(problem.reason, kExcerptLength);
    }
    Report("the saved island could not be read (" + reasons + "); kept it as " + key +
           " and started those parts anew");
    Flush();
}

std::string DataManager::Printable(std::string_view text, std::size_t maxCharacters) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (characters == maxCharacters) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        std::size_t length = byte < 0x80                    ? 1
                             : byte >= 0xC2 && byte <= 0xDF ? 2
                             : byte >= 0xE0 && byte <= 0xEF ? 3
                             : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                            : 0;
        if (length > 1) {
            if (i + length > text.size()) length = 0;
            for (std::size_t k = 1; k < length; ++k) {
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 0;
            }
            if (length >= 3) {
                // No overlong forms, surrogates or code points past U+10FFFF.
                const auto second = static_cast<unsigned char>(text[i + 1]);
                if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) ||
                    (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second > 0x8F))
                    length = 0;
            }
        }
        if (length == 0 || (length == 1 && (byte < 0x20 || byte == 0x7F))) {
            out += byte == '\n' ? ' ' : '?';
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
        ++characters;
    }
    return out;
}

void DataManager::Report(std::string line) {
    // Parts of a line come from a damaged save: never let its bytes reach a terminal as they are.
    line = Printable(line, kLineLength);
    // The one thing the game logic reports: a player's island was partly lost, mended or is not
    // being saved, and how.
    std::fprintf(stderr, "isleforge: %s\n", line.c_str());
    if (debugConsole != nullptr) debugConsole->push_back(std::move(line));
}

}  // namespace DataManagement
