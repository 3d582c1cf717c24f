#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "frame/MatchResultType.h"
#include "frame/ScoreBoardUserData.h"
#include "frame/Team.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Routine.h"

namespace platform {
class FadeGroup;
class Text;
}  // namespace platform
class Match;
class ScoreBoardUser;

// The match's scoreboard in the game scene: the user (blue) against the opponent (red) and the
// time left. It needs the current match when it is created; the countdown starts when the match
// begins and stops when it ends.
class ScoreboardManager : public platform::Component {
public:
    // What the board shows until the match begins.
    static constexpr int kShownBeforeBegin = 60;
    static constexpr double kFadeInSeconds = 0.5;

    platform::Text* remainingTimeText = nullptr;
    ScoreBoardUser* blueUser = nullptr;
    ScoreBoardUser* redUser = nullptr;
    platform::FadeGroup* _canvasGroup = nullptr;
    // Called once, when the countdown reaches 0.
    std::function<void()> OnTimeUp;

    void Awake() override;
    void OnDestroy() override;

    void Show();
    void Init(const ScoreBoardUserData& blue, const ScoreBoardUserData& red);
    void OnBeginMatch();
    void OnEndMatch();
    void StartTimer();
    void IncrementScore(Team team, int score, const glm::vec3& hitPosition);
    MatchResultType GetResult() const;

    int remainingTime() const { return _remainingTime; }
    bool timerRunning() const { return static_cast<bool>(_timerProgress); }

private:
    platform::Routine Countdown(int matchTime);
    void ShowTime();

    int _remainingTime = kShownBeforeBegin;
    platform::RoutineHandle _timerProgress;
    platform::Subscription begun_;
    platform::Subscription ended_;
};
