#pragma once

#include "core/GameSettings.h"
#include "frame/MatchData.h"
#include "frame/MatchResultType.h"
#include "frame/MatchState.h"
#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Variable.h"

// One match against a generated opponent. It lives on its own object that survives scene loads:
// it loads the island, runs Created -> Loaded -> Begin -> End, and on its end goes back to the
// lobby, where the results panel shows the outcome.
class Match : public platform::Component {
public:
    static Match* Instance;

    MatchState State = MatchState::Created;
    platform::Channel<> OnBegin;
    platform::Channel<> OnEnd;
    MatchData Data;
    GameSettings Settings;

    // The scenes a match moves between.
    static constexpr const char* kGameScene = "Game";
    static constexpr const char* kLobbyScene = "Lobby";

    void Init(MatchData data, platform::Variable<int>& matchCountVariable);
    void SetState(MatchState state);
    void Begin();
    void End(MatchResultType result);

    void OnDestroy() override;

private:
    platform::Variable<int>* _matchCountVariable = nullptr;
};
