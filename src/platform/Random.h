#pragma once

#include <array>
#include <cassert>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace platform {

// A random 128-bit identifier. The game uses them as shuffle keys: give every element a fresh
// one and sort by it. Ordering is byte-wise, which is also the order of the string forms.
struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    // Lower-case 8-4-4-4-12 hexadecimal form.
    std::string ToString() const;

    friend bool operator==(const Guid&, const Guid&) = default;
    friend std::strong_ordering operator<=>(const Guid&, const Guid&) = default;
};

// Seeded pseudo-random numbers that give the same sequence for a seed on every platform and
// library version: the generator is xoshiro256** and the mappings to ranges are our own,
// since the standard distributions differ between library implementations.
class Random {
public:
    explicit Random(std::uint64_t seed);

    void Reseed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    // A seed for runs that should differ each time (the desktop game without --seed).
    static std::uint64_t SeedFromClock();

    // The raw 64-bit output.
    std::uint64_t NextU64();

    // Uniform in [0, bound); 0 when bound is 0. Unbiased.
    std::uint64_t Below(std::uint64_t bound);

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);

    // Uniform float with both bounds included; the bounds may come in either order.
    float Range(float min, float max);

    // Uniform in [0, 1], both ends included.
    float Value();

    // Uniform point in the unit disc (boundary included).
    glm::vec2 InsideUnitCircle();

    Guid NewGuid();

    // A uniformly chosen element. The list must not be empty.
    template <class T>
    const T& Pick(const std::vector<T>& items) {
        assert(!items.empty());
        return items[static_cast<std::size_t>(Below(items.size()))];
    }

private:
    std::uint64_t seed_ = 0;
    std::array<std::uint64_t, 4> state_{};
};

}  // namespace platform
