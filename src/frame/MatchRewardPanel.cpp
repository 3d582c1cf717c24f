/*
 * Grants a match's reward and animates the outcome. Show is called by Match::End's lobby callback,
 * or by Start for an unfinished match. It reads the profile before and after granting through
 * UserManager and passes both readings to ShowExpProgress, whose tweens redraw the bar through
 * ShowExp.
 */
#include "frame/MatchRewardPanel.h"

#include <string>

#include "frame/Match.h"
#include "frame/MatchDriver.h"
#include "frame/UserManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/Tweens.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

// While Instance is set, the match delivers its own result. Without a UserManager the stored key
// is left in place, so the loss can still be counted at a later start.
void MatchRewardPanel::Start() {
    // A match the game was closed in the middle of is a lost one, shown like any other result.
    if (Match::Instance != nullptr || engine().FindObjectOfType<UserManager>() == nullptr) return;
    if (MatchDriver::TakeUnfinishedMatch(engine().store())) Show(MatchResultType::Lose);
}

// Each call grants the reward again, so call it once per result.
void MatchRewardPanel::Show(MatchResultType result) {
    if (_canvasGroup != nullptr) {
        _canvasGroup->interactable = true;
        _canvasGroup->blocksInput = true;
        engine().tweens().Kill(_canvasGroup);
        platform::FadeTo(*_canvasGroup, 1.0f, kFadeSeconds);
    }
    // Copied before the grants: the cup text shows new minus old, and the bar starts from the old
    // figures.
    const ExperienceModel oldExp = experienceModel != nullptr ? experienceModel->value() : ExperienceModel{};
    const LeagueModel oldCups = leagueModel != nullptr ? leagueModel->value() : LeagueModel{};

    if (auto* profile = engine().FindObjectOfType<UserManager>()) {
        profile->IncrementCup(RewardCups(result));
        profile->IncrementExp(RewardExp(result));
    }

    const LeagueModel newCups = leagueModel != nullptr ? leagueModel->value() : LeagueModel{};
    const ExperienceModel newExp = experienceModel != nullptr ? experienceModel->value() : ExperienceModel{};

    if (winTitle != nullptr) winTitle->SetActive(result == MatchResultType::Win);
    if (loseTitle != nullptr) loseTitle->SetActive(result == MatchResultType::Lose);
    if (drawTitle != nullptr) drawTitle->SetActive(result == MatchResultType::Draw);
    if (currentCupCountText != nullptr)
        currentCupCountText->text = std::to_string(newCups.cups - oldCups.cups);
    ShowExpProgress(oldExp.level, oldExp.exp, newExp.level, newExp.exp);
}

void MatchRewardPanel::ShowExp(int exp, int level) {
    // At level 3 with 75 exp the bar stands at 75 / 300 = 0.25; a level of 0 leaves it untouched
    // rather than dividing by zero.
    const int needed = level * 100;
    if (expBar != nullptr && needed > 0)
        expBar->SetValue(static_cast<float>(exp) / static_cast<float>(needed));
    if (expPercentText != nullptr) expPercentText->text = std::to_string(exp) + "/ " + std::to_string(needed);
}

void MatchRewardPanel::ShowExpProgress(int oldLevel, int oldExp, int nextLevel, int nextExp) {
    platform::Tweens& tweens = engine().tweens();
    // A count still running would keep writing to the same bar and texts, and a pulse cut short
    // would leave the level text enlarged, hence the scale reset.
    progress_.Kill();
    if (levelText != nullptr) {
        tweens.Kill(&levelText->transform());
        levelText->transform().SetLocalScale(glm::vec3(1.0f));
        levelText->text = std::to_string(oldLevel);
    }
    ShowExp(oldExp, oldLevel);

    if (nextLevel == oldLevel) {
        progress_ = tweens.Count(oldExp, nextExp, kSameLevelSeconds,
                                 [this, oldLevel](int exp) { ShowExp(exp, oldLevel); });
        progress_.SetLink(gameObject());
        return;
    }
    // Levels passed on the way are not shown one by one: the bar fills, the new level pulses, and
    // the bar fills again from empty.
    platform::Sequence sequence = tweens.CreateSequence();
    // From level 2 with 180 exp to level 3 with 30, the bar runs 180 to 200 of 200, then 0 to 30
    // of 300.
    sequence.Append(tweens.Count(oldExp, oldLevel * 100, kFillUpSeconds,
                                 [this, oldLevel](int exp) { ShowExp(exp, oldLevel); }));
    sequence.AppendInterval(kBeforeLevelSeconds);
    sequence.AppendCallback([this, nextLevel] {
        if (levelText != nullptr) levelText->text = std::to_string(nextLevel);
    });
    if (levelText != nullptr) {
        sequence.Append(tweens.Scale(levelText->transform(), kPulseScale, kPulseUpSeconds));
        sequence.Append(tweens.Scale(levelText->transform(), 1.0f, kPulseDownSeconds));
    } else {
        // Waits as long as the pulse would take, 0.2 + 0.3 s, so the timing is the same without a
        // level text.
        sequence.AppendInterval(kPulseUpSeconds + kPulseDownSeconds);
    }
    sequence.AppendInterval(kAfterPulseSeconds);
    sequence.Append(
        tweens.Count(0, nextExp, kNewLevelSeconds, [this, nextLevel](int exp) { ShowExp(exp, nextLevel); }));
    sequence.SetLink(gameObject());
    progress_ = sequence;
}

void MatchRewardPanel::Hide() {
    if (_canvasGroup == nullptr) return;
    // Input stops at once, while the fade still runs.
    _canvasGroup->interactable = false;
    _canvasGroup->blocksInput = false;
    engine().tweens().Kill(_canvasGroup);
    platform::FadeTo(*_canvasGroup, 0.0f, kFadeSeconds);
}

void MatchRewardPanel::ButtonAgain() {
    Hide();
    showMatchmaking.Invoke();
}

void MatchRewardPanel::ButtonBack() {
    Hide();
    showLeaderboard.Invoke();
}
