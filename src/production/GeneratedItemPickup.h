#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"

namespace platform {
class Collider;
}
class OwnerController;
class StackController;

// The zone around a station's output pile: the player standing in it gets the pile's items into
// the bag, one every `interval` seconds while the bag has room. Bots are not served: they never
// go for crafted goods, so a box in a bot's bag would only take the place of a resource.
class GeneratedItemPickup : public platform::Component {
public:
    // The pile handed out; it belongs to the station.
    StackController* stack = nullptr;
    // The item type it hands out, compared exactly.
    std::string type = "WeaponBox";
    double interval = 0.2;
    platform::Handle<OwnerController> _owner;

    // The rhythm restarts whenever the pile comes back after a deactivation.
    void OnEnable() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    // One hand-over: the pile's topmost item of the type into the player's bag; false when
    // nothing moved (no player, nothing landed, a full bag).
    bool HandOverOne();

private:
    platform::Routine HandOut();

    int ownerContacts_ = 0;
};
