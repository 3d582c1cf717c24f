#pragma once

#include "platform/Channel.h"
#include "platform/Component.h"

namespace platform {
class Canvas;
class VirtualCamera;
}  // namespace platform

// While the player character lies dead the game's overlay is hidden and the death view takes the
// camera; both come back when it is reborn.
class DiedSequenceManager : public platform::Component {
public:
    platform::Channel<>* deadEvent = nullptr;
    platform::Channel<>* rebornEvent = nullptr;
    platform::VirtualCamera* virtualCamera = nullptr;  // the death view
    platform::Canvas* canvas = nullptr;                // the game's overlay

    void Start() override;
    void OnDead();
    void OnReborn();

private:
    platform::Subscription deadSubscription_;
    platform::Subscription rebornSubscription_;
};
