#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Variable.h"

namespace platform {
class GameObject;
}

namespace ResourceSource {

// A tool a harvester holds: an object of the character (an axe, a pickaxe...) and the item type it
// is swung at.
struct Tool {
    platform::Variable<std::string>* itemType = nullptr;
    platform::GameObject* object = nullptr;

    bool IsFor(std::string_view type) const { return itemType != nullptr && itemType->value() == type; }
};

// Shows the tool that fits what the character is harvesting, and hides the others.
class ToolHandler : public platform::Component {
public:
    std::vector<Tool> tools;

    // Shows every tool for exactly that item type and hides every other.
    void SetToolActive(std::string_view itemType);
    void DisableAllTools();
};

}  // namespace ResourceSource
