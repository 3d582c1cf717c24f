#pragma once

#include <string>
#include <string_view>

#include "core/DataHandler.h"
#include "core/PlayerRecords.h"

namespace DataManagement::Handlers {

// The onboarding state and the loose gold on the ground, which the bootstrap's ground pile shows.
class OnBoardingDataHandler final : public DataHandler {
public:
    // Coins lying on the ground in a new game.
    static constexpr int GroundGoldCount = 10;

    explicit OnBoardingDataHandler(std::string name) : DataHandler(std::move(name)) {}

    void Init() override {}
    void SetInitialValues() override;
    std::string GetSaveData() override { return WriteRecord(data); }
    bool Load(std::string_view jsonData, std::string* error) override {
        return ReadRecord(jsonData, data, error);
    }

    OnBoardingData data;
};

}  // namespace DataManagement::Handlers
