#include "progression/DecreaseViewText.h"

#include "platform/Handle.h"
#include "progression/PaymentController.h"
#include "stack/StackController.h"

namespace Game::Script::UnlockPoints {

void DecreaseViewText::Awake() {
    if (stack == nullptr) return;
    // The pile's list cannot drop an entry, so the binding checks that the payment still lives.
    stack->onAddItem.Add([payment = platform::Handle<PaymentController>(paymentController)](StackItem*) {
        if (PaymentController* const live = payment.get()) live->DecreaseViewText();
    });
}

}  // namespace Game::Script::UnlockPoints
