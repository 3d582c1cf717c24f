#pragma once

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"

namespace platform {
class Collider;
}
class OwnerController;
class StackController;

// A loose pile that hands its gold coins to the player standing in it: one coin every two
// frames, and after the last coin of a round a pause of one second before it looks again. Crew
// bots are ignored. The stack belongs to whoever initialised it.
class FreeStackController : public platform::Component {
public:
    StackController* stack = nullptr;
    // The player inside the zone, or none.
    platform::Handle<OwnerController> _owner;

    // The rhythm restarts whenever the pile comes back after a deactivation.
    void OnEnable() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    platform::Routine HandOut();

    // How many of the player's colliders touch the zone: it leaves when the last one does.
    int ownerContacts_ = 0;
};
