#pragma once

#include <vector>

#include "platform/Component.h"

namespace platform {
class Transform;
}

// The island layout: the direct children of `slots` are the slots, those of `crewSpawnPoints`
// the crew spawn points, both numbered by child order.
class IslandInformation : public platform::Component {
public:
    platform::Transform* crewSpawnPoints = nullptr;
    platform::Transform* slots = nullptr;

    std::vector<platform::Transform*> GetSlots() const { return GetChildObjects(slots); }
    std::vector<platform::Transform*> GetCrewSpawnPoints() const { return GetChildObjects(crewSpawnPoints); }
    static std::vector<platform::Transform*> GetChildObjects(const platform::Transform* parent);
};
