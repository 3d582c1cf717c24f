/*
 * Sets the onboarding record to its new-game state.
 */
#include "core/OnBoardingDataHandler.h"

#include <memory>

namespace DataManagement::Handlers {

void OnBoardingDataHandler::SetInitialValues() {
    data.onBoarding = true;
    data.didUsedTrashBin = false;
    auto& coins = data.groundGoldStack.itemData;
    // Cleared first, so a second reset gives 10 coins again, not 20. Each coin gets its own
    // record.
    coins.clear();
    coins.reserve(GroundGoldCount);
    for (int i = 0; i < GroundGoldCount; ++i)
        coins.push_back(std::make_shared<StackItemData>(StackItemData{"Gold"}));
}

}  // namespace DataManagement::Handlers
