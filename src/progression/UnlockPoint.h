#pragma once

#include <memory>

#include "core/RecordOwner.h"
#include "core/UnlockPointData.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

namespace DataManagement::Handlers {
class DataCreationHandler;
class UnlockPointDataHandler;
}  // namespace DataManagement::Handlers
namespace platform {
class Canvas;
}

namespace Game::Script::UnlockPoints {

class PaymentController;

// A pad on an empty slot: once its price is paid it turns into the station of its unlock key,
// leaves the saved list of open points and goes away.
class UnlockPoint : public platform::Component, public RecordOwner<UnlockPointData> {
public:
    std::shared_ptr<UnlockPointData> data;
    platform::Canvas* canvas = nullptr;
    // Raised with the slot number when the point unlocks.
    platform::Channel<int>* onUnlock = nullptr;
    PaymentController* paymentController = nullptr;
    platform::Variable<int>* unlockPointCount = nullptr;
    DataManagement::Handlers::UnlockPointDataHandler* unlockPointDataHandler = nullptr;
    DataManagement::Handlers::DataCreationHandler* dataCreationHandler = nullptr;
    // True while a battle runs: a pad created then stays quiet until the battle ends, as the
    // others do.
    platform::Variable<bool>* battleMode = nullptr;

    // Called by the handler right after it builds the pad, with the record it saves.
    void Init(const std::shared_ptr<UnlockPointData>& itemData) override;
    // Bound to the payment's onUnlocked.
    void Unlock();
    // Bound to the battle-started and battle-ended channels.
    void OnBattleStart();
    void OnBattleEnd();

private:
    bool unlocked_ = false;
};

}  // namespace Game::Script::UnlockPoints
