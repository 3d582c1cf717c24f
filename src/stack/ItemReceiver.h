#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "stack/StackData.h"

namespace platform {
class Collider;
}
class CrewController;
class StackController;

// A zone that takes items off the player's bag, top first, one every 0.2 s, into its own stack.
// Crew bots standing in it keep their bags. Its stack is never saved and never emptied by the
// game: items destroyed by a binding keep their records, so itemLimit bounds everything it ever
// takes in while the scene lives.
class ItemReceiver : public platform::Component {
public:
    static constexpr double kInterval = 0.2;

    // The characters inside the zone, in the order they came in.
    std::vector<platform::Handle<CrewController>> _insideCrews;
    StackController* stack = nullptr;

    // Binds the stack to a fresh record of its own.
    void Awake() override;
    // The rhythm restarts whenever the receiver comes back after a deactivation.
    void OnEnable() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    // Moves the top landed item of the crew member's bag, whatever its type, into the stack;
    // nothing when the bag has nothing landed or the stack is full.
    void ReceiveItemFromCrew(CrewController* crew);

private:
    platform::Routine Receive();
    void Forget(std::size_t index);

    StackData stackData_;
    // How many of each character's colliders touch the zone, parallel to _insideCrews: a
    // character with a body and a trigger of its own is inside once, not twice.
    std::vector<int> contacts_;
};
