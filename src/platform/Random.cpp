#include "platform/Random.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace platform {

namespace {

constexpr std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// Spreads a seed over the generator state; also keeps the all-zero state (a fixed point of
// xoshiro) out of reach.
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// 2^24 - 1: every float k / kUnitSteps with k < 2^24 is exact, and k = kUnitSteps gives 1.
constexpr float kUnitSteps = 16777215.0f;

}  // namespace

std::string Guid::ToString() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

Random::Random(std::uint64_t seed) {
    Reseed(seed);
}

void Random::Reseed(std::uint64_t seed) {
    seed_ = seed;
    std::uint64_t x = seed;
    for (auto& word : state_)
        word = SplitMix64(x);
}

std::uint64_t Random::SeedFromClock() {
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::random_device device;
    std::uint64_t mixed = ticks ^ Rotl(wall, 21) ^ (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return SplitMix64(mixed);
}

std::uint64_t Random::NextU64() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

std::uint64_t Random::Below(std::uint64_t bound) {
    if (bound == 0)
        return 0;
    // Reject the low values that would make some remainders more likely than others.
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t x = NextU64();
        if (x >= threshold)
            return x % bound;
    }
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(Below(span)));
}

float Random::Range(float min, float max) {
    const float t = Value();
    if (t >= 1.0f)
        return max;
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    // Rounding in the lerp could step just outside the bounds.
    return std::clamp(min + (max - min) * t, lo, hi);
}

float Random::Value() {
    return static_cast<float>(NextU64() >> 40) / kUnitSteps;
}

glm::vec2 Random::InsideUnitCircle() {
    // Rejection from the square keeps the density even, unlike a random angle and radius.
    for (;;) {
        const glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y <= 1.0f)
            return p;
    }
}

Guid Random::NewGuid() {
    Guid guid;
    for (std::size_t half = 0; half < 2; ++half) {
        const std::uint64_t word = NextU64();
        for (std::size_t i = 0; i < 8; ++i)
            guid.bytes[half * 8 + i] = static_cast<std::uint8_t>(word >> (56 - 8 * i));
    }
    // Mark it as a random (version 4) identifier so the string form reads like any other.
    guid.bytes[6] = static_cast<std::uint8_t>((guid.bytes[6] & 0x0F) | 0x40);
    guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);
    return guid;
}

}  // namespace platform
