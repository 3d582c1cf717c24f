#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "frame/MatchResultType.h"
#include "frame/MatchRules.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Random.h"
#include "platform/Routine.h"

namespace platform {
class KeyValueStore;
}
class Match;
class OwnerController;
class ScoreboardManager;
class StackItem;

// Plays the current match in the game scene: the player's first touch begins it, every coin that
// lands on the player's gold scores for the user, a seeded model scores for the opponent, and the
// end of the countdown ends the match with the scoreboard's result. Without a match it does
// nothing.
class MatchDriver : public platform::Component {
public:
    // Set while a begun match has not ended: a game closed in the middle of a match finds it at
    // its next start and counts the match as lost.
    static constexpr const char* kUnfinishedMatchKey = "match_unfinished";

    ScoreboardManager* scoreboard = nullptr;
    platform::Channel<>* firstTimeClickEvent = nullptr;
    // Found in the scene at start when left null.
    OwnerController* player = nullptr;
    MatchRules rules;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnFirstTouch();
    void OnMatchBegin();
    void OnMatchEnd();
    void OnTimeUp();
    void OnCoinSent(StackItem& coin);
    void OnCoinLanded(StackItem& coin);

    // The opponent's strength of this match, once it has begun.
    std::optional<float> strength() const { return strength_; }

    static bool HasUnfinishedMatch(const platform::KeyValueStore& store);
    // Forgets the unfinished match; true when there was one.
    static bool TakeUnfinishedMatch(platform::KeyValueStore& store);

private:
    platform::Routine Opponent();
    bool Playing() const;

    // Where each coin on its way to the player was earned: its points text starts there.
    struct CoinOrigin {
        platform::Handle<StackItem> coin;
        glm::vec3 position{0.0f};
    };
    std::vector<CoinOrigin> coinOrigins_;
    platform::Random random_{0};
    std::optional<float> strength_;
    double begunAt_ = 0.0;
    platform::RoutineHandle opponent_;
    platform::Subscription touched_;
    platform::Subscription begun_;
    platform::Subscription ended_;
};
