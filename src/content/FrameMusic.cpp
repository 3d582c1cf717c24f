#include "content/FrameMusic.h"

#include "audio/SoundKeys.h"
#include "audio/SoundManager.h"
#include "content/AudioSettingsStore.h"
#include "platform/Engine.h"

namespace content {

void FrameMusic::Start() {
    if (music == nullptr) music = AudioSettingsOf(engine().assets()).music;
    if (music->value()) SoundManager::PlayMusic(kSeaMusicKey);
    subscription_ = music->Changed.Subscribe([](const bool& on) {
        if (on)
            SoundManager::PlayMusic(kSeaMusicKey);
        else
            SoundManager::Kill(kSeaMusicKey);
    });
}

// The music itself plays on into the next scene; only the following ends here.
void FrameMusic::OnDestroy() {
    subscription_.Reset();
}

}  // namespace content
