#pragma once

#include <array>
#include <string_view>

// Every sound key the game plays. Each names a sound set at kSoundControllersPath + key; the
// check at load reports the keys of kPlayedSoundKeys that have no set. The dispatcher plays these
// constants and nothing else, so the list checked cannot drift from what is played.
inline constexpr std::string_view kSoundControllersPath = "SoundControllers/";

inline constexpr std::string_view kWoodHitKey = "wood_hit";
inline constexpr std::string_view kMetalHitKey = "metal_hit";
inline constexpr std::string_view kCornHitKey = "corn_hit";
inline constexpr std::string_view kWoodTakeKey = "wood_take";
inline constexpr std::string_view kMetalTakeKey = "metal_take";
inline constexpr std::string_view kCornTakeKey = "corn_take";
inline constexpr std::string_view kGoldTakeKey = "gold_take";
inline constexpr std::string_view kWoodFactoryKey = "wood_factory";
inline constexpr std::string_view kFishFactoryKey = "fish_factory";
inline constexpr std::string_view kUnlockSlotKey = "unlock_slot";
inline constexpr std::string_view kChargeKey = "charge";
inline constexpr std::string_view kWinKey = "win";
inline constexpr std::string_view kEnemyShipSinkKey = "enemy_ship_sink";
inline constexpr std::string_view kHitKey = "hit";
inline constexpr std::string_view kArrowShootKey = "arrow_shoot";
inline constexpr std::string_view kOrderCompleteKey = "order_complete";
inline constexpr std::string_view kHurtKey = "hurt";
inline constexpr std::string_view kKillKey = "kill";
inline constexpr std::string_view kDieKey = "die";
// The two music keys: played on the music bus and never started twice at once.
inline constexpr std::string_view kSeaMusicKey = "sea_music";
inline constexpr std::string_view kBattleMusicKey = "battle_music";

inline constexpr std::array kPlayedSoundKeys = {
    kWoodHitKey,       kMetalHitKey,    kCornHitKey,     kWoodTakeKey,      kMetalTakeKey, kCornTakeKey,
    kGoldTakeKey,      kWoodFactoryKey, kFishFactoryKey, kUnlockSlotKey,    kChargeKey,    kWinKey,
    kEnemyShipSinkKey, kHitKey,         kArrowShootKey,  kOrderCompleteKey, kHurtKey,      kKillKey,
    kDieKey,           kSeaMusicKey,    kBattleMusicKey,
};
