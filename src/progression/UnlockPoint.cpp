/*
 * Ties one pad's payment to the saved list and the shared count of open points. Init starts the
 * payment and adds one to the count; Unlock asks for the station's data, announces the slot and
 * takes that one away again.
 */
#include "progression/UnlockPoint.h"

#include <algorithm>

#include "core/DataCreationHandler.h"
#include "core/UnlockPointDataHandler.h"
#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "progression/PaymentController.h"

namespace Game::Script::UnlockPoints {

void UnlockPoint::Init(const std::shared_ptr<UnlockPointData>& itemData) {
    data = itemData;
    if (paymentController != nullptr) paymentController->Init(itemData);
    if (unlockPointCount != nullptr) unlockPointCount->Add(1);
    // Must follow the payment's Init, which starts the very routines that a running battle has to
    // stop.
    if (battleMode != nullptr && battleMode->value()) OnBattleStart();
}

void UnlockPoint::Unlock() {
    // The payment invokes this once; a second binding must not build a second station.
    if (data == nullptr || unlocked_) return;
    unlocked_ = true;
    engine().analytics().DesignEvent("unlocked_" + data->name, 0.0f);
    if (dataCreationHandler != nullptr)
        dataCreationHandler->CreateData(data->unlockItemKey.value(), data->slotID);
    if (unlockPointDataHandler != nullptr) std::erase(unlockPointDataHandler->container.list, data);
    if (onUnlock != nullptr) onUnlock->Raise(data->slotID);
    if (unlockPointCount != nullptr) unlockPointCount->Add(-1);
    engine().Destroy(&gameObject());
}

void UnlockPoint::OnBattleStart() {
    if (paymentController != nullptr) paymentController->StopAllPaymentRoutines();
    if (canvas != nullptr) canvas->SetEnabled(false);
}

void UnlockPoint::OnBattleEnd() {
    // Both routines begin again from the top; coins already paid stay counted in the record, so
    // only the interrupted wait is lost.
    if (paymentController != nullptr) paymentController->StartAllRoutines();
    if (canvas != nullptr) canvas->SetEnabled(true);
}

}  // namespace Game::Script::UnlockPoints
