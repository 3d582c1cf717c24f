/*
 * Shows the manager's table as rows under a layout and animates the user's row when it climbs.
 * Init builds the rows in the old order, then gives the manager the new cups and compares the
 * ranks: a climb with autoShow starts a chain of routines, while other changes of rank reorder the
 * rows at once. Jump moves the row to a layer above the list, and a spacer closes the old gap and
 * opens the new one. LookTarget scrolls the list and gives touch back when it is done, except
 * while _climbing is set. The rows share their entries with the manager, so their data can be
 * newer than their texts.
 */
#include "leaderboard/LeaderboardPanel.h"

#include <algorithm>
#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tweens.h"
#include "platform/UiElements.h"

namespace Game::Script::Leaderboard {

namespace {

using platform::GameObject;
using platform::UiRect;

float Middle(const GameObject& object) {
    return UiRect::CanvasRectOf(object).center().y;
}

// The share is clamped, so a last frame that overshoots still ends on `to`: a share of 1.04 counts
// as 1.
float Blend(float from, float to, double share) {
    return from + (to - from) * static_cast<float>(std::clamp(share, 0.0, 1.0));
}

// Puts `moved` just before `target` among their siblings.
void PlaceBefore(platform::Transform& moved, const platform::Transform& target) {
    const int targetIndex = target.GetSiblingIndex();
    const int movedIndex = moved.GetSiblingIndex();
    // Taking `moved` out first shifts everything after it up by one.
    moved.SetSiblingIndex(movedIndex < targetIndex ? targetIndex - 1 : targetIndex);
}

}  // namespace

// Init relies on the manager made here, so this has to run first. Without a user model the name is
// empty.
void LeaderboardPanel::Awake() {
    _items.clear();
    const std::string name = userModel != nullptr ? userModel->value().name : std::string();
    _leaderBoardManager = std::make_unique<LeaderboardManager>(name, managerContext);
}

void LeaderboardPanel::Init(bool autoShow) {
    // A climb still under way belongs to the rows about to go.
    StopAllRoutines();
    // The stopped routines can no longer clear the flag or return the spacer to its layer, so both
    // happen here.
    _climbing = false;
    if (emptyObject != nullptr && jumpObjectParent != nullptr)
        emptyObject->transform().SetParent(&jumpObjectParent->transform(), false);

    for (LeaderboardItem* item : _items) {
        GameObject& row = item->gameObject();
        row.SetActive(false);
        engine().Destroy(&row);
    }
    _items.clear();
    _selfItem = nullptr;

    LeaderboardManager& manager = *_leaderBoardManager;
    for (const std::shared_ptr<BoardUser>& user : manager.leaderboard.users) {
        // Compared by pointer: selfUser is the same object as the user's entry in the table.
        const bool self = user == manager.selfUser;
        const platform::Template* look = self ? selfItemTemplate : otherItemTemplate;
        if (look == nullptr || contextPanel == nullptr) continue;
        GameObject* row = engine().Instantiate(*look, &contextPanel->transform());
        LeaderboardItem* item = row != nullptr ? row->GetComponent<LeaderboardItem>() : nullptr;
        if (item == nullptr) continue;
        item->Init(user);
        _items.push_back(item);
        if (self) _selfItem = item;
    }

    // The rows stand in the order before the user's new cups, where a climb starts from.
    const int rankBefore = manager.selfUser->rank;
    // Re-ranks the entries the rows already share, but the rows keep their old texts until
    // UpdateView runs. Without a league model the user's cups stay as they are.
    manager.SetCurrentCup(leagueModel != nullptr ? leagueModel->value().cups : manager.selfUser->cup);
    const int rankNow = manager.selfUser->rank;
    RebuildLayout();

    if (autoShow && rankNow < rankBefore && _selfItem != nullptr) {
        // Set before Show, whose LookTarget would otherwise turn touch back on ahead of the jump.
        _climbing = true;
        Show();
        SetTouch(false);
        StartRoutine(JumpAfterDelay());
        return;
    }
    if (rankNow != rankBefore) {
        // Without the jump the rows take their new places at once: the user's new rank shown at
        // the old place would contradict the ranks around it.
        std::stable_sort(
            _items.begin(), _items.end(),
            [](const LeaderboardItem* a, const LeaderboardItem* b) { return a->Data->rank < b->Data->rank; });
        for (std::size_t i = 0; i < _items.size(); ++i) {
            _items[i]->transform().SetSiblingIndex(static_cast<int>(i));
            _items[i]->UpdateView();
        }
        RebuildLayout();
        return;
    }
    // The rank is the same but the cups may differ, so refreshing the user's row is enough.
    if (_selfItem != nullptr) _selfItem->Init(manager.selfUser);
}

void LeaderboardPanel::Show() {
    // Init(false) does not call Show, so an empty table cannot make the two call each other
    // forever.
    if (_items.empty()) Init(false);
    if (canvasGroup != nullptr) canvasGroup->alpha = 1.0f;
    SetTouch(false);
    if (_selfItem != nullptr) StartRoutine(LookTarget(&_selfItem->gameObject(), 0.0f));
}

void LeaderboardPanel::Hide() {
    if (canvasGroup != nullptr) canvasGroup->alpha = 0.0f;
    SetTouch(false);
}

platform::Routine LeaderboardPanel::JumpAfterDelay() {
    // Gives the list time to rest on the user's old place before the row lifts off.
    co_await platform::WaitSeconds(0.5);
    co_await Jump();
}

platform::Routine LeaderboardPanel::Jump() {
    if (_selfItem == nullptr || contextPanel == nullptr || jumpObjectParent == nullptr ||
        emptyObject == nullptr) {
        _climbing = false;
        co_return;
    }
    LeaderboardItem& self = *_selfItem;
    self.UpdateView();
    LeaderboardItem* target = nullptr;
    // _items still has the old order, so the first row with fewer cups is the one to land above.
    // With rows of 50, 40 and 30 cups and a user now at 45, that is the 40 row. A row with equal
    // cups is passed over, because the stable sort kept it above the user.
    for (LeaderboardItem* item : _items) {
        if (item->Data->cup < self.Data->cup) {
            target = item;
            break;
        }
    }
    if (target == nullptr) {
        _climbing = false;
        SetTouch(true);
        co_return;
    }

    GameObject& row = self.gameObject();
    GameObject& spacer = *emptyObject;
    platform::Tweens& tweens = engine().tweens();

    // Lift the row out; the gap it leaves closes.
    spacer.transform().SetParent(&contextPanel->transform(), false);
    // Taking the row's own index pushes the row one further down; once the row has left for the
    // layer, the spacer stands in its place.
    spacer.transform().SetSiblingIndex(row.transform().GetSiblingIndex());
    MoveKeepingPlace(row, *jumpObjectParent);
    tweens.Scale(row.transform(), 1.2f, 0.25);
    StartRoutine(SetEmptySpaceHeight(RowHeight, 0.0f, 0.25f));
    co_await platform::WaitSeconds(0.25);

    // Fly to the row it goes above. The list meanwhile brings that place to the centre, so a
    // climb of more rows than the window shows stays in sight; the row flies to where the place
    // will be.
    const platform::ScreenRect layer = UiRect::CanvasRectOf(*jumpObjectParent);
    UiRect& rect = UiRect::Of(row);
    const platform::ScreenRect place = UiRect::CanvasRectOf(target->gameObject());
    // LookTarget moves the list by this same amount. With the target's middle at 500 and the
    // centre at 300, the list and the flight's goal both shift by -200.
    const float scroll = centerPoint != nullptr ? place.center().y - Middle(*centerPoint) : 0.0f;
    // MoveKeepingPlace set the anchor to zero, so the position runs from the layer's min corner to
    // the row's pivot: a pivot of 0.5 and a height of 152 add 76.
    const glm::vec2 goal = place.min - glm::vec2(0.0f, scroll) - layer.min + rect.pivot * rect.size;
    StartRoutine(LookTarget(&target->gameObject(), 0.5f));
    platform::TweenHandle flight =
        tweens.To<glm::vec2>([&rect] { return rect.anchoredPosition; },
                             [&rect](const glm::vec2& at) { rect.anchoredPosition = at; }, goal, 0.5, &rect);
    // Shorter than the flight's 0.5 seconds, so the gap starts to open while the row is still
    // arriving.
    co_await platform::WaitSeconds(0.4);

    // A gap opens there, and the row settles into it.
    PlaceBefore(spacer.transform(), target->transform());
    StartRoutine(SetEmptySpaceHeight(0.0f, RowHeight, 0.25f));
    tweens.Scale(row.transform(), 1.0f, 0.25);
    co_await platform::WaitSeconds(0.25);

    // Read while the spacer is still in the list, because the row takes over its exact index.
    const int landing = spacer.transform().GetSiblingIndex();
    // The tween writes positions meant for the layer, so it has to stop before the row is a child
    // of the list again.
    flight.Kill();
    row.transform().SetParent(&contextPanel->transform(), false);
    row.transform().SetSiblingIndex(landing);
    spacer.transform().SetParent(&jumpObjectParent->transform(), false);
    RebuildLayout();
    // Cleared before the last LookTarget, which then turns touch on when it finishes.
    _climbing = false;
    StartRoutine(LookTarget(&row, 0.5f));
    for (LeaderboardItem* item : _items)
        item->UpdateView();
}

platform::Routine LeaderboardPanel::LookTarget(GameObject* target, float duration) {
    // The row may be destroyed during the wait for the next frame, which a plain pointer would not
    // show.
    const platform::Handle<GameObject> watched(target);
    co_await platform::NextFrame();
    if (!watched || contextPanel == nullptr || centerPoint == nullptr) {
        if (!_climbing) SetTouch(true);
        co_return;
    }
    RebuildLayout();
    UiRect& content = UiRect::Of(*contextPanel);
    const glm::vec2 start = content.anchoredPosition;
    const float offset = Middle(*watched) - Middle(*centerPoint);
    const glm::vec2 goal = start - glm::vec2(0.0f, offset);
    const double t0 = engine().time().time;
    if (duration <= 0.0f) {
        content.anchoredPosition = goal;
        if (!_climbing) SetTouch(true);
        co_return;
    }
    while (true) {
        const double elapsed = engine().time().time - t0;
        const double share = elapsed / duration;
        content.anchoredPosition = {Blend(start.x, goal.x, share), Blend(start.y, goal.y, share)};
        // Tested after the write, so the last pass has a share above 1 and puts the list on the
        // goal.
        if (elapsed > duration) break;
        co_await platform::NextFrame();
    }
    if (!_climbing) SetTouch(true);
}

platform::Routine LeaderboardPanel::SetEmptySpaceHeight(float startValue, float finalValue, float duration) {
    if (emptyObject == nullptr) co_return;
    UiRect& rect = UiRect::Of(*emptyObject);
    rect.size = {_selfItem != nullptr ? UiRect::Of(_selfItem->gameObject()).size.x : rect.size.x, startValue};
    const double t0 = engine().time().time;
    while (true) {
        // Without a duration, the share of 2 writes the final height and ends the loop in its
        // first pass.
        const double share = duration > 0.0f ? (engine().time().time - t0) / duration : 2.0;
        rect.size.y = Blend(startValue, finalValue, share);
        // The rows around the spacer follow its height through the layout, so each pass rebuilds
        // it. While the spacer is parked in a parent without such a layout, nothing is rebuilt.
        if (platform::Transform* parent = emptyObject->transform().parent()) {
            if (auto* layout = parent->gameObject().GetComponent<platform::VerticalLayout>())
                layout->Rebuild();
        }
        if (share > 1.0) break;
        co_await platform::NextFrame();
    }
}

void LeaderboardPanel::MoveKeepingPlace(GameObject& row, GameObject& parent) {
    const platform::ScreenRect was = UiRect::CanvasRectOf(row);
    row.transform().SetParent(&parent.transform(), false);
    const platform::ScreenRect area = UiRect::CanvasRectOf(parent);
    UiRect& rect = UiRect::Of(row);
    rect.anchor = glm::vec2(0.0f);
    rect.anchoredPosition = was.min - area.min + rect.pivot * rect.size;
}

void LeaderboardPanel::RebuildLayout() {
    if (contextPanel == nullptr) return;
    if (auto* layout = contextPanel->GetComponent<platform::VerticalLayout>()) layout->Rebuild();
}

void LeaderboardPanel::SetTouch(bool on) {
    if (canvasGroup != nullptr) canvasGroup->interactable = on;
}

}  // namespace Game::Script::Leaderboard
