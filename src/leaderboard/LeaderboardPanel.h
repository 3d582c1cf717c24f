#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame/LeagueModel.h"
#include "frame/UserModel.h"
#include "leaderboard/LeaderboardItem.h"
#include "leaderboard/LeaderboardManager.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Variable.h"

namespace platform {
class FadeGroup;
class GameObject;
struct Template;
}  // namespace platform

namespace Game::Script::Leaderboard {

// The leaderboard as a scrolling list of rows, centred on the user's row. Opened after a match
// (Init(true)) it lifts the user's row out of the list and drops it at its new place when the
// user has climbed.
class LeaderboardPanel : public platform::Component {
public:
    // The list's row height, which the spacer of the jump matches.
    static constexpr float RowHeight = 152.0f;

    // The list content (with a VerticalLayout): rows are its children, and moving it (its
    // UiRect) scrolls the list.
    platform::GameObject* contextPanel = nullptr;
    const platform::Template* selfItemTemplate = nullptr;
    const platform::Template* otherItemTemplate = nullptr;
    platform::FadeGroup* canvasGroup = nullptr;
    // Marks the height at which the list centres a row.
    platform::GameObject* centerPoint = nullptr;
    // A layer over the list for the flying row and the parked spacer.
    platform::GameObject* jumpObjectParent = nullptr;
    platform::GameObject* emptyObject = nullptr;
    platform::Variable<LeagueModel>* leagueModel = nullptr;
    platform::Variable<UserModel>* userModel = nullptr;
    // What the manager is made with besides the user's name.
    LeaderboardManager::Context managerContext;

    // After the profile: the manager is made with the user's name.
    int ExecutionOrder() const override { return 1; }
    void Awake() override;

    void Init(bool autoShow);
    void Show();
    void Hide();
    platform::Routine Jump();
    platform::Routine LookTarget(platform::GameObject* target, float duration);
    platform::Routine SetEmptySpaceHeight(float startValue, float finalValue, float duration);

    const std::vector<LeaderboardItem*>& items() const { return _items; }
    LeaderboardItem* selfItem() const { return _selfItem; }
    LeaderboardManager* manager() const { return _leaderBoardManager.get(); }
    // From the start of a climb until the row has landed and the list has come to rest on it.
    bool climbing() const { return _climbing; }

private:
    platform::Routine JumpAfterDelay();
    // The row placed in `parent` at the same place on the canvas as before (the layer of the
    // jump and the list move differently).
    void MoveKeepingPlace(platform::GameObject& row, platform::GameObject& parent);
    void RebuildLayout();
    void SetTouch(bool on);

    std::vector<LeaderboardItem*> _items;
    LeaderboardItem* _selfItem = nullptr;
    std::unique_ptr<LeaderboardManager> _leaderBoardManager;
    bool _climbing = false;
};

}  // namespace Game::Script::Leaderboard
