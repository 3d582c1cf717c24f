/*
 * Resolves an unlock key to a create call through a fixed table. CreateData scans the table, and
 * the matching route picks one handler pointer of the DataCreationHandler, which Call checks
 * before running the create operation. The slot number always goes along; the key goes along only
 * where one handler serves several keys. The pointers must be wired before the first unlock.
 */
#include "core/DataCreationHandler.h"

#include <array>
#include <string>

#include "core/BattleTriggerDataHandler.h"
#include "core/GeneratorDataHandler.h"
#include "core/HRDataHandler.h"
#include "core/ResourceSourceDataHandler.h"
#include "core/StoreDataHandler.h"
#include "core/WeaponGeneratorDataHandler.h"

namespace DataManagement::Handlers {

namespace {

// The lambdas capture nothing, which lets them convert to this plain function pointer; the
// handlers, key and slot come in as arguments.
struct Route {
    std::string_view key;
    // False when the handler for the key is not wired.
    bool (*create)(DataCreationHandler& handlers, const std::string& key, int slotID);
};

// Calls the create operation when the handler is there.
template <class Handler, class Create>
bool Call(Handler* handler, Create create) {
    if (handler == nullptr) return false;
    // What create returns is dropped, so true means only that it ran, even if CreateGeneratorData
    // built no object.
    create(*handler);
    return true;
}

// The size must match the list: a tenth route does not compile with 9, and a larger size would
// leave routes with an empty key and a null create, which an empty unlock key would match and
// call.
constexpr std::array<Route, 9> kRoutes{{
    {"Store", [](DataCreationHandler& h, const std::string&,
                 int slot) { return Call(h.storeDataHandler, [&](auto& d) { d.CreateStoreData(slot); }); }},
    {"Forest",
     [](DataCreationHandler& h, const std::string& key, int slot) {
         return Call(h.resourceSourceDataHandler, [&](auto& d) { d.CreateResourceSourceData(slot, key); });
     }},
    {"StoneMine",
     [](DataCreationHandler& h, const std::string& key, int slot) {
         return Call(h.resourceSourceDataHandler, [&](auto& d) { d.CreateResourceSourceData(slot, key); });
     }},
    {"CornFarm",
     [](DataCreationHandler& h, const std::string& key, int slot) {
         return Call(h.resourceSourceDataHandler, [&](auto& d) { d.CreateResourceSourceData(slot, key); });
     }},
    {"CrewHR",
     [](DataCreationHandler& h, const std::string&, int slot) {
         return Call(h.hrDataHandler, [&](auto& d) { d.CreateHirePlatformData(slot); });
     }},
    {"WeaponGenerator",
     [](DataCreationHandler& h, const std::string&, int slot) {
         return Call(h.weaponGeneratorDataHandler, [&](auto& d) { d.CreateWeaponGeneratorData(slot); });
     }},
    {"BattleTrigger",
     [](DataCreationHandler& h, const std::string&, int slot) {
         return Call(h.battleTriggerDataHandler, [&](auto& d) { d.CreateBattleTriggerData(slot); });
     }},
    {"ArcherGenerator",
     [](DataCreationHandler& h, const std::string& key, int slot) {
         // The key ends up in the record and completes the template path, so "ArcherGenerator" and
         // "WarriorGenerator" differ only there.
         return Call(h.generatorDataHandler, [&](auto& d) { d.CreateGeneratorData(slot, key); });
     }},
    {"WarriorGenerator",
     [](DataCreationHandler& h, const std::string& key, int slot) {
         return Call(h.generatorDataHandler, [&](auto& d) { d.CreateGeneratorData(slot, key); });
     }},
}};

}  // namespace

bool DataCreationHandler::CreateData(std::string_view unlockItemKey, int slotID) {
    for (const Route& route : kRoutes) {
        if (route.key == unlockItemKey) return route.create(*this, std::string(unlockItemKey), slotID);
    }
    return false;
}

}  // namespace DataManagement::Handlers
