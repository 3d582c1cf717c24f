/*
 * Switches a character's tool objects by item type; tools sharing a type show together, and a type
 * none of them matches hides them all.
 */
#include "economy/ToolHandler.h"

#include "platform/GameObject.h"

namespace ResourceSource {

void ToolHandler::SetToolActive(std::string_view itemType) {
    for (const Tool& tool : tools) {
        if (tool.object != nullptr) tool.object->SetActive(tool.IsFor(itemType));
    }
}

void ToolHandler::DisableAllTools() {
    for (const Tool& tool : tools) {
        if (tool.object != nullptr) tool.object->SetActive(false);
    }
}

}  // namespace ResourceSource
