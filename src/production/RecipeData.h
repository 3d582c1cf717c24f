#pragma once

#include <vector>

#include "core/ClientData.h"

namespace Production {

// The kind of weapon a level makes. The station itself always drops a "WeaponBox".
enum class WeaponType { None = 0, Sword = 1, SwordShield = 2, SwordShieldHelmet = 3 };

// One level's recipe: line i is fed into input pile i.
struct RecipeData {
    std::vector<Product> requirements;
    WeaponType finalProduct = WeaponType::None;
};

}  // namespace Production
