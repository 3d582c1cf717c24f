#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "content/Sounds.h"
#include "platform/AudioClip.h"

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

namespace platform {
class Engine;
}

namespace app {

// Turns sound recipes into clips: the notes played by FluidSynth with a General MIDI SoundFont,
// the noise shaped by a resonant filter, mixed to mono at 48 kHz and brought to one peak level,
// so the recipes' volumes alone set how loud the keys sound against each other. A loop is
// rendered on past its end and the ringing-out laid over its start, so it joins without a
// seam. One renderer is used by one thread at a time.
class SoundRenderer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr const char* kDefaultFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    // Every clip's loudest sample: a little under full scale, so the mixer has room.
    static constexpr float kPeak = 0.89f;
    // The end of a sound that is not a loop fades out over this time, so it cannot click.
    static constexpr double kEndFadeSeconds = 0.012;
    // How long a loop's last notes may ring into its start.
    static constexpr double kLoopTailSeconds = 2.5;

    // Null with the reason when the SoundFont cannot be loaded (missing, not a SoundFont).
    static std::unique_ptr<SoundRenderer> Create(const std::filesystem::path& font, std::string& error);
    // A renderer without instruments: the noise of the recipes only, for a machine without the
    // SoundFont.
    static std::unique_ptr<SoundRenderer> NoiseOnly();
    ~SoundRenderer();
    SoundRenderer(const SoundRenderer&) = delete;
    SoundRenderer& operator=(const SoundRenderer&) = delete;

    // The samples of one variant: exactly its length long, brought to kPeak.
    std::vector<float> Render(const content::SoundRecipe& recipe, std::size_t variant);
    // The same before it is brought to kPeak: as the instruments and the noise made it.
    std::vector<float> RenderUnscaled(const content::SoundRecipe& recipe, std::size_t variant);
    // Scales `samples` so that the loudest is kPeak (silence stays silence).
    static void Normalise(std::vector<float>& samples);
    // A clip per variant, named as `sounds list` names them.
    std::vector<std::shared_ptr<const platform::AudioClip>> RenderSet(const content::SoundRecipe& recipe);

    // Rendering stops early (the samples so far) once `flag` turns true.
    void SetCancel(const std::atomic<bool>* flag) { cancel_ = flag; }

    struct Key {};
    explicit SoundRenderer(Key) {}

private:
    void Notes(const content::SoundVariant& variant, std::vector<float>& out);

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    const std::atomic<bool>* cancel_ = nullptr;
    std::vector<float> left_;
    std::vector<float> right_;
};

// The desktop's sounds: renders every set of the engine's bank in the background and hands the
// clips in on the main thread (HandIn, once a frame), a whole set at once, so the audio thread
// never sees a clip change under a voice. Until a set is in, it is not ready and its loads wait.
// The work is shared out variant by variant, the effects first (shortest first), then the loops
// in the file's order: the effects are in long before the music, and the music's variants render
// side by side.
class BackgroundSounds {
public:
    // Marks the bank's sets as not ready and starts the work; without a SoundFont it says so on
    // `err` and renders the noise only. Null when the engine has no bank.
    static std::unique_ptr<BackgroundSounds> Start(platform::Engine& engine,
                                                   const std::filesystem::path& font, std::ostream& err,
                                                   int threads = 2);
    // Stops the work between two variants and waits for it.
    ~BackgroundSounds();
    BackgroundSounds(const BackgroundSounds&) = delete;
    BackgroundSounds& operator=(const BackgroundSounds&) = delete;

    // Hands in every set whose variants are all rendered; true once every set is in.
    bool HandIn();
    bool done() const { return handedIn_ == total_; }
    // A replay in the window: the sets become ready when the recording says they did; the clips
    // rendered here are only what is heard. Until it says one is waiting, a set is ready as in a
    // headless run: a recording made headless holds no word of them and had them all at once.
    void FollowRecording() {
        followsRecording_ = true;
        for (Target& target : targets_)
            target.clips->ready = true;
    }
    // Seconds from Start to the last set rendered (0 until then; set before that set is handed in).
    double seconds() const { return seconds_.load(); }

    struct Key {};
    BackgroundSounds(Key, platform::Engine& engine);

private:
    struct Job {
        const content::SoundRecipe* recipe = nullptr;
        std::size_t variant = 0;
    };
    struct Finished {
        std::string key;
        std::size_t variant = 0;
        std::shared_ptr<const platform::AudioClip> clip;
    };
    struct Target {
        std::string key;
        std::shared_ptr<content::SoundClips> clips;
        std::vector<std::shared_ptr<const platform::AudioClip>> arrived;  // by variant
        std::size_t count = 0;
    };
    void Work(std::unique_ptr<SoundRenderer> renderer);

    std::shared_ptr<const content::SoundBank> snapshot_;  // the recipes, the workers' own copy
    std::vector<Target> targets_;
    std::vector<Job> queue_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    bool followsRecording_ = false;
    std::atomic<double> seconds_{0.0};
    std::mutex mutex_;
    std::vector<Finished> finished_;
    std::size_t handedIn_ = 0;
    std::size_t total_ = 0;
    std::size_t rendered_ = 0;  // under the mutex
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::vector<std::thread> threads_;
};

// Writes mono samples as a 16-bit PCM WAV file; false with the reason.
bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
              std::string& error);

// `isleforge sounds list` and `isleforge sounds render DIR`: the exit code.
int ListSounds(std::ostream& out, std::ostream& err);
int RenderSounds(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

}  // namespace app
