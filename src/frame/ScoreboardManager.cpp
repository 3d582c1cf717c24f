/*
 * Drives the scoreboard from the current match's events. Awake hides the board, subscribes to the
 * match's begin and end and then fills in both sides; the begin starts a countdown routine that
 * ticks once a second, and the end stops it. Scores go to the side objects, which hold the totals
 * that GetResult compares. OnTimeUp tells the outside that the time is used up.
 */
#include "frame/ScoreboardManager.h"

#include <string>

#include "frame/Match.h"
#include "frame/ScoreBoardUser.h"
#include "platform/Engine.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

void ScoreboardManager::Awake() {
    if (_canvasGroup != nullptr) _canvasGroup->alpha = 0.0f;
    _remainingTime = kShownBeforeBegin;
    ShowTime();
    // The board belongs to a match; without one it stays hidden and silent.
    Match* match = Match::Instance;
    if (match == nullptr) return;
    ended_ = match->OnEnd.Subscribe([this] { OnEndMatch(); });
    begun_ = match->OnBegin.Subscribe([this] { OnBeginMatch(); });
    Show();
}

void ScoreboardManager::OnDestroy() {
    begun_.Reset();
    ended_.Reset();
}

void ScoreboardManager::Show() {
    const Match* match = Match::Instance;
    if (match == nullptr || match->Data.players.size() < 2) return;
    const MatchData::PlayerData& user = match->Data.players[0];
    const MatchData::PlayerData& opponent = match->Data.players[1];
    Init({user.UserID, user.Name, 0, true}, {opponent.UserID, opponent.Name, 0, false});
    if (_canvasGroup != nullptr) platform::FadeTo(*_canvasGroup, 1.0f, kFadeInSeconds);
}

void ScoreboardManager::Init(const ScoreBoardUserData& blue, const ScoreBoardUserData& red) {
    if (blueUser != nullptr) blueUser->Init(blue);
    if (redUser != nullptr) redUser->Init(red);
}

void ScoreboardManager::OnBeginMatch() {
    StartTimer();
}

void ScoreboardManager::OnEndMatch() {
    StopRoutine(_timerProgress);
    // The handle is cleared as well, since timerRunning reports whether it is set.
    _timerProgress.reset();
}

void ScoreboardManager::StartTimer() {
    const Match* match = Match::Instance;
    // A countdown still running would take seconds off the same _remainingTime, so it is stopped
    // before the new one starts.
    StopRoutine(_timerProgress);
    _timerProgress =
        StartRoutine(Countdown(match != nullptr ? match->Settings.MatchTime : kShownBeforeBegin));
}

platform::Routine ScoreboardManager::Countdown(int matchTime) {
    _remainingTime = matchTime;
    while (true) {
        // A match time of 60 shows 59s after the first wait and 0s after the sixtieth, when
        // OnTimeUp is called.
        co_await platform::WaitSeconds(1.0);
        --_remainingTime;
        ShowTime();
        // Only exactly 0 ends it: a match time below 1 would count on below zero.
        if (_remainingTime == 0) {
            if (OnTimeUp) OnTimeUp();
            co_return;
        }
    }
}

void ScoreboardManager::ShowTime() {
    if (remainingTimeText != nullptr) remainingTimeText->text = std::to_string(_remainingTime) + "s";
}

void ScoreboardManager::IncrementScore(Team team, int score, const glm::vec3& hitPosition) {
    ScoreBoardUser* side = team == Team::Blue ? blueUser : redUser;
    if (side != nullptr) side->IncrementScore(score, hitPosition);
}

MatchResultType ScoreboardManager::GetResult() const {
    // A side that is not wired counts as 0, so with neither one the result is a draw.
    const int blue = blueUser != nullptr ? blueUser->Data.Score : 0;
    const int red = redUser != nullptr ? redUser->Data.Score : 0;
    if (blue > red) return MatchResultType::Win;
    if (blue < red) return MatchResultType::Lose;
    return MatchResultType::Draw;
}
