/*
 * Turns lists of transforms into handles on their game objects and answers lookups by number.
 * Setting a list replaces the previous one whole, and both kinds of place share the same bounds
 * and lifetime checks.
 */
#include "core/IslandSlots.h"

#include "platform/GameObject.h"

namespace DataManagement {

void IslandSlots::SetSlots(const std::vector<platform::Transform*>& slots) {
    slots_ = Watch(slots);
}

void IslandSlots::SetCrewSpawnPoints(const std::vector<platform::Transform*>& crewSpawnPoints) {
    crewSpawnPoints_ = Watch(crewSpawnPoints);
}

platform::Transform* IslandSlots::Slot(int slotID) const {
    return At(slots_, slotID);
}

platform::Transform* IslandSlots::CrewSpawnPoint(int botSpawnID) const {
    return At(crewSpawnPoints_, botSpawnID);
}

IslandSlots::Places IslandSlots::Watch(const std::vector<platform::Transform*>& transforms) {
    Places places;
    places.reserve(transforms.size());
    for (platform::Transform* transform : transforms) {
        // A null transform still takes an entry; skipping it would shift the numbers of all places
        // after it, which saved records refer to.
        places.emplace_back(transform != nullptr ? &transform->gameObject() : nullptr);
    }
    return places;
}

platform::Transform* IslandSlots::At(const Places& places, int index) {
    // With 8 places, 0 to 7 are valid; -1 and 8 give null.
    if (index < 0 || index >= static_cast<int>(places.size())) return nullptr;
    platform::GameObject* const object = places[static_cast<std::size_t>(index)].get();
    return object != nullptr ? &object->transform() : nullptr;
}

}  // namespace DataManagement
