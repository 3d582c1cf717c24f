/*
 * Keeps one map island's look, cross and button in step with the defeat flags and the raft level,
 * and runs the tap that begins a battle. Awake loads the look; SetInfo, called after it, stores
 * the island's description and applies the beaten state. A tap hands that stored description to
 * BattleManager first, then fills the circle, and the end of the fill raises closeBattleMapEvent.
 */
#include "battle/EnemyInfoHandler.h"

#include <string>

#include "battle/BattleManager.h"
#include "battle/DummyEnemyInfo.h"
#include "battle/IEnemyInfoPanel.h"
#include "core/ChapterDataHandler.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

void EnemyInfoHandler::Awake() {
    UpdateShipVisuals();
    if (platform::Variable<int>* level = shipLevel.variable()) {
        levelSubscription_ = level->Changed.Subscribe([this](const int&) {
            UpdateShipVisuals();
            // The new look comes without the island's cross.
            crossObject = _cross;
            if (_cross != nullptr) _cross->SetActive(IsDefeated());
        });
    }
}

void EnemyInfoHandler::OnDestroy() {
    levelSubscription_.Reset();
}

void EnemyInfoHandler::UpdateShipVisuals() {
    if (shipParent == nullptr) return;
    const std::string path = "DummyIslands/" + std::to_string(shipLevel.value());
    platform::GameObject* look = engine().Instantiate(path, shipParent);
    // The old look is destroyed only once a new one exists; if none could be made, _cross and
    // _checkCanvas go on pointing into the old one.
    if (look == nullptr) return;
    if (DummyEnemyInfo* previous = _currentShip.get()) engine().Destroy(&previous->gameObject());
    _currentShip = look->GetComponent<DummyEnemyInfo>();
    _checkCanvas = _currentShip ? _currentShip->checkCanvas : nullptr;
    _cross = _currentShip ? _currentShip->cross : nullptr;
}

// Without the data handler, or with a negative index, the island counts as open. With 3 flags
// saved, index 2 reads the last flag and index 3 is open.
bool EnemyInfoHandler::IsDefeated() const {
    if (chapterDataHandler == nullptr || index < 0) return false;
    const auto& flags = chapterDataHandler->chapterStatus.enemyDefeatStatuses;
    // A saved list cut short counts its missing places as open.
    return static_cast<std::size_t>(index) < flags.size() && flags[static_cast<std::size_t>(index)];
}

void EnemyInfoHandler::SetInfo(const IslandInfo& info) {
    const bool beaten = IsDefeated();
    _islandInfo = info;
    if (_checkCanvas != nullptr) _checkCanvas->SetEnabled(true);
    crossObject = _cross;
    if (crossObject != nullptr) crossObject->SetActive(beaten);
    // A beaten island is no button at all: neither tappable nor drawn as one, so its cross
    // reads plainly.
    if (button != nullptr) {
        button->interactable = !beaten;
        button->SetEnabled(!beaten);
    }
    if (defaultInfoPanel != nullptr) defaultInfoPanel->FillInfo(info, beaten, index);
}

void EnemyInfoHandler::StartBattle() {
    // _selecting holds through both the fill and the fade-out, so further taps are ignored for
    // about 0.6 seconds at the default animationDuration of 0.3.
    if (IsDefeated() || _selecting) return;
    StartBattleProgress();
}

void EnemyInfoHandler::StartBattleProgress() {
    if (BattleManager::Instance != nullptr) BattleManager::Instance->OnBattleStarted(_islandInfo);
    ShowSelectionCircle();
}

void EnemyInfoHandler::ShowSelectionCircle() {
    // With no circle to wait for, the map is told to close at once and _selecting is never set.
    if (circleImage == nullptr) {
        BattleStart();
        return;
    }
    _selecting = true;
    platform::Image* circle = circleImage;
    const float seconds = animationDuration;
    platform::FillTo(*circle, 1.0f, seconds).SetLink(gameObject()).OnComplete([this, circle, seconds] {
        glm::vec4 clear = circle->color;
        clear.a = 0.0f;
        platform::ColorTo(*circle, clear, seconds).SetLink(gameObject()).OnComplete([this, circle] {
            // Emptied and made opaque again, so the next tap has a circle that can be seen
            // filling.
            circle->SetFillAmount(0.0f);
            circle->color.a = 1.0f;
            _selecting = false;
        });
        // Runs when the fill ends, with the fade-out only just started, so the closing of the map
        // does not wait for the fade.
        BattleStart();
    });
}

void EnemyInfoHandler::BattleStart() {
    if (closeBattleMapEvent != nullptr) closeBattleMapEvent->Raise();
}
