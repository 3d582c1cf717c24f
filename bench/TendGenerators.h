#pragma once

#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "production/WeaponGenerator.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace bench_island {

// Feeds each generator what its recipe asks for, as carriers would bring it, and takes its boxes
// away; returns how many boxes it took. Keeps the crafting going in a benchmark; none of it is
// the game's own per-frame work.
inline int TendGenerators(platform::Engine& engine,
                          const std::vector<Production::WeaponGenerator*>& generators) {
    int boxes = 0;
    for (Production::WeaponGenerator* generator : generators) {
        const auto& lines = generator->_recipe.requirements;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            StackController& pile = *generator->receivedItemStacks[i];
            while (pile.data->itemData.size() < static_cast<std::size_t>(lines[i].amount)) {
                auto record = std::make_shared<StackItemData>();
                record->type = lines[i].type;
                StackItem* item = pile.GenerateItem(record);
                item->transform().SetPosition(pile.transform().position() + glm::vec3(0.0f, 2.0f, 0.0f));
                if (!pile.AddItem(item)) break;
            }
        }
        while (StackItem* box = generator->generatedItemStack->TakeLastItem()) {
            ++boxes;
            engine.Destroy(&box->gameObject());
        }
    }
    return boxes;
}

}  // namespace bench_island
