#pragma once

#include <vector>

#include "platform/Handle.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace DataManagement {

// The places of the current game scene where handlers build: the slots and the crew spawn points,
// numbered by child order. The handlers outlive the scene, so they hold this instead of the
// scene's objects; the bootstrap fills it at start-up, and once the scene is gone every lookup
// answers null and nothing is built.
class IslandSlots {
public:
    void SetSlots(const std::vector<platform::Transform*>& slots);
    void SetCrewSpawnPoints(const std::vector<platform::Transform*>& crewSpawnPoints);

    // Null when the number is out of range or the slot's object no longer exists.
    platform::Transform* Slot(int slotID) const;
    platform::Transform* CrewSpawnPoint(int botSpawnID) const;
    int slotCount() const { return static_cast<int>(slots_.size()); }
    int crewSpawnPointCount() const { return static_cast<int>(crewSpawnPoints_.size()); }

private:
    using Places = std::vector<platform::Handle<platform::GameObject>>;
    static Places Watch(const std::vector<platform::Transform*>& transforms);
    static platform::Transform* At(const Places& places, int index);

    Places slots_;
    Places crewSpawnPoints_;
};

}  // namespace DataManagement
