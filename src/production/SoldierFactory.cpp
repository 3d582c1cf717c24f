/*
 * Creates the soldier a station has been paid for. Init keeps the station's record and passes it,
 * with the price settings and the soldier type, to the SoldierGenerator on the same object if
 * there is one. GenerateProduct has the army records create the soldier, moves it to the recruit
 * figure and resets the figure; CanCreate tells beforehand whether the records and the soldier's
 * template are there.
 */
#include "production/SoldierFactory.h"

#include "core/ArmyDataHandler.h"
#include "core/ArmyRoster.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/NavAgent.h"
#include "platform/Transform.h"
#include "production/DummyController.h"
#include "production/SoldierGenerator.h"

namespace Production {

void SoldierFactory::Init(const std::shared_ptr<GeneratorData>& generatorData) {
    if (!generatorData) return;
    data = generatorData;
    if (SoldierGenerator* generator = gameObject().GetComponent<SoldierGenerator>())
        generator->Init(generatorData, goldNeed, increment, soldierType);
}

bool SoldierFactory::CanCreate() const {
    return armyDataHandler != nullptr &&
           engine().templates().Has(std::string(DataManagement::Handlers::ArmyDataHandler::TemplatePrefix) +
                                    soldierType);
}

void SoldierFactory::GenerateProduct() {
    if (armyDataHandler == nullptr) return;
    platform::GameObject* const soldier = armyDataHandler->CreateSoldier(soldierType);
    if (soldier != nullptr) {
        const glm::vec3 where = dummy != nullptr && dummy->figureAgent != nullptr
                                    ? dummy->figureAgent->transform().position()
                                    : transform().position();
        // An agent is moved by its own teleport, so it stays on the walkable surface.
        if (platform::NavAgent* agent = soldier->GetComponentInChildren<platform::NavAgent>(true))
            agent->Warp(where);
        else
            soldier->transform().SetPosition(where);
        if (SoldierSpawn* spawn = soldier->GetComponentInChildren<SoldierSpawn>(true)) spawn->OnSpawn();
    }
    // Reset comes last because the soldier's position is read from the figure above; it also runs
    // when no soldier came out.
    if (dummy != nullptr) dummy->Reset();
}

}  // namespace Production
