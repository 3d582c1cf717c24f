#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/RecordOwner.h"
#include "core/StationRecords.h"
#include "platform/Component.h"
#include "platform/Handle.h"

namespace DataManagement::Handlers {
class ArmyDataHandler;
}
namespace platform {
class Transform;
}
class CrewController;

namespace Production {

class DummyController;

// A soldier generator's settings and the creation of the soldier it has been paid for. The
// generator records build the station from "Generators/" + key and hand it its record here.
class SoldierFactory : public platform::Component, public RecordOwner<GeneratorData> {
public:
    std::shared_ptr<GeneratorData> data;
    DataManagement::Handlers::ArmyDataHandler* armyDataHandler = nullptr;
    // "Warrior" or "Archer".
    std::string soldierType;
    // Base price of a recruit, and the rise per soldier of this type in the army.
    int goldNeed = 0;
    int increment = 0;
    DummyController* dummy = nullptr;
    // Kept by the template; the soldier appears where the figure stands and the army gives it
    // its stand.
    platform::Transform* soldierSpawnPosition = nullptr;
    platform::Transform* soldierStandPosition = nullptr;
    std::vector<platform::Handle<CrewController>> _insideCrews;

    void Init(const std::shared_ptr<GeneratorData>& generatorData) override;
    // Creates the paid soldier where the figure stands and sends it to the army.
    void GenerateProduct();
    // Whether a paid recruit would become a soldier: without the army records or the soldier's
    // template the gold would buy nothing.
    bool CanCreate() const;
};

}  // namespace Production
