#pragma once

#include <glm/glm.hpp>

#include "characters/OwnerController.h"
#include "platform/Engine.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/Variable.h"
#include "stack/StackController.h"

namespace testing_support {

// A player body tagged "Player" at `where`, whose gold count is `gold`, set to `coins`: what a
// station that takes gold coin by coin sees of the player.
inline platform::GameObject& MakePayingPlayer(platform::Engine& engine, const glm::vec3& where,
                                              platform::Variable<int>& gold, int coins) {
    platform::GameObject& object = engine.CreateObject("Player");
    object.SetTag("Player");
    object.transform().SetPosition(where);
    object.AddComponent<platform::Rigidbody>().isKinematic = true;
    object.AddComponent<platform::SphereCollider>().SetRadius(0.4f);
    platform::GameObject& goldObject = engine.CreateObject("GoldStack", &object.transform());
    auto& goldStack = goldObject.AddComponent<StackController>();
    goldStack.itemLimit = 100;
    auto& owner = object.AddComponent<OwnerController>();
    owner.goldStack = &goldStack;
    owner.gold = &gold;
    gold.SetValue(coins);
    return object;
}

}  // namespace testing_support
