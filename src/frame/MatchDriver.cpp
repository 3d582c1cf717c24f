#include "frame/MatchDriver.h"

#include <algorithm>
#include <cmath>

#include "characters/OwnerController.h"
#include "frame/Match.h"
#include "frame/ScoreBoardUser.h"
#include "frame/ScoreboardManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "platform/Transform.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

void MatchDriver::Awake() {
    Match* match = Match::Instance;
    if (match == nullptr) return;
    if (firstTimeClickEvent != nullptr) touched_ = firstTimeClickEvent->Subscribe([this] { OnFirstTouch(); });
    begun_ = match->OnBegin.Subscribe([this] { OnMatchBegin(); });
    ended_ = match->OnEnd.Subscribe([this] { OnMatchEnd(); });
    if (scoreboard != nullptr) scoreboard->OnTimeUp = [this] { OnTimeUp(); };
}

void MatchDriver::Start() {
    if (Match::Instance == nullptr) return;
    if (player == nullptr) player = engine().FindObjectOfType<OwnerController>();
    if (player == nullptr || player->goldStack == nullptr) return;
    // Only coins landing on the player's gold count: store pay, treasure and loose coins. Coins
    // the player pays into stations leave from the player and never land there.
    const platform::Handle<MatchDriver> self(this);
    player->goldStack->onStartItem.Add([self](StackItem* coin) {
        if (self && coin != nullptr) self->OnCoinSent(*coin);
    });
    player->goldStack->onAddItem.Add([self](StackItem* coin) {
        if (self && coin != nullptr) self->OnCoinLanded(*coin);
    });
}

void MatchDriver::OnDestroy() {
    touched_.Reset();
    begun_.Reset();
    ended_.Reset();
    if (scoreboard != nullptr) scoreboard->OnTimeUp = nullptr;
}

void MatchDriver::OnFirstTouch() {
    if (Match* match = Match::Instance; match != nullptr && match->State != MatchState::End) match->Begin();
}

void MatchDriver::OnMatchBegin() {
    // One draw of the game's numbers seeds the opponent, so a run with a seed plays the same match
    // again while the opponent's own draws leave the island's untouched.
    random_.Reseed(engine().random().NextU64());
    strength_ = random_.Range(rules.strengthMin, rules.strengthMax);
    begunAt_ = engine().time().time;
    platform::KeyValueStore& store = engine().store();
    store.SetInt(kUnfinishedMatchKey, 1);
    store.Flush();
    StopRoutine(opponent_);
    opponent_ = StartRoutine(Opponent());
}

void MatchDriver::OnMatchEnd() {
    StopRoutine(opponent_);
    opponent_.reset();
    TakeUnfinishedMatch(engine().store());
}

void MatchDriver::OnTimeUp() {
    Match* match = Match::Instance;
    if (match == nullptr || scoreboard == nullptr) return;
    match->End(scoreboard->GetResult());
}

bool MatchDriver::Playing() const {
    const Match* match = Match::Instance;
    return match != nullptr && match->State == MatchState::Begin && scoreboard != nullptr;
}

void MatchDriver::OnCoinSent(StackItem& coin) {
    // A coin that never landed (taken on the way, or destroyed) is forgotten here.
    const std::vector<StackUpdateItem>& flying = player->goldStack->UpdateItems;
    std::erase_if(coinOrigins_, [&flying](const CoinOrigin& origin) {
        return !origin.coin ||
               std::none_of(flying.begin(), flying.end(), [&origin](const StackUpdateItem& f) {
                   return f.Item.get() == origin.coin.get();
               });
    });
    coinOrigins_.push_back({platform::Handle<StackItem>(&coin), coin.transform().position()});
}

void MatchDriver::OnCoinLanded(StackItem& coin) {
    // The coin counts once it is the player's, and its points show where it was earned (the
    // store's pay point, the treasure, the ground), not at the player it has flown to.
    glm::vec3 earnedAt = coin.transform().position();
    const auto origin = std::find_if(coinOrigins_.begin(), coinOrigins_.end(),
                                     [&coin](const CoinOrigin& o) { return o.coin.get() == &coin; });
    if (origin != coinOrigins_.end()) {
        earnedAt = origin->position;
        coinOrigins_.erase(origin);
    }
    if (!Playing() || rules.pointsPerCoin <= 0) return;
    scoreboard->IncrementScore(Team::Blue, rules.pointsPerCoin, earnedAt);
}

platform::Routine MatchDriver::Opponent() {
    while (true) {
        co_await platform::WaitSeconds(random_.Range(rules.scoreGapMin, rules.scoreGapMax));
        if (!Playing() || scoreboard->blueUser == nullptr || scoreboard->redUser == nullptr) continue;
        const double elapsed = engine().time().time - begunAt_;
        const double user = std::max<double>(scoreboard->blueUser->Data.Score, rules.leastPace * elapsed);
        const int aim = static_cast<int>(std::floor(strength_.value_or(1.0f) * user));
        const int score = std::min(aim - scoreboard->redUser->Data.Score, rules.largestScore);
        if (score > 0) scoreboard->IncrementScore(Team::Red, score, glm::vec3(0.0f));
    }
}

bool MatchDriver::HasUnfinishedMatch(const platform::KeyValueStore& store) {
    return store.HasKey(kUnfinishedMatchKey);
}

bool MatchDriver::TakeUnfinishedMatch(platform::KeyValueStore& store) {
    if (!store.HasKey(kUnfinishedMatchKey)) return false;
    store.DeleteKey(kUnfinishedMatchKey);
    store.Flush();
    return true;
}
