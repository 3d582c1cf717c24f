/*
 * Fills every member of Services, so a headless run finds none of them null; the seed goes to
 * Random alone.
 */
#include "platform/Services.h"

#include "platform/MemoryKeyValueStore.h"

namespace platform {

Services Services::Headless(std::uint64_t seed) {
    Services services;
    services.store = std::make_unique<MemoryKeyValueStore>();
    services.analytics = std::make_unique<AnalyticsRecorder>();
    services.haptics = std::make_unique<HapticsRecorder>();
    services.device = std::make_unique<Device>();
    services.input = std::make_unique<Input>();
    services.random = std::make_unique<Random>(seed);
    return services;
}

}  // namespace platform
