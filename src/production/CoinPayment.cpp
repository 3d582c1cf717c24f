/*
 * Spaces out coin payments by the gold held and the amount still due, and finds the paying player
 * from the collider that was touched.
 */
#include "production/CoinPayment.h"

#include <algorithm>

#include "characters/OwnerController.h"
#include "platform/Collider.h"
#include "platform/GameObject.h"

namespace Production {

namespace {

constexpr const char* kPlayerTag = "Player";

}  // namespace

double PaymentStepWait(float itemDeliveryDelay, int gold, int divisor) {
    if (divisor <= 0) return 0.0;
    // Wide enough for gold + 1 at any count.
    const long long coins = std::max(gold, 0);
    // With a delay of 1 s and 10 coins due, 4 gold gives 5 steps and 0.2 s.
    const long long steps = std::min(coins + 1, static_cast<long long>(divisor));
    return static_cast<double>(itemDeliveryDelay) / static_cast<double>(steps);
}

OwnerController* PayingPlayer(platform::Collider& other) {
    if (!other.gameObject().CompareTag(kPlayerTag)) return nullptr;
    return other.gameObject().GetComponentInParent<OwnerController>();
}

}  // namespace Production
