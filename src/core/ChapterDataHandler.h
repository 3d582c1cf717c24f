#pragma once

#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/PlayerRecords.h"

namespace DataManagement::Handlers {

// The battle map's progress: the chapter and which of its islands are beaten.
class ChapterDataHandler final : public DataHandler {
public:
    // Every chapter has this many enemy islands.
    static constexpr int EnemyCount = 4;

    explicit ChapterDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override {}
    void SetInitialValues() override {
        chapterStatus.chapterNumber = 1;
        ClearDefeatStatus();
    }
    std::string GetSaveData() override { return WriteRecord(chapterStatus); }
    bool Load(std::string_view jsonData, std::string* error) override {
        if (!ReadRecord(jsonData, chapterStatus, error)) return false;
        // One flag an island: a shorter list (an older or edited save) would leave islands that
        // can be won and paid again and again without ever completing the chapter.
        chapterStatus.enemyDefeatStatuses.resize(EnemyCount, false);
        return true;
    }

    // Every island undefeated again; the battle map moves the chapter on itself.
    void ClearDefeatStatus() { chapterStatus.enemyDefeatStatuses.assign(EnemyCount, false); }

    ChapterStatus chapterStatus;
};

}  // namespace DataManagement::Handlers
