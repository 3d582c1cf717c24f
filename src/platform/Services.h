#pragma once

#include <cstdint>
#include <memory>

#include "platform/Analytics.h"
#include "platform/Device.h"
#include "platform/Haptics.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"

namespace platform {

// The platform services the game reaches through the engine. Headless runs and tests use the
// in-memory store and the recorders; the desktop app swaps in the file store and real devices.
struct Services {
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Haptics> haptics;
    std::unique_ptr<Device> device;
    std::unique_ptr<Input> input;
    std::unique_ptr<Random> random;

    static Services Headless(std::uint64_t seed);
};

}  // namespace platform
