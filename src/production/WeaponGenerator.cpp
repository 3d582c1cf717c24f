/*
 * Runs a station that turns delivered items into weapon boxes. Init repairs the saved record,
 * hands its piles to the stacks and calls StartRoutines, which picks the level's recipe and starts
 * two routines. One takes items from the crews that the trigger callbacks list as inside and lays
 * them on one pile per recipe line; the other waits until every line is covered, takes the items
 * and sees a box made. Both work on the same piles and _recipe. OnLevelUp stops them and, after a
 * delay, empties the piles and starts them again with the next recipe.
 */
#include "production/WeaponGenerator.h"

#include <algorithm>
#include <string>

#include "characters/CrewController.h"
#include "characters/OwnerController.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MeshRenderer.h"
#include "platform/UiElements.h"
#include "production/WeaponGeneratorUpgrade.h"
#include "stack/StackController.h"
#include "stack/StackItem.h"

namespace Production {

namespace {

constexpr const char* kPlayerTag = "Player";
// Serves both as the template name that SpawnItem instantiates and as the type written into the
// box's record.
constexpr const char* kProductType = "WeaponBox";
// The recipe line's item type is appended to form the sprite name, so an item type used in a
// recipe needs an icon of that name.
constexpr const char* kIconPath = "OrderIcons/";
constexpr double kLevelUpClearDelay = 1.0;  // real time

void Show(platform::GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

}  // namespace

void WeaponGenerator::Init(const std::shared_ptr<WeaponGeneratorData>& record) {
    if (!record) return;
    data = record;
    data->view = platform::Handle<platform::GameObject>(&gameObject());
    if (generatedItemStack != nullptr) generatedItemStack->Init(data->generatedItemStack);
    // Every pile gets a record of its own, so whatever lands on it is saved; a damaged record
    // with fewer entries than piles gets the missing ones.
    if (data->receivedItemStacks.size() < receivedItemStacks.size())
        data->receivedItemStacks.resize(receivedItemStacks.size());
    for (std::shared_ptr<StackData>& pile : data->receivedItemStacks) {
        if (!pile) pile = std::make_shared<StackData>();
    }
    // Saved in the second between a level-up and the clearing of its piles: what lies there was
    // brought for the old recipe, and must not be crafted into a box of the new one.
    const RecipeData recipe = RecipeOfLevel(data->level);
    // Pile i belongs to recipe line i. One empty or mismatched entry clears the whole pile, and a
    // pile beyond the last line is cleared if it holds anything. This comes before the piles are
    // initialised below, so they start from the cleaned lists.
    for (std::size_t i = 0; i < data->receivedItemStacks.size(); ++i) {
        auto& items = data->receivedItemStacks[i]->itemData;
        const bool stale = std::any_of(items.begin(), items.end(), [&](const auto& item) {
            return !item || i >= recipe.requirements.size() || item->type != recipe.requirements[i].type;
        });
        if (stale) items.clear();
    }
    for (std::size_t i = 0; i < data->receivedItemStacks.size() && i < receivedItemStacks.size(); ++i) {
        StackController* pile = receivedItemStacks[i];
        if (pile == nullptr || !data->receivedItemStacks[i]) continue;
        pile->Init(*data->receivedItemStacks[i]);
        // Hidden for now; SetLevelInfo, reached through StartRoutines, shows the piles that the
        // recipe uses.
        pile->gameObject().SetActive(false);
    }
    // Saved in the second between a level's last coin and the next price: the level went up,
    // the price did not come. Without it the pad would wait for ever on a price of 0.
    if (data->unlockGoldAmount <= 0 && levelUpPrize != nullptr && data->level >= 0 &&
        data->level < static_cast<int>(levelUpPrize->size())) {
        // With prices 50 and 120 and level 1, a missing amount becomes 120. At level 2 the list is
        // used up and the amount stays as it is.
        data->unlockGoldAmount = (*levelUpPrize)[static_cast<std::size_t>(data->level)];
    }
    _insideCrews.clear();
    _insideContacts.clear();
    if (factoryAnimator != nullptr) {
        const float interval = generateInterval.value();
        // Speed is the inverse of the interval: 2 seconds gives 0.5, half a second gives 2. An
        // interval of 0 or less has no usable inverse and falls back to 1.
        factoryAnimator->SetFloat(AnimationSpeedKey, interval > 0.0f ? 1.0f / interval : 1.0f);
    }
    StartRoutines();
}

RecipeData WeaponGenerator::RecipeOfLevel(int level) const {
    if (recipeValueList == nullptr || recipeValueList->empty()) return {};
    // The recipes cover every level the prices reach (checked at load); the clamp only keeps a
    // damaged binding from reading outside them.
    const int last = static_cast<int>(recipeValueList->size()) - 1;
    return (*recipeValueList)[static_cast<std::size_t>(std::clamp(level, 0, last))];
}

void WeaponGenerator::StartRoutines() {
    if (!data) return;
    // The recipe is set before SetLevelInfo and both routines, which read it. The old routines are
    // stopped before new ones start, so a repeated call never leaves two of a kind working on the
    // same piles.
    _recipe = RecipeOfLevel(data->level);
    const bool canLevelUp = levelUpPrize != nullptr && data->level < static_cast<int>(levelUpPrize->size());
    if (upgradeController != nullptr) {
        if (canLevelUp) {
            upgradeController->gameObject().SetActive(true);
            upgradeController->Init(data);
        } else {
            upgradeController->gameObject().SetActive(false);
        }
    }
    SetLevelInfo();
    StopStationRoutines();
    generateRoutine_ = StartRoutine(GenerateWeaponProgress());
    receiveRoutine_ = StartRoutine(ReceiveRecipeItemsProgress());
    UpgradeVisual(data->level);
}

// Everything is hidden first and then shown line by line, so a recipe with fewer lines than the
// one before leaves no spare pile or icon behind.
void WeaponGenerator::SetLevelInfo() {
    for (StackController* pile : receivedItemStacks) {
        if (pile != nullptr) pile->gameObject().SetActive(false);
    }
    for (platform::Image* icon : recipeItemIcons) {
        if (icon != nullptr) icon->gameObject().SetActive(false);
    }
    const auto& lines = _recipe.requirements;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i < recipeItemIcons.size() && recipeItemIcons[i] != nullptr) {
            recipeItemIcons[i]->sprite = kIconPath + lines[i].type;
            recipeItemIcons[i]->gameObject().SetActive(true);
        }
        if (i < receivedItemStacks.size() && receivedItemStacks[i] != nullptr)
            receivedItemStacks[i]->gameObject().SetActive(true);
    }
    Show(plusIcon, lines.size() > 1);
    if (levelInfoText != nullptr && data) levelInfoText->text = "L." + std::to_string(data->level + 1);
}

// The looks add up: level 2 gets the level 2 material and part as well as the level 3 part, so a
// station loaded at a high level needs just one call. Levels count from 0, while the sign shows
// one more.
void WeaponGenerator::UpgradeVisual(int level) {
    if (level <= 0) {
        if (bodyMesh != nullptr) bodyMesh->SetMaterial(level1Material);
        return;
    }
    if (bodyMesh != nullptr) bodyMesh->SetMaterial(level2Material);
    for (platform::MeshRenderer* head : headMeshes) {
        if (head != nullptr) head->SetMaterial(level2Material);
    }
    Show(level2Part, true);
    if (level >= 2) Show(level3Part, true);
}

// The level and the looks change at once, but the piles and _recipe stay as they were until the
// delayed call. The routines are stopped for that second, so the old items are not crafted
// meanwhile.
void WeaponGenerator::OnLevelUp() {
    if (!data) return;
    data->level += 1;
    if (upgradeParticle != nullptr && level2Part != nullptr) {
        engine().Instantiate(*upgradeParticle, level2Part->transform().position(),
                             level2Part->transform().localRotation());
    }
    UpgradeVisual(data->level);
    StopStationRoutines();
    // A second level-up within the delay replaces the pending call, so the clearing and restart
    // happen once, for the newest level.
    levelUpCall_.Cancel();
    levelUpCall_ = engine().After(
        kLevelUpClearDelay,
        [this] {
            // A box still owed goes with the boxes of the old level.
            data->boxesOwed = 0;
            if (generatedItemStack != nullptr) generatedItemStack->Clear();
            for (StackController* pile : receivedItemStacks) {
                if (pile != nullptr) pile->Clear();
            }
            if (levelUpPrize != nullptr && data->level < static_cast<int>(levelUpPrize->size()))
                data->unlockGoldAmount = (*levelUpPrize)[static_cast<std::size_t>(data->level)];
            StartRoutines();
        },
        platform::Clock::Real, &gameObject());
}

void WeaponGenerator::ItemGenerateProcessStarted() {
    _isAnimationDone = false;
}

void WeaponGenerator::SpawnItem() {
    if (data) data->boxesOwed = 0;
    if (generatedItemStack == nullptr) return;
    platform::GameObject* object = engine().Instantiate(kProductType, &transform());
    if (object == nullptr) return;
    object->transform().SetLocalPosition(glm::vec3(0.0f));
    StackItem* item = object->GetComponent<StackItem>();
    if (item == nullptr) {
        engine().Destroy(object);
        return;
    }
    // The box gets its record and type before AddItem, so the pile receives an item that is
    // already complete.
    item->data = std::make_shared<StackItemData>();
    item->data->type = kProductType;
    // The cycle waited for room, but someone may have filled the pile meanwhile: a box with
    // nowhere to go is not left lying in the machine.
    if (!generatedItemStack->AddItem(item)) engine().Destroy(object);
}

void WeaponGenerator::ItemGenerateProcessEnded() {
    _isAnimationDone = true;
}

void WeaponGenerator::StopStationRoutines() {
    StopRoutine(generateRoutine_);
    StopRoutine(receiveRoutine_);
    // A routine stopped in mid-cycle does not reach its own clear, so the items it had taken are
    // let go here.
    consumed_.clear();
}

// An entry whose handle is empty is not counted: three entries with one empty handle give 2.
int WeaponGenerator::LandedCount(const StackController& stack) {
    int count = 0;
    for (const platform::Handle<StackItem>& item : stack.items)
        count += item ? 1 : 0;
    return count;
}

bool WeaponGenerator::AnyPileHasLanded() const {
    for (const StackController* pile : receivedItemStacks) {
        if (pile != nullptr && LandedCount(*pile) > 0) return true;
    }
    return false;
}

// A line without a pile can never be met, so the recipe then stays unready; lines are matched to
// piles by index.
bool WeaponGenerator::RecipeIsReady() const {
    const auto& lines = _recipe.requirements;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i >= receivedItemStacks.size() || receivedItemStacks[i] == nullptr) return false;
        if (LandedCount(*receivedItemStacks[i]) < lines[i].amount) return false;
    }
    return true;
}

// The crew list and the contact counts are parallel and must be erased together. Going backwards
// keeps the indices still to be visited valid. A crew that is gone can no longer be matched by
// OnTriggerExit, so its entry has to be dropped here.
void WeaponGenerator::ForgetDeadCrews() {
    for (std::size_t i = _insideCrews.size(); i-- > 0;) {
        if (_insideCrews[i]) continue;
        _insideCrews.erase(_insideCrews.begin() + static_cast<std::ptrdiff_t>(i));
        _insideContacts.erase(_insideContacts.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

platform::Routine WeaponGenerator::ReceiveRecipeItemsProgress() {
    co_await platform::NextFrame();
    while (true) {
        ForgetDeadCrews();
        if (_insideCrews.empty()) {
            co_await platform::NextFrame();
            continue;
        }
        const auto& lines = _recipe.requirements;
        for (std::size_t i = 0; i < lines.size() && i < receivedItemStacks.size(); ++i) {
            StackController* pile = receivedItemStacks[i];
            if (pile == nullptr) continue;
            // A crew gives at most one item per line in each pass, so two crews and two lines move
            // up to four items before the next pause. There is no wait inside the loop, so the
            // crew list cannot change under it.
            for (const platform::Handle<CrewController>& crew : _insideCrews) {
                if (pile->IsFull()) break;
                if (!crew) continue;
                StackItem* item = crew->TakeItem(lines[i].type);
                if (item == nullptr) continue;
                // Room was checked just above; should the pile refuse all the same, the item goes
                // back to its bag rather than being lost.
                if (!pile->AddItem(item) && (crew->bagStack == nullptr || !crew->bagStack->AddItem(item)))
                    engine().Destroy(&item->gameObject());
            }
        }
        co_await platform::WaitSeconds(kHandOverInterval);
        co_await platform::NextFrame();
    }
}

platform::Routine WeaponGenerator::GenerateWeaponProgress() {
    co_await platform::NextFrame();
    while (true) {
        if (generatedItemStack != nullptr && generatedItemStack->IsFull()) {
            co_await platform::NextFrame();
            continue;
        }
        co_await platform::WaitSeconds(ItemGenerateDelay);
        consumed_.clear();
        // This reference is held across the waits below. It stays right because StartRoutines,
        // which replaces the recipe, also stops this routine before it could resume. A recipe
        // without lines skips the waiting and takes nothing.
        const auto& lines = _recipe.requirements;
        if (!lines.empty()) {
            while (true) {
                co_await platform::WaitUntil([this] { return AnyPileHasLanded(); });
                co_await platform::WaitSeconds(kRecipeCheckInterval);
                // One landed item ends the wait above, but the whole recipe is needed: for 2 of
                // one item and 1 of another, piles of 2 and 0 go round again after the check
                // interval.
                if (!RecipeIsReady()) continue;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    for (int n = 0; n < lines[i].amount; ++n) {
                        // RecipeIsReady has just confirmed a pile with enough items for every
                        // line, and no wait lies between, so the index and pointer are not checked
                        // again.
                        if (StackItem* item = receivedItemStacks[i]->TakeLastItem())
                            consumed_.emplace_back(item);
                    }
                }
                data->boxesOwed = 1;
                break;
            }
        }
        if (factoryAnimator != nullptr) {
            factoryAnimator->SetTrigger(AnimationKey);
            // Without this, the true left by the previous box would let the wait below end before
            // this animation has finished.
            _isAnimationDone = false;
            co_await platform::WaitUntil([this] { return _isAnimationDone; });
        } else {
            // Without an animation nothing would ever drop the box.
            SpawnItem();
        }
        consumed_.clear();
        co_await platform::NextFrame();
    }
}

void WeaponGenerator::OnTriggerEnter(platform::Collider& other) {
    if (!other.gameObject().CompareTag(kPlayerTag)) return;
    CrewController* crew = other.gameObject().GetComponentInParent<CrewController>();
    if (crew == nullptr) return;
    ForgetDeadCrews();
    const auto found = std::find(_insideCrews.begin(), _insideCrews.end(), crew);
    if (found != _insideCrews.end()) {
        // A crew may touch the zone with several colliders. Two entries make the count 2; the
        // first exit lowers it to 1 and the crew stays listed, the second removes it.
        ++_insideContacts[static_cast<std::size_t>(found - _insideCrews.begin())];
        return;
    }
    _insideCrews.emplace_back(crew);
    _insideContacts.push_back(1);
    if (OwnerController* owner = crew->gameObject().GetComponent<OwnerController>()) _owner = owner;
}

void WeaponGenerator::OnTriggerExit(platform::Collider& other) {
    if (!other.gameObject().CompareTag(kPlayerTag)) return;
    CrewController* crew = other.gameObject().GetComponentInParent<CrewController>();
    if (crew == nullptr) return;
    const auto found = std::find(_insideCrews.begin(), _insideCrews.end(), crew);
    if (found == _insideCrews.end()) return;
    // The index is taken before the erase, which invalidates the iterator, because the matching
    // count must be erased too.
    const auto index = static_cast<std::size_t>(found - _insideCrews.begin());
    if (--_insideContacts[index] > 0) return;
    _insideCrews.erase(found);
    _insideContacts.erase(_insideContacts.begin() + static_cast<std::ptrdiff_t>(index));
    if (crew->gameObject().GetComponent<OwnerController>() != nullptr) _owner.reset();
    ForgetDeadCrews();
}

}  // namespace Production
