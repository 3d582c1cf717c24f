#pragma once

#include <cstdint>
#include <memory>

#include "platform/AudioClip.h"
#include "platform/Component.h"

namespace platform {

// Which of the mixer's two groups a source sounds in, so music and effects have their own volume.
enum class AudioBus { Effects, Music };

// Plays one clip at a time. The play position follows the real clock times the pitch, so sounds
// keep their speed when the game slows down or pauses its clock; it advances in LateUpdate, after
// every Update of the frame, so game code sees the same state whatever its execution order, and a
// source started in a frame begins to move in the next one. The device (see AudioDevice) mixes
// what the sources say; headless runs have no device and the positions still move, so is-playing
// and fades behave the same.
class AudioSource : public Component {
public:
    bool loop = false;
    bool playOnAwake = false;  // plays each time the source is enabled
    AudioBus bus = AudioBus::Effects;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // Stops the source when it is playing.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    // The clip's length in seconds, 0 without a clip.
    double clipLength() const;

    float volume() const { return volume_; }
    // Clamps to 0..1; refuses a NaN.
    bool SetVolume(float volume);
    float pitch() const { return pitch_; }
    // Speed factor; a negative pitch counts as 0 (the position holds). Refuses a NaN or infinity.
    bool SetPitch(float pitch);

    // From the current position when stopped (0 unless set), from the start when already
    // playing or paused. False without a clip, or while the source is inactive or disabled.
    bool Play();
    // Stops and goes back to the start.
    void Stop();
    // Holds the position; UnPause carries on from it.
    void Pause();
    void UnPause();
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }

    // The play position in seconds.
    double time() const { return time_; }
    // Clamps into the clip; refuses a NaN.
    bool SetTime(double seconds);

    // Changes whenever the position jumps (Play, SetTime), so a mixer knows to move its read head.
    std::uint64_t playId() const { return playId_; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    double time_ = 0.0;
    bool playing_ = false;
    bool paused_ = false;
    std::uint64_t startedFrame_ = 0;  // no advance in the frame of Play
    std::uint64_t playId_ = 0;
};

}  // namespace platform
