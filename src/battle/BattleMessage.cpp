/*
 * Shows one line of text at a time, asked for by the defeat and chapter events or by a direct call
 * to Show. Show stops the routine in progress, raises the shared flag and starts Play, which may
 * first wait for the battle and its clouds to end. Play then drives the group's alpha from the
 * engine's time and lowers the flag once the text is gone.
 */
#include "battle/BattleMessage.h"

#include <algorithm>
#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiElements.h"

std::string BattleMessage::ChapterCompleteText(int chapter) {
    return "Chapter " + std::to_string(chapter) + " complete!";
}

void BattleMessage::Start() {
    if (defeatEvent != nullptr)
        defeatSubscription_ = defeatEvent->Subscribe([this] { Show(kDefeatText, kDefeatColour, true); });
    if (chapterCompletedEvent != nullptr) {
        chapterSubscription_ = chapterCompletedEvent->Subscribe(
            [this](const int& chapter) { Show(ChapterCompleteText(chapter), kChapterColour, true); });
    }
    SetAlpha(0.0f);
    if (group != nullptr) group->gameObject().SetActive(false);
    SetShown(false);
}

void BattleMessage::OnDestroy() {
    // The flag outlives the scene.
    SetShown(false);
}

void BattleMessage::Show(std::string words, const glm::vec4& colour, bool afterClouds) {
    // A routine stopped midway does not reach its own SetShown(false), so the flag stays up until
    // the new message lowers it.
    StopRoutine(running_);
    SetShown(true);
    running_ = StartRoutine(Play(std::move(words), colour, afterClouds));
}

void BattleMessage::SetShown(bool shown) {
    if (messageShown != nullptr) messageShown->SetValue(shown);
}

void BattleMessage::SetAlpha(float alpha) {
    if (group != nullptr) group->alpha = alpha;
}

// Words and colour are taken by value because the routine runs on after Show has returned, when
// references to its arguments would dangle.
platform::Routine BattleMessage::Play(std::string words, glm::vec4 colour, bool afterClouds) {
    if (afterClouds) {
        // Raised as the battle is lost, or at its end in the frame whose other listeners raise the
        // clouds: shown once the battle is over and those clouds are gone.
        SetAlpha(0.0f);
        if (group != nullptr) group->gameObject().SetActive(false);
        // Without this frame the condition below could find both flags still down and let the
        // message through before the clouds rise.
        co_await platform::NextFrame();
        co_await platform::WaitUntil([this] {
            return (isBattleMode == nullptr || !isBattleMode->value()) &&
                   (battleCloudsShown == nullptr || !battleCloudsShown->value());
        });
    }
    if (text != nullptr) {
        text->text = std::move(words);
        text->color = colour;
    }
    if (group != nullptr) group->gameObject().SetActive(true);
    const double start = engine().time().time;
    const double fadeOutAt = start + kFadeInSeconds + kHoldSeconds;
    const double end = fadeOutAt + kFadeOutSeconds;
    while (true) {
        const double now = engine().time().time;
        if (now >= end) break;
        const double in = (now - start) / kFadeInSeconds;
        const double out = (end - now) / kFadeOutSeconds;
        // The lower of the two ramps wins. With the times set in the class a message lasts 3.3 s:
        // at 0.15 s the first ramp gives 0.5, at 2.9 s the second gives 0.5, and during the hold
        // both are at least 1 and are cut to 1.
        SetAlpha(static_cast<float>(std::clamp(std::min(in, out), 0.0, 1.0)));
        co_await platform::NextFrame();
    }
    SetAlpha(0.0f);
    if (group != nullptr) group->gameObject().SetActive(false);
    SetShown(false);
}
