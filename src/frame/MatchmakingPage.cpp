/*
 * Stages a search for an opponent and then creates the match. Show fades the page in, splits the
 * name pool and fills in the user's side before it starts the Matchmaking routine, which draws
 * names and cups from what Show prepared and hands the last name to CreateMatch. The running
 * routine and Match::Instance together keep a second search out.
 */
#include "frame/MatchmakingPage.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "frame/Match.h"
#include "frame/MatchData.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

void MatchmakingPage::Show() {
    // A second tap while searching would make a second match.
    if (searching_.IsRunning() || Match::Instance != nullptr) return;
    if (_canvasGroup != nullptr) {
        _canvasGroup->interactable = true;
        _canvasGroup->blocksInput = true;
        platform::FadeTo(*_canvasGroup, 1.0f, kFadeSeconds);
    }
    if (page != nullptr) page->SetActive(true);

    _enemyNames.clear();
    const std::string_view pool =
        userNamePool != nullptr ? std::string_view(*userNamePool) : std::string_view();
    std::size_t start = 0;
    // The text after the last line break is taken as a name too, so even a null or empty pool
    // leaves one entry and the draw in Matchmaking has an index to pick.
    while (true) {
        const std::size_t end = pool.find('\n', start);
        _enemyNames.emplace_back(pool.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }

    _playerCups = leagueModel->value().cups;
    if (playerNameText != nullptr) playerNameText->text = userModel->value().name;
    if (playerCupText != nullptr) playerCupText->text = std::to_string(_playerCups);
    searching_ = StartRoutine(Matchmaking());
}

platform::Routine MatchmakingPage::Matchmaking() {
    platform::Random& random = engine().random();
    // Range's upper end is exclusive.
    const int flicks = random.Range(kFewestFlicks, kMostFlicks + 1);
    std::string chosen = "none";
    for (int i = 0; i < flicks; ++i) {
        chosen = _enemyNames[static_cast<std::size_t>(random.Range(0, static_cast<int>(_enemyNames.size())))];
        if (enemyNameText != nullptr) enemyNameText->text = chosen;
        // With 100 cups this draws 85 to 114; with 5 cups, 0 to 19.
        _enemyCups = random.Range(std::max(0, _playerCups - kCupsBelow), _playerCups + kCupsAbove + 1);
        if (enemyCupText != nullptr) enemyCupText->text = std::to_string(_enemyCups);
        co_await platform::WaitSeconds(kFlickSeconds);
    }
    co_await platform::WaitSeconds(kHoldSeconds);
    CreateMatch(std::move(chosen));
}

void MatchmakingPage::CreateMatch(std::string enemyName) {
    MatchData data;
    // The user goes in first and the bot second: ScoreboardManager::Show reads them by that
    // position.
    data.players.push_back({userModel->value().id, userModel->value().name, false});
    data.players.push_back({kBotUserId, std::move(enemyName), true});
    platform::GameObject& object = engine().CreateObject(kMatchObjectName);
    object.AddComponent<Match>().Init(std::move(data), *matchCountVariable);
}
