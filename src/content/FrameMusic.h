#pragma once

#include "platform/Component.h"
#include "platform/Variable.h"

namespace content {

// The music of the first screens (login and lobby), which have no feedback dispatcher: the sea
// music plays there while the music switch is on, whichever screen the switch is flipped on.
// Music never starts twice, so the island's dispatcher finds it playing and lets it be.
class FrameMusic : public platform::Component {
public:
    // The music switch; left unset it is looked up in the engine's assets.
    platform::Variable<bool>* music = nullptr;

    void Start() override;
    void OnDestroy() override;

private:
    platform::Subscription subscription_;
};

}  // namespace content
