#pragma once

#include <array>
#include <string_view>

// Every sound key the game plays. Each names a sound set at kSoundControllersPath + key; the
// check at load reports the keys of this list that have no set.
inline constexpr std::string_view kSoundControllersPath = "SoundControllers/";

inline constexpr std::array<std::string_view, 21> kPlayedSoundKeys = {
    "wood_hit",
    "metal_hit",
    "corn_hit",
    "wood_take",
    "metal_take",
    "corn_take",
    "gold_take",
    "wood_factory",
    "fish_factory",
    "unlock_slot",
    "charge",
    "win",
    "enemy_ship_sink",
    "hit",
    "arrow_shoot",
    "order_complete",
    "hurt",
    "kill",
    "die",
    "sea_music",
    "battle_music",
};

// The two music keys: played on the music bus and never started twice at once.
inline constexpr std::string_view kSeaMusicKey = "sea_music";
inline constexpr std::string_view kBattleMusicKey = "battle_music";
