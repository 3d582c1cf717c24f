#include "audio/HapticManager.h"

// Placeholder bodies until the dispatcher lands: it reacts to nothing.

void HapticManager::Start() {}
void HapticManager::OnDestroy() {}
void HapticManager::OnMusicSettingsChange(bool) {}
void HapticManager::OnUnlockPointTrigger() {}
void HapticManager::OnResourceCollect(const std::string&) {}
void HapticManager::OnItemTransfer(StackItem*) {}
void HapticManager::OnGenerateItem(StackItem*) {}
void HapticManager::OnUnlockASlot(int) {}
void HapticManager::OnBattleModeChange(bool) {}
void HapticManager::OnBattleStart() {}
void HapticManager::OnBattleEnd() {}
void HapticManager::OnVictory() {}
void HapticManager::OnSinkEvent() {}
void HapticManager::OnOwnerHitEvent(const HitInfo&) {}
void HapticManager::OnCrewHitEvent(const HitInfo&) {}
void HapticManager::OnArrowShoot() {}
void HapticManager::OnOrderComplete() {}
void HapticManager::OnReceiveDamage() {}
void HapticManager::OnKillEnemy() {}
void HapticManager::OnDeath() {}
void HapticManager::OnHealthChange(platform::IntPair) {}
