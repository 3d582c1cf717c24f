#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A sound to play. Headless runs need only its length; the desktop mixer fills in mono samples
// synthesised from the sound recipes. Clips are loaded once and shared by every source that
// plays them.
struct AudioClip {
    std::string name;
    double length = 0.0;  // seconds
    std::vector<float> samples;
    int sampleRate = 0;

    // A clip with a length and no samples (what the null device plays).
    static AudioClip Silent(std::string name, double seconds) {
        AudioClip clip;
        clip.name = std::move(name);
        clip.length = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
        return clip;
    }
    // The length follows from the samples; a rate of 0 or less gives an empty clip.
    static AudioClip FromSamples(std::string name, std::vector<float> samples, int sampleRate) {
        AudioClip clip;
        clip.name = std::move(name);
        if (sampleRate > 0) {
            clip.samples = std::move(samples);
            clip.sampleRate = sampleRate;
            clip.length = static_cast<double>(clip.samples.size()) / sampleRate;
        }
        return clip;
    }
};

}  // namespace platform
