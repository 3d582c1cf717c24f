#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/RecordOwner.h"
#include "core/RecordText.h"
#include "core/SavedCounts.h"
#include "platform/GameObject.h"
#include "platform/Json.h"

namespace DataManagement {

// One saved record of the island and the objects it describes. Handlers are shared asset objects:
// they outlive the game scene, and their record stays in memory between two scenes.
class DataHandler {
public:
    // The name is the handler's key in the snapshot, so it must never change between versions.
    explicit DataHandler(std::string name) : name_(std::move(name)) {}
    virtual ~DataHandler() = default;
    DataHandler(const DataHandler&) = delete;
    DataHandler& operator=(const DataHandler&) = delete;

    const std::string& name() const { return name_; }

    // What play can produce, for the range checks of every count read from a save; the designer
    // data fills it. Null takes any count that is not negative.
    const SaveLimits* limits = nullptr;

    // Builds the objects the record describes and sets the variables that mirror it; once per
    // game-scene start, after every handler has its record.
    virtual void Init() = 0;
    // Resets the record, in place, to a new game's.
    virtual void SetInitialValues() = 0;
    // Copies the mirrored variables into the record and returns its text.
    virtual std::string GetSaveData() = 0;
    // Replaces the record by the one read from the text and sets the mirrored variables. A text
    // that cannot be read changes nothing: false, with the reason in `error`.
    virtual bool Load(std::string_view jsonData, std::string* error) = 0;

protected:
    // Reads a fresh record, so nothing of the old one survives in it. The text must read back as
    // the record, field for field: a member the record has no field for, or one named twice,
    // would be dropped by the next save, so it makes the text unreadable. A member the text
    // lacks keeps a new record's value (an older save). Lists of records must not hold null: the
    // objects built from them would have no record. A count that play cannot produce (see
    // SaveLimits) is damage as well.
    template <class Record>
    bool ReadRecord(std::string_view text, Record& record, std::string* error) const;

    // Creates the template at `path` under `parent` (top level when null) and hands the record to
    // the object's owner of that record kind. Null, building nothing, when there is no template.
    template <class Record>
    static platform::GameObject* InstantiateWith(std::string_view path, platform::Transform* parent,
                                                 const std::shared_ptr<Record>& record) {
        platform::GameObject* const object = Spawn(path, parent);
        if (object != nullptr) BindRecord(*object, record);
        return object;
    }
    // The template at `path` under `parent`, or null when there is none.
    static platform::GameObject* Spawn(std::string_view path, platform::Transform* parent);
    // Hands the record to the object's owner of that record kind, if it has one.
    template <class Record>
    static void BindRecord(platform::GameObject& object, const std::shared_ptr<Record>& record) {
        if (auto* owner = object.GetComponentInChildren<RecordOwner<Record>>(true)) owner->Init(record);
    }

    // The record's compact text.
    template <class Record>
    static std::string WriteRecord(const Record& record) {
        return record_text::Write(record);
    }

private:
    std::string name_;
};

template <class Record>
bool DataHandler::ReadRecord(std::string_view text, Record& record, std::string* error) const {
    Record read{};
    if (!record_text::Read(text, read)) {
        // Not the plain form the store writes, or damaged: the platform's reader decides and says why.
        read = Record{};
        platform::Json json;
        if (!platform::json_detail::Parse(text, json, error) || !platform::FromJson(json, read, error))
            return false;
        std::vector<std::string> reversedPath;
        if (record_text::FindUnknownMember(json, read, reversedPath)) {
            if (error) *error = record_text::JoinPath(reversedPath) + ": no such member";
            return false;
        }
        if (const std::optional<std::string> repeated = record_text::FindRepeatedMember(text)) {
            if (error) *error = "member \"" + *repeated + "\" given twice";
            return false;
        }
    }
    std::vector<std::string> reversedPath;
    if (record_text::FindNullElement(read, reversedPath)) {
        if (error) *error = record_text::JoinPath(reversedPath) + ": null where a record belongs";
        return false;
    }
    static const SaveLimits anyCount;
    if (std::string outOfRange = CheckCounts(read, limits != nullptr ? *limits : anyCount);
        !outOfRange.empty()) {
        if (error) *error = std::move(outOfRange);
        return false;
    }
    record = std::move(read);
    return true;
}

}  // namespace DataManagement
