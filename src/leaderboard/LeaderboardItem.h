#pragma once

#include <memory>
#include <string_view>

#include "leaderboard/BoardUser.h"
#include "platform/Component.h"
#include "platform/Handle.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace Game::Script::Leaderboard {

// One row of the leaderboard: rank (a medal for the first three), name and cups of the entry
// it shows.
class LeaderboardItem : public platform::Component {
public:
    // The medals' templates: this and the rank, "Leaderboard/RankIcon/1" to "3".
    static constexpr std::string_view RankIconPath = "Leaderboard/RankIcon/";

    platform::GameObject* rankIconPoint = nullptr;
    platform::Text* rankText = nullptr;
    platform::Text* nameText = nullptr;
    platform::Text* cupText = nullptr;

    // The entry shown; shared with the leaderboard, so the row follows its player's changes.
    std::shared_ptr<BoardUser> Data;

    void Init(std::shared_ptr<BoardUser> data);
    void UpdateView();

    platform::GameObject* rankIcon() const { return _rankIcon.get(); }

private:
    platform::Handle<platform::GameObject> _rankIcon;
};

}  // namespace Game::Script::Leaderboard
