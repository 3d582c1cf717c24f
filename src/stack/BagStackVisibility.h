#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"

namespace platform {
class GameObject;
}

// Hides the bag while a battle runs. It stops listening for good once its own object is
// deactivated, so it must not sit on the bag it hides.
class BagStackVisibility : public platform::Component {
public:
    platform::GameObject* bag = nullptr;
    platform::Channel<>* battleStart = nullptr;
    platform::Channel<>* battleEnd = nullptr;

    void Awake() override;
    void OnDisable() override;

    void EnableBag();
    void DisableBag();

private:
    platform::Subscription startSubscription_;
    platform::Subscription endSubscription_;
};
