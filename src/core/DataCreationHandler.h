#pragma once

#include <string_view>

namespace DataManagement::Handlers {

class StoreDataHandler;
class ResourceSourceDataHandler;
class HRDataHandler;
class WeaponGeneratorDataHandler;
class BattleTriggerDataHandler;
class GeneratorDataHandler;

// Turns a paid unlock point's key into a station record in the right handler, which builds the
// station on the slot at once.
class DataCreationHandler {
public:
    // Keys are compared exactly, case included. False, creating nothing, for any other key.
    bool CreateData(std::string_view unlockItemKey, int slotID);

    StoreDataHandler* storeDataHandler = nullptr;
    ResourceSourceDataHandler* resourceSourceDataHandler = nullptr;
    HRDataHandler* hrDataHandler = nullptr;
    WeaponGeneratorDataHandler* weaponGeneratorDataHandler = nullptr;
    BattleTriggerDataHandler* battleTriggerDataHandler = nullptr;
    GeneratorDataHandler* generatorDataHandler = nullptr;
};

}  // namespace DataManagement::Handlers
