/*
 * Carries one match across two scene loads and announces its state changes. Init publishes it
 * through Instance and loads the game scene; Begin and End raise their events. The lobby load
 * started by End hands the result to the panel, then destroys the match's object.
 */
#include "frame/Match.h"

#include <utility>

#include "frame/MatchRewardPanel.h"
#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

Match* Match::Instance = nullptr;

void Match::Init(MatchData data, platform::Variable<int>& matchCountVariable) {
    Instance = this;
    _matchCountVariable = &matchCountVariable;
    Data = std::move(data);
    engine().DontDestroyOnLoad(gameObject());
    Settings = engine().assets().Object<GameSettings>("GameSettings");
    platform::Handle<Match> self(this);
    engine().LoadSceneAsync(kGameScene, [self] {
        // A match that has begun or ended during the load must not drop back to Loaded.
        if (self && self->State == MatchState::Created) self->SetState(MatchState::Loaded);
    });
}

void Match::SetState(MatchState state) {
    if (state == State) return;
    State = state;
    if (state == MatchState::End) OnEnd.Raise();
    if (state == MatchState::Begin) OnBegin.Raise();
}

void Match::Begin() {
    if (State == MatchState::Begin) return;
    State = MatchState::Begin;
    OnBegin.Raise();
}

void Match::End(MatchResultType result) {
    if (State != MatchState::End) {
        State = MatchState::End;
        OnEnd.Raise();
    }
    platform::Handle<Match> self(this);
    engine().LoadSceneAsync(kLobbyScene, [self, result] {
        if (!self) return;
        if (auto* panel = self->engine().FindObjectOfType<MatchRewardPanel>()) panel->Show(result);
        // Instance lasts until the panel has its result, and is left alone if another match has
        // replaced it.
        if (Instance == self.get()) Instance = nullptr;
        self->engine().Destroy(&self->gameObject());
    });
}

void Match::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
