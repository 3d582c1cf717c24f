#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/Mixer.h"

// The heap of this test binary is watched while a thread says so, so the audio thread's work can
// be shown to take and give back nothing: waiting on the allocator's lock there is how a mixer
// drops out. Not under AddressSanitizer: it brings its own allocator, which must see every new
// and delete (gcc tells with __SANITIZE_ADDRESS__, clang with __has_feature).
#if defined(__has_feature)
#define ISLEFORGE_HAS_FEATURE(feature) __has_feature(feature)
#else
#define ISLEFORGE_HAS_FEATURE(feature) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || ISLEFORGE_HAS_FEATURE(address_sanitizer)
#define ISLEFORGE_WATCHES_HEAP 0
#else
#define ISLEFORGE_WATCHES_HEAP 1
#endif

namespace {
thread_local bool watching = false;
thread_local long heapCalls = 0;

void* Take(std::size_t size) {
    if (watching) ++heapCalls;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void Give(void* memory) noexcept {
    if (watching && memory != nullptr) ++heapCalls;
    std::free(memory);
}
}  // namespace

#if ISLEFORGE_WATCHES_HEAP
void* operator new(std::size_t size) {
    return Take(size);
}
void* operator new[](std::size_t size) {
    return Take(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (watching) ++heapCalls;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (watching) ++heapCalls;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept {
    Give(memory);
}
void operator delete[](void* memory) noexcept {
    Give(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    Give(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    Give(memory);
}
#endif

namespace {

using app::Mixer;
using app::VoiceState;
using platform::AudioBus;
using platform::AudioClip;

// Like the audio callback: everything it touches counted while it runs.
long HeapCallsIn(Mixer& mixer, float* out, int frames) {
    watching = true;
    mixer.Mix(out, frames);
    watching = false;
    const long calls = heapCalls;
    heapCalls = 0;
    return calls;
}

// A busy minute of the game in a few seconds of sound: 40 sources starting, stopping, played
// again, looping and running out, jumping, changing volume, pitch and bus, the master volume
// moving, and clips whose last owner is the mixer (a voice that ends inside Mix must not free its
// clip there).
TEST(MixerAllocationTest, MixingTakesNothingFromTheHeap) {
    if (!ISLEFORGE_WATCHES_HEAP) GTEST_SKIP() << "the sanitizer's allocator is not watched";
    constexpr int kRate = 48000;
    constexpr int kBuffer = 512;
    Mixer mixer(kRate, 2);
    std::vector<float> out(static_cast<std::size_t>(kBuffer * 2));
    std::vector<VoiceState> states;
    states.reserve(40);

    // The clip each source plays now; replaced at each new play, so the voice fading out holds
    // the old clip alone.
    std::vector<std::shared_ptr<const AudioClip>> clips(40);
    std::vector<std::uint64_t> plays(40, 0);

    long calls = 0;
    std::size_t mostVoices = 0;
    int endedInMix = 0;
    for (int frame = 0; frame < 300; ++frame) {
        states.clear();
        for (int i = 0; i < 40; ++i) {
            // Each source plays for a stretch and rests for one, out of step with the others.
            if ((frame + 7 * i) % 50 >= 40) {
                clips[i].reset();
                continue;
            }
            const bool loop = i % 3 == 0;
            const auto play = static_cast<std::uint64_t>(1 + (frame + i) / 10);
            if (play != plays[i] || !clips[i]) {
                plays[i] = play;
                const int samples = loop ? kRate : 200 + 150 * (i % 5);
                clips[i] =
                    i == 39 ? std::make_shared<const AudioClip>(AudioClip::Silent("s", 1.0))
                            : std::make_shared<const AudioClip>(AudioClip::FromSamples(
                                  "c", std::vector<float>(static_cast<std::size_t>(samples), 0.3f), kRate));
            }
            VoiceState state;
            state.source = static_cast<std::uintptr_t>(i + 1);
            state.playId = play;
            state.clip = clips[i];
            // Now and then far from the read head, as after a stall.
            state.time = (frame + i) % 25 == 0 ? 0.5 : ((frame + i) % 10) / 60.0;
            state.volume = 0.2f + 0.05f * static_cast<float>((frame + i) % 16);
            state.pitch = 0.8f + 0.1f * static_cast<float>(i % 5);
            state.loop = loop;
            state.bus = i % 8 == 0 ? AudioBus::Music : AudioBus::Effects;
            states.push_back(std::move(state));
        }
        mixer.SetMasterVolume(0.5f + 0.5f * static_cast<float>(frame % 7) / 6.0f);
        mixer.SetBusVolume(AudioBus::Music, frame % 20 < 10 ? 1.0f : 0.0f);
        mixer.Submit(states);
        states.clear();
        mostVoices = std::max(mostVoices, mixer.voiceCount());
        // About 800 frames of sound a game frame at 60 per second: one or two device buffers.
        for (int pull = 0; pull < (frame % 3 == 0 ? 1 : 2); ++pull) {
            const std::size_t before = mixer.voiceCount();
            calls += HeapCallsIn(mixer, out.data(), kBuffer);
            if (mixer.voiceCount() < before) ++endedInMix;
        }
    }
    EXPECT_EQ(calls, 0);
    EXPECT_GE(mostVoices, 32u) << "the run must reach a full mix";
    EXPECT_GT(endedInMix, 0) << "voices must end inside Mix";
}

}  // namespace
