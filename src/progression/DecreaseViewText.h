#pragma once

#include "platform/Component.h"

class StackController;

namespace Game::Script::UnlockPoints {

class PaymentController;

// Counts every coin that lands on the pad's pile down from the pad's label, so the label falls
// as the coins arrive rather than as they leave the player.
class DecreaseViewText : public platform::Component {
public:
    StackController* stack = nullptr;
    PaymentController* paymentController = nullptr;

    // Binds to the pile's landed items; set both fields before the object wakes.
    void Awake() override;
};

}  // namespace Game::Script::UnlockPoints
