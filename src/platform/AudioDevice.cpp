#include "platform/AudioDevice.h"

#include <memory>
#include <vector>

#include "platform/AudioSource.h"
#include "platform/Engine.h"

namespace platform {

void ConnectAudioDevice(Engine& engine, AudioDevice& device) {
    // One list for the life of the hook: after the first frames it stops growing, so a frame
    // allocates nothing.
    auto playing = std::make_shared<std::vector<AudioSource*>>();
    playing->reserve(64);
    engine.AddFrameHook(FramePhase::Draw, [&engine, &device, playing] {
        playing->clear();
        for (AudioSource* source : engine.FindObjectsOfType<AudioSource>()) {
            if (source->isPlaying()) playing->push_back(source);
        }
        device.Submit(*playing);
    });
}

}  // namespace platform
