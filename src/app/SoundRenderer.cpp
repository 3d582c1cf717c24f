/*
 * Turns sound recipes into mono clips: FluidSynth plays a variant's notes, filtered noise is added
 * on top, and the sum is folded for a loop or faded at its end, then scaled to a common peak.
 * BackgroundSounds spreads this over worker threads, each with its own renderer; they take jobs
 * from a fixed queue through an atomic counter and leave clips in a list under a mutex. HandIn
 * collects that list and swaps a clip set in once it is complete. The command functions at the end
 * list the recipes or render them to WAV files in the calling thread.
 */
#include "app/SoundRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>

#include "app/Replay.h"
#include "content/AssetFiles.h"
#include "platform/Engine.h"

namespace app {

namespace {

using content::SoundNoise;
using content::SoundNote;
using content::SoundRecipe;
using content::SoundVariant;

constexpr int kDrumChannel = 9;
constexpr int kChannels = 16;
// A bending note glides in steps this far apart: smooth to the ear, few events.
constexpr double kBendStepSeconds = 0.004;
// The synthesiser's own level: low enough that a chord of a dozen voices does not clip inside
// it before the clip is brought to its peak.
constexpr double kSynthGain = 0.3;
// The synthesiser renders in blocks of this many frames; between variants it is run until its
// output stays under kQuiet (about -120 dB), for at most kMostFlushBlocks (5 s).
constexpr int kBlock = 1024;
constexpr float kQuiet = 1e-6f;
// Whole blocks only: the division gives 234.
constexpr int kMostFlushBlocks = 5 * 48000 / kBlock;
// The noise's level against the instruments' before the clip is brought to its peak.
constexpr float kNoiseLevel = 0.35f;

// The log functions are global to the library and each worker reaches this through Create, so a
// static initialiser makes the change once, with later callers waiting until it is finished.
void QuietFluidSynth() {
    // Its warnings about the font's odd corners are of no use to a player.
    static const bool quiet = [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
        return true;
    }();
    (void)quiet;
}

// One instruction for the synthesiser, timed in frames from the start of the variant. Offs go
// before ons at the same frame so that a key struck again just as it ends is not silenced by the
// earlier note's off.
struct Event {
    std::int64_t frame = 0;
    int order = 0;  // at one frame: bends, then offs, then ons
    int channel = 0;
    int kind = 0;  // 0 bend, 1 off, 2 on
    int a = 0;     // key or bend value
    int b = 0;     // velocity
};

// A state-variable filter (the trapezoidal form): stable while its frequency glides.
class Filter {
public:
    // Works out the coefficients for a cutoff and a resonance; `q` must not be zero. The filter's
    // memory is left alone, so the cutoff can move in the middle of a sound without a restart.
    void Set(float hz, float q) {
        // The tangent below grows without bound towards half the sample rate; stopping at 0.45 of
        // it keeps g_ under about 6.4.
        const float nyquistSafe = std::min(hz, SoundRenderer::kSampleRate * 0.45f);
        g_ = std::tan(std::numbers::pi_v<float> * nyquistSafe / SoundRenderer::kSampleRate);
        k_ = 1.0f / q;
        a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
        a2_ = g_ * a1_;
        a3_ = g_ * a2_;
    }
    // Filters one sample and advances the two memory values, so samples must be passed in order,
    // once each. v1 is the band output before scaling and v2 the low one; the high output is what
    // remains of the input.
    float Step(float in, SoundNoise::Filter kind) {
        const float v3 = in - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        switch (kind) {
            case SoundNoise::Filter::Lowpass:
                return v2;
            case SoundNoise::Filter::Highpass:
                return in - k_ * v1 - v2;
            case SoundNoise::Filter::Bandpass:
                break;
        }
        return k_ * v1;  // unity at the centre
    }

private:
    float g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Adds one burst of filtered noise to what `out` already holds. The same seed gives the same
// noise, so a recipe's burst can be repeated exactly.
void AddNoise(const SoundNoise& noise, std::uint32_t seed, std::vector<float>& out) {
    // The shifts and xors below turn zero into zero for ever, so a zero seed is swapped for
    // another value.
    std::uint32_t state = seed == 0 ? 0x9e3779b9u : seed;
    const auto white = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Maps the 32-bit state onto the range from -1 to 1.
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    };
    const double attack = std::max(noise.attack, 0.001);  // never a step at the start
    const double total = attack + noise.decay;
    const auto first = static_cast<std::int64_t>(std::llround(noise.start * SoundRenderer::kSampleRate));
    const auto frames = static_cast<std::int64_t>(total * SoundRenderer::kSampleRate);
    Filter filter;
    const float ratio = noise.to / noise.from;
    for (std::int64_t i = 0; i < frames; ++i) {
        const std::int64_t at = first + i;
        // A burst that outlasts the buffer is cut off there.
        if (at >= static_cast<std::int64_t>(out.size())) break;
        const double t = static_cast<double>(i) / SoundRenderer::kSampleRate;
        // The tangent and the power are costly, so the sweep moves once in 16 samples. The first
        // sample is among them, which sets the coefficients before the first Step.
        if ((i & 15) == 0) {
            const float along = static_cast<float>(t / total);
            // The sweep is even in pitch, not in hertz: from 400 to 1600 it passes 800 halfway.
            filter.Set(noise.from * std::pow(ratio, along), noise.q);
        }
        double envelope = 0.0;
        if (t < attack) {
            envelope = t / attack;
        } else {
            // Runs from 0 to 1 over the decay. At 0.5 the power gives about 0.032 and the taper is
            // still 1; at 0.95 the power gives about 0.0014 and the taper halves it.
            const double fall = (t - attack) / noise.decay;
            // Sixty decibels down over the decay, and the last tenth tapered to nothing.
            envelope = std::pow(0.001, fall) * std::min(1.0, (1.0 - fall) * 10.0);
        }
        out[static_cast<std::size_t>(at)] +=
            kNoiseLevel * noise.gain * static_cast<float>(envelope) * filter.Step(white(), noise.filter);
    }
}

// Rounds to the nearest frame, so a time whose product falls a hair short of a whole frame does
// not land one frame early.
std::int64_t FrameOf(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * SoundRenderer::kSampleRate));
}

}  // namespace

// Returns null with the reason in `error` when the font is missing or unreadable or the
// synthesiser does not start. The settings are filled in before the synthesiser is made, because
// it reads them at its creation.
std::unique_ptr<SoundRenderer> SoundRenderer::Create(const std::filesystem::path& font, std::string& error) {
    QuietFluidSynth();
    std::error_code code;
    if (!std::filesystem::is_regular_file(font, code)) {
        error =
            "no General MIDI SoundFont at " + font.string() + " (Debian: apt-get install timgm6mb-soundfont)";
        return nullptr;
    }
    // From here the renderer owns what is created, so the early returns below release it through
    // the destructor.
    auto renderer = std::make_unique<SoundRenderer>(Key());
    renderer->settings_ = new_fluid_settings();
    fluid_settings_setnum(renderer->settings_, "synth.sample-rate", kSampleRate);
    fluid_settings_setnum(renderer->settings_, "synth.gain", kSynthGain);
    fluid_settings_setint(renderer->settings_, "synth.polyphony", 256);
    fluid_settings_setint(renderer->settings_, "synth.reverb.active", 1);
    fluid_settings_setint(renderer->settings_, "synth.chorus.active", 0);
    fluid_settings_setnum(renderer->settings_, "synth.reverb.room-size", 0.45);
    fluid_settings_setnum(renderer->settings_, "synth.reverb.level", 0.6);
    fluid_settings_setnum(renderer->settings_, "synth.reverb.damp", 0.4);
    // One thread drives it; the locks would only cost.
    fluid_settings_setint(renderer->settings_, "synth.threadsafe-api", 0);
    renderer->synth_ = new_fluid_synth(renderer->settings_);
    if (renderer->synth_ == nullptr) {
        error = "FluidSynth cannot start";
        return nullptr;
    }
    if (fluid_synth_sfload(renderer->synth_, font.string().c_str(), 1) == FLUID_FAILED) {
        error = font.string() + " is no SoundFont FluidSynth can read";
        return nullptr;
    }
    return renderer;
}

// Without a synthesiser Notes returns at once, so the clips hold the recipe's noise alone.
std::unique_ptr<SoundRenderer> SoundRenderer::NoiseOnly() {
    return std::make_unique<SoundRenderer>(Key());
}

SoundRenderer::~SoundRenderer() {
    // The synthesiser refers to its settings while it lives, so it goes first.
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
}

// Plays the variant's notes and adds them to `out`. It first gives each note a channel, then lays
// all bends, ons and offs on one time line, and last renders from one event to the next.
void SoundRenderer::Notes(const SoundVariant& variant, std::vector<float>& out) {
    if (synth_ == nullptr || variant.notes.empty()) return;
    fluid_synth_system_reset(synth_);
    // The reset leaves the reverb ringing with the sound before: run it out, so no variant starts
    // with the tail of another. (The reverb's slow modulation runs on, so a variant's reverb is not
    // bit for bit the same in another order of rendering; the ear cannot tell.)
    left_.resize(kBlock);
    right_.resize(kBlock);
    for (int block = 0; block < kMostFlushBlocks; ++block) {
        fluid_synth_write_float(synth_, kBlock, left_.data(), 0, 1, right_.data(), 0, 1);
        float peak = 0.0f;
        for (int i = 0; i < kBlock; ++i)
            peak = std::max(peak, std::max(std::abs(left_[i]), std::abs(right_[i])));
        if (peak < kQuiet) break;
    }
    // A channel per instrument; a note that bends gets one of its own where one is free, so its
    // glide does not drag the notes beside it.
    std::map<int, int> channelOf;  // program -> channel
    // Drum notes keep this default, which is why the loop below can skip them.
    std::vector<int> noteChannel(variant.notes.size(), kDrumChannel);
    int free = 0;
    // Hands out channels 0 to 8 and 10 to 15, leaving out the drums' one, and then -1 when all
    // fifteen are taken.
    const auto take = [&free]() -> int {
        if (free == kDrumChannel) ++free;
        return free < kChannels ? free++ : -1;
    };
    for (std::size_t i = 0; i < variant.notes.size(); ++i) {
        const SoundNote& note = variant.notes[i];
        if (note.drum) continue;
        if (note.bend != 0.0f) {
            // With no channel left, a bending note falls through and shares its instrument's
            // channel.
            if (const int own = take(); own >= 0) {
                fluid_synth_program_change(synth_, own, note.program);
                noteChannel[i] = own;
                continue;
            }
        }
        // The 0 is a placeholder until `take` answers. Unbent notes of programs 5, 5 and 40 get
        // channels 0, 0 and 1, with one program change for each program.
        auto [at, added] = channelOf.try_emplace(note.program, 0);
        if (added) {
            at->second = take();
            if (at->second < 0) at->second = 0;  // the reader keeps the count within the channels
            fluid_synth_program_change(synth_, at->second, note.program);
        }
        noteChannel[i] = at->second;
    }
    // The full travel of the wheel is set to kWidestBend semitones, the same figure the bend
    // values below are divided by; the two must agree or glides end on the wrong pitch. It comes
    // after the reset, which would undo it.
    for (int channel = 0; channel < kChannels; ++channel)
        fluid_synth_pitch_wheel_sens(synth_, channel, static_cast<int>(content::kWidestBend));

    std::vector<Event> events;
    events.reserve(variant.notes.size() * 2);
    for (std::size_t i = 0; i < variant.notes.size(); ++i) {
        const SoundNote& note = variant.notes[i];
        const int channel = noteChannel[i];
        const std::int64_t on = FrameOf(note.start);
        // At least one frame long: at equal frames the off would be sorted before its own on, and
        // the note would never be released.
        const std::int64_t off = std::max(on + 1, FrameOf(note.start + note.length));
        if (note.bend != 0.0f) {
            // Centres the wheel before the note sounds, as an earlier glide on a shared channel
            // may have left it bent.
            events.push_back({on, 0, channel, 0, 8192, 0});
            // Rounded down, so a 10 ms note gets two steps 5 ms apart; a very short one still gets
            // one step, which takes it to its full bend.
            const int steps = std::max(1, static_cast<int>(note.length / kBendStepSeconds));
            for (int s = 1; s <= steps; ++s) {
                const double along = static_cast<double>(s) / steps;
                // 8192 is the wheel's centre. A bend of half the widest ends at 8192 + 4096 =
                // 12288 and the widest at 16383; the clamp keeps larger ones within the wheel's 14
                // bits.
                const int value = std::clamp(
                    8192 + static_cast<int>(std::lround(along * note.bend / content::kWidestBend * 8191.0)),
                    0, 16383);
                events.push_back(
                    {on + static_cast<std::int64_t>((off - on) * along), 0, channel, 0, value, 0});
            }
        }
        events.push_back({on, 2, channel, 2, note.note, note.velocity});
        events.push_back({off, 1, channel, 1, note.note, 0});
    }
    // Stable, so events with the same frame and order stay in the sequence of the recipe's notes.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
    });

    const auto frames = static_cast<std::int64_t>(out.size());
    std::int64_t done = 0;
    std::size_t next = 0;
    while (done < frames) {
        // Leaves `out` half filled; Work throws such a clip away. Relaxed order is enough because
        // the flag guards no other data.
        if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) return;
        // Everything due by now is sent before the next frames are rendered. Events at or after
        // the end of `out` are never sent, and the reset in a later call ends notes still held.
        while (next < events.size() && events[next].frame <= done) {
            const Event& e = events[next++];
            if (e.kind == 0)
                fluid_synth_pitch_bend(synth_, e.channel, e.a);
            else if (e.kind == 1)
                fluid_synth_noteoff(synth_, e.channel, e.a);
            else
                fluid_synth_noteon(synth_, e.channel, e.a, e.b);
        }
        // Rendering stops at the next event so that it takes effect on its exact frame: at frame
        // 1000 with an event at 1500, 500 frames are rendered. The block size caps the count
        // because the buffers hold no more.
        std::int64_t until = frames;
        if (next < events.size()) until = std::min(until, events[next].frame);
        const int count = static_cast<int>(std::min<std::int64_t>(until - done, kBlock));
        if (count <= 0) continue;
        std::fill_n(left_.begin(), count, 0.0f);
        std::fill_n(right_.begin(), count, 0.0f);
        fluid_synth_write_float(synth_, count, left_.data(), 0, 1, right_.data(), 0, 1);
        for (int i = 0; i < count; ++i)
            out[static_cast<std::size_t>(done + i)] += 0.5f * (left_[i] + right_[i]);
        done += count;
    }
}

// Scaling comes last, when notes, noise and a loop's folded tail are already summed, so the peak
// is that of the finished clip.
std::vector<float> SoundRenderer::Render(const SoundRecipe& recipe, std::size_t index) {
    std::vector<float> samples = RenderUnscaled(recipe, index);
    Normalise(samples);
    return samples;
}

void SoundRenderer::Normalise(std::vector<float>& samples) {
    float peak = 0.0f;
    for (const float s : samples)
        peak = std::max(peak, std::abs(s));
    // A silent clip has no peak to divide by and stays silent.
    if (peak > 0.0f) {
        const float gain = kPeak / peak;
        for (float& s : samples)
            s *= gain;
    }
}

// Gives the variant at its natural level. An index past the variants throws, from `at`. The length
// is at least one frame, which the modulo below depends on.
std::vector<float> SoundRenderer::RenderUnscaled(const SoundRecipe& recipe, std::size_t index) {
    const SoundVariant& variant = recipe.variants.at(index);
    const auto length = static_cast<std::size_t>(std::max<std::int64_t>(1, FrameOf(variant.length)));
    // A loop rings on past its end into a tail laid over its start.
    const std::size_t tail = recipe.loop ? static_cast<std::size_t>(FrameOf(kLoopTailSeconds)) : 0;
    std::vector<float> samples(length + tail, 0.0f);
    Notes(variant, samples);
    // Each burst gets a seed of its own, so two bursts with equal settings do not simply double
    // up: seed 5 gives 5, 7924, 15843.
    for (std::size_t i = 0; i < variant.noise.size(); ++i)
        AddNoise(variant.noise[i], variant.seed + static_cast<std::uint32_t>(i) * 7919u, samples);
    // The modulo lets a tail longer than the loop wrap round more than once: with 100 frames and a
    // tail of 250, frame 330 is added to frame 30.
    if (recipe.loop) {
        for (std::size_t i = 0; i < tail; ++i)
            samples[i % length] += samples[length + i];
    } else {
        // Counted back from the end, a fade of four frames has the factors 0, 0.25, 0.5 and 0.75,
        // so the clip ends on exact silence. A clip shorter than the fade is faded over its whole
        // length.
        const auto fade = std::min<std::size_t>(length, static_cast<std::size_t>(FrameOf(kEndFadeSeconds)));
        for (std::size_t i = 0; i < fade; ++i)
            samples[length - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    // Drops the tail, which by now has been added to the start.
    samples.resize(length);
    return samples;
}

std::vector<std::shared_ptr<const platform::AudioClip>> SoundRenderer::RenderSet(const SoundRecipe& recipe) {
    std::vector<std::shared_ptr<const platform::AudioClip>> clips;
    for (std::size_t i = 0; i < recipe.variants.size(); ++i) {
        clips.push_back(std::make_shared<const platform::AudioClip>(platform::AudioClip::FromSamples(
            content::VariantName(recipe.key, i), Render(recipe, i), kSampleRate)));
    }
    return clips;
}

// --- In the background ---------------------------------------------------------------------------

BackgroundSounds::BackgroundSounds(Key, platform::Engine& engine) {
    // Start has already made sure that there is a bank.
    content::SoundBank* bank = content::FindSoundBank(engine);
    // The jobs point at recipes inside this snapshot, so it has to stay alive and unchanged until
    // the workers are joined.
    snapshot_ = std::make_shared<const content::SoundBank>(content::SoundBank{bank->recipes, {}});
    for (const auto& [key, clips] : bank->clips) {
        const content::SoundRecipe* recipe = snapshot_->recipes.Find(key);
        // A set without a recipe, or with another number of clips than its recipe has variants,
        // gets no target and keeps its present clips.
        if (recipe == nullptr || recipe->variants.size() != clips->clips.size()) continue;
        clips->ready = false;
        ui_actions::SoundSetWaiting(key);  // a recording of the window holds when each set came in
        // The empty slots mark the variants that have not arrived yet.
        targets_.push_back(
            {key, clips, std::vector<std::shared_ptr<const platform::AudioClip>>(clips->clips.size()), 0});
    }
    std::vector<const content::SoundRecipe*> order;
    for (const content::SoundRecipe& recipe : snapshot_->recipes.sounds)
        order.push_back(&recipe);
    // Loops count as equal here, so among themselves they keep the recipes' order.
    const auto work = [](const content::SoundRecipe* r) {
        double seconds = 0.0;
        for (const auto& v : r->variants)
            seconds += v.length;
        return r->loop ? 0.0 : seconds;
    };
    // Single sounds come before loops and the shortest sets first, so that many sets are complete
    // early: one of 0.5 s in total goes ahead of three variants of 0.2 s.
    std::stable_sort(order.begin(), order.end(),
                     [&](const content::SoundRecipe* a, const content::SoundRecipe* b) {
                         if (a->loop != b->loop) return !a->loop;
                         return work(a) < work(b);
                     });
    // The variants of a set are queued side by side, so that it is completed soon after it is
    // begun.
    for (const content::SoundRecipe* recipe : order) {
        for (std::size_t i = 0; i < recipe->variants.size(); ++i)
            queue_.push_back({recipe, i});
    }
    total_ = queue_.size();
}

std::unique_ptr<BackgroundSounds> BackgroundSounds::Start(platform::Engine& engine,
                                                          const std::filesystem::path& font,
                                                          std::ostream& err, int threads) {
    if (content::FindSoundBank(engine) == nullptr) return nullptr;
    auto sounds = std::make_unique<BackgroundSounds>(Key(), engine);
    const int count = std::max(1, threads);
    // The font is loaded in the workers, not here: the window's first frame must not wait for it.
    if (!std::filesystem::is_regular_file(font)) {
        err << "isleforge: no General MIDI SoundFont at " << font.string()
            << " (Debian: apt-get install timgm6mb-soundfont); the sounds have their noise only\n";
    }
    // Set before the first thread starts, because the workers read it.
    sounds->started_ = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        // The raw pointer stays good when the unique_ptr is handed on, since the object itself
        // does not move, and the destructor joins the threads before it goes.
        sounds->threads_.emplace_back([self = sounds.get(), font] {
            std::string problem;
            std::unique_ptr<SoundRenderer> renderer = SoundRenderer::Create(font, problem);
            // A font that is present but cannot be read also ends here, with noise-only clips.
            if (!renderer) renderer = SoundRenderer::NoiseOnly();
            renderer->SetCancel(&self->stop_);
            self->Work(std::move(renderer));
        });
    }
    return sounds;
}

BackgroundSounds::~BackgroundSounds() {
    // The flag has to be up before the joins: workers look at it between jobs and Notes between
    // blocks, so the wait is short.
    stop_ = true;
    for (std::thread& thread : threads_)
        thread.join();
}

// The loop of one worker: it takes jobs until the queue is used up or the run is stopped.
void BackgroundSounds::Work(std::unique_ptr<SoundRenderer> renderer) {
    for (;;) {
        if (stop_) return;
        // Gives each index to one worker without a lock. The counter runs past the end: with three
        // jobs and two workers, indices 3 and 4 send the workers home.
        const std::size_t index = next_.fetch_add(1);
        if (index >= queue_.size()) return;
        const Job& job = queue_[index];
        // Rendered outside the lock, so that HandIn never waits for a sound to be made.
        auto clip = std::make_shared<const platform::AudioClip>(platform::AudioClip::FromSamples(
            content::VariantName(job.recipe->key, job.variant), renderer->Render(*job.recipe, job.variant),
            SoundRenderer::kSampleRate));
        // A render cut short by the stop flag is incomplete and must not be handed over.
        if (stop_) return;
        const std::lock_guard lock(mutex_);
        finished_.push_back({job.recipe->key, job.variant, std::move(clip)});
        // Counted under the lock, so exactly one worker sees the last clip and notes the time
        // taken.
        if (++rendered_ == total_)
            seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
}

// Moves finished clips into the bank's sets and returns whether the work is done. Workers never
// touch those sets; they only add to `finished_`, so the lock is held just for the swap.
bool BackgroundSounds::HandIn() {
    std::vector<Finished> ready;
    {
        const std::lock_guard lock(mutex_);
        if (finished_.empty()) return done();
        ready.swap(finished_);
    }
    for (Finished& f : ready) {
        ++handedIn_;
        for (Target& target : targets_) {
            // A slot that is already filled is passed over, so the count below equals the number
            // of variants present.
            if (target.key != f.key || f.variant >= target.arrived.size() || target.arrived[f.variant])
                continue;
            target.arrived[f.variant] = std::move(f.clip);
            // The set changes only once all its clips are here: its sounds never mix old and new.
            if (++target.count == target.arrived.size()) {
                target.clips->clips = std::move(target.arrived);
                // A replay in the window makes the set ready where the recording says it was.
                if (followsRecording_) continue;
                target.clips->ready = true;
                ui_actions::SoundSetIn(target.key);
            }
        }
    }
    return done();
}

// --- Files -----------------------------------------------------------------------------------------

bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate,
              std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    // Writes the lowest byte first whatever the machine's own byte order: 0x0102 in two bytes
    // becomes 02 01.
    const auto le = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    // Two bytes a sample. Three samples give 6 bytes of data, and the RIFF size below is 36 + 6 =
    // 42, the 44-byte header less its first 8 bytes.
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    le(36 + data, 4);
    out.write("WAVEfmt ", 8);
    le(16, 4);
    le(1, 2);  // PCM
    le(1, 2);  // mono
    le(static_cast<std::uint32_t>(sampleRate), 4);
    le(static_cast<std::uint32_t>(sampleRate * 2), 4);
    le(2, 2);
    le(16, 2);
    out.write("data", 4);
    le(data, 4);
    for (const float s : samples) {
        // Clamped before the conversion, as a value beyond full scale would not fit 16 bits; -1
        // becomes -32767.
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        le(static_cast<std::uint16_t>(value), 2);
    }
    // Pushes out what is still buffered, so that a full disk shows in the stream's state before
    // success is reported.
    out.flush();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

namespace {

// A file that cannot be read and one that cannot be parsed fill the same `error`, so one message
// serves both.
bool ReadRecipes(content::SoundRecipes& recipes, std::ostream& err) {
    content::ContentError error;
    const auto json = content::ReadAssetFile(content::kSoundsFile, error);
    if (!json || !content::ReadSoundRecipes(*json, content::kSoundsFile, recipes, error)) {
        err << "isleforge: bad game content: " << error.Describe() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int ListSounds(std::ostream& out, std::ostream& err) {
    content::SoundRecipes recipes;
    if (!ReadRecipes(recipes, err)) return 1;
    for (const content::SoundRecipe& recipe : recipes.sounds) {
        char head[160];
        // A very long key is cut to fit the buffer, not written past it.
        std::snprintf(head, sizeof head, "%s: %s bus, %s, volume %.2f, %zu variants", recipe.key.c_str(),
                      recipe.bus == platform::AudioBus::Music ? "music" : "effects",
                      recipe.loop ? "loops" : "once", recipe.volume, recipe.variants.size());
        out << head << "\n";
        for (std::size_t i = 0; i < recipe.variants.size(); ++i) {
            const content::SoundVariant& v = recipe.variants[i];
            char line[160];
            std::snprintf(line, sizeof line, "  %s: %.2f s, pitch %.3f, %zu notes, %zu noise bursts",
                          content::VariantName(recipe.key, i).c_str(), v.length, recipe.VariantPitch(i),
                          v.notes.size(), v.noise.size());
            out << line << "\n";
        }
    }
    return 0;
}

// Writes one WAV file for each variant and prints a path once its file is written. The first
// failure ends the run with 1 and leaves the earlier files in place.
int RenderSounds(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
    content::SoundRecipes recipes;
    if (!ReadRecipes(recipes, err)) return 1;
    std::error_code code;
    std::filesystem::create_directories(dir, code);
    // This test decides, not the code from the call above: a folder that already exists is fine, a
    // file in its place is not.
    if (!std::filesystem::is_directory(dir, code)) {
        err << "isleforge: sounds render: cannot make the folder " << dir.string() << "\n";
        return 1;
    }
    std::string error;
    std::unique_ptr<SoundRenderer> renderer = SoundRenderer::Create(SoundRenderer::kDefaultFont, error);
    // Unlike the background workers, this does not fall back to noise alone.
    if (!renderer) {
        err << "isleforge: sounds render: " << error << "\n";
        return 1;
    }
    for (const content::SoundRecipe& recipe : recipes.sounds) {
        for (std::size_t i = 0; i < recipe.variants.size(); ++i) {
            const std::filesystem::path file = dir / (content::VariantName(recipe.key, i) + ".wav");
            if (!WriteWav(file, renderer->Render(recipe, i), SoundRenderer::kSampleRate, error)) {
                err << "isleforge: sounds render: " << error << "\n";
                return 1;
            }
            out << file.string() << "\n";
        }
    }
    return 0;
}

}  // namespace app
