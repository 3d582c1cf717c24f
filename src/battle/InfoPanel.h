#pragma once

#include <glm/glm.hpp>

#include "battle/IEnemyInfoPanel.h"
#include "platform/Component.h"

namespace platform {
class Canvas;
class GameObject;
class Text;
}  // namespace platform
namespace DataManagement::Handlers {
class ArmyDataHandler;
}

// A map island's danger and reward. The danger is coloured against the crew that would sail:
// the army and the player character.
class InfoPanel : public platform::Component, public IEnemyInfoPanel {
public:
    static constexpr glm::vec4 EvenColor{1.0f, 1.0f, 1.0f, 1.0f};

    platform::Text* dangerLevel = nullptr;
    platform::Text* goldAmount = nullptr;
    glm::vec4 safeColor{0.35f, 0.9f, 0.4f, 1.0f};
    glm::vec4 dangerColor{0.95f, 0.25f, 0.2f, 1.0f};
    platform::GameObject* infoObject = nullptr;  // hidden for a beaten island
    const DataManagement::Handlers::ArmyDataHandler* armyDataHandler = nullptr;

    void Awake() override;
    void FillInfo(const IslandInfo& info, bool isAlreadyDefeated, int index) override;
    // The soldiers of the saved army and the player character.
    int CrewCount() const;

private:
    platform::Canvas* _canvas = nullptr;
};
