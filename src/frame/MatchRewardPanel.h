#pragma once

#include <array>

#include "frame/ExperienceModel.h"
#include "frame/LeagueModel.h"
#include "frame/MatchResultType.h"
#include "platform/CallbackList.h"
#include "platform/Component.h"
#include "platform/Tween.h"
#include "platform/Variable.h"

namespace platform {
class FadeGroup;
class GameObject;
class Slider;
class Text;
}  // namespace platform

// The results panel of the lobby: the outcome, the cups gained and the experience bar moving to
// the new level. Showing it grants the result's reward to the profile.
class MatchRewardPanel : public platform::Component {
public:
    static constexpr double kFadeSeconds = 0.2;
    static constexpr double kSameLevelSeconds = 1.0;
    static constexpr double kFillUpSeconds = 0.5;
    static constexpr double kBeforeLevelSeconds = 0.1;
    static constexpr float kPulseScale = 2.0f;
    static constexpr double kPulseUpSeconds = 0.2;
    static constexpr double kPulseDownSeconds = 0.3;
    static constexpr double kAfterPulseSeconds = 0.25;
    static constexpr double kNewLevelSeconds = 0.5;

    // By MatchResultType: Draw, Win, Lose.
    static constexpr std::array<int, 3> _rewardCups{5, 10, 2};
    static constexpr std::array<int, 3> _rewardExp{25, 50, 10};

    platform::GameObject* winTitle = nullptr;
    platform::GameObject* loseTitle = nullptr;
    platform::GameObject* drawTitle = nullptr;
    platform::Text* currentCupCountText = nullptr;
    platform::Variable<LeagueModel>* leagueModel = nullptr;
    platform::Variable<ExperienceModel>* experienceModel = nullptr;
    platform::FadeGroup* _canvasGroup = nullptr;
    platform::Slider* expBar = nullptr;
    platform::Text* levelText = nullptr;
    platform::Text* expPercentText = nullptr;
    // What the two buttons open after the panel hides: the matchmaking page and the leaderboard
    // (bound by the lobby, which knows those screens).
    platform::CallbackList<> showMatchmaking;
    platform::CallbackList<> showLeaderboard;

    // Counts a match the game was closed in the middle of. On the first frame, not when created:
    // a profile made with the same scene must have loaded before anything is granted to it.
    void Start() override;

    void Show(MatchResultType result);
    void ShowExpProgress(int oldLevel, int oldExp, int nextLevel, int nextExp);
    void Hide();
    void ButtonAgain();
    void ButtonBack();

    static int RewardCups(MatchResultType result) { return _rewardCups[static_cast<int>(result)]; }
    static int RewardExp(MatchResultType result) { return _rewardExp[static_cast<int>(result)]; }

private:
    void ShowExp(int exp, int level);

    platform::TweenHandle progress_;
};
