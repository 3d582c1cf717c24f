#include "leaderboard/LeaderboardItem.h"

#include <string>
#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

namespace Game::Script::Leaderboard {

void LeaderboardItem::Init(std::shared_ptr<BoardUser> data) {
    gameObject().SetActive(true);
    Data = std::move(data);
    UpdateView();
}

void LeaderboardItem::UpdateView() {
    if (!Data) return;
    if (nameText != nullptr) nameText->text = Data->userName;
    if (cupText != nullptr) cupText->text = std::to_string(Data->cup);
    if (platform::GameObject* icon = _rankIcon.get()) {
        // Out of sight at once: the destroy waits for the end of the frame.
        icon->SetActive(false);
        engine().Destroy(icon);
    }
    _rankIcon.reset();
    if (Data->rank > 3) {
        if (rankText != nullptr) rankText->text = std::to_string(Data->rank);
        return;
    }
    // The medal covers the rank text, which keeps whatever it showed.
    const std::string path = std::string(RankIconPath) + std::to_string(Data->rank);
    if (const platform::Template* icon = engine().templates().Load(path)) {
        _rankIcon =
            engine().Instantiate(*icon, rankIconPoint != nullptr ? &rankIconPoint->transform() : nullptr);
    }
}

}  // namespace Game::Script::Leaderboard
