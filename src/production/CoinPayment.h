#pragma once

namespace platform {
class Collider;
}
class OwnerController;

// What the stations that take the player's gold coin by coin have in common.
namespace Production {

// Seconds before the next coin: `itemDeliveryDelay` ÷ min(gold + 1, `divisor`). A rich player pays
// `divisor` coins within about one delay, a poor one slower and slower, and with no gold every
// step waits the whole delay. A divisor of 0 or less (nothing to pay) waits no time at all
// rather than for ever.
double PaymentStepWait(float itemDeliveryDelay, int gold, int divisor);

// The player's owner part when `other` is the player's body (tagged "Player"), else null.
OwnerController* PayingPlayer(platform::Collider& other);

}  // namespace Production
