#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/Channel.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Variable.h"

namespace platform {
class FadeGroup;
class Text;
}  // namespace platform

// A few words in the middle of the screen that fade in, stay a moment and fade out: "Defeat" for
// a battle lost and "Chapter N complete!" for the chapter's last battle, both once the battle has
// brought everybody home and the clouds over the way back have gone (the fallen player character
// is reborn at home under them). A new message replaces one still up.
class BattleMessage : public platform::Component {
public:
    static constexpr double kFadeInSeconds = 0.3;
    static constexpr double kHoldSeconds = 2.2;
    static constexpr double kFadeOutSeconds = 0.8;
    static constexpr const char* kDefeatText = "Defeat";
    static inline const glm::vec4 kDefeatColour{1.0f, 0.32f, 0.26f, 1.0f};
    static inline const glm::vec4 kChapterColour{1.0f, 0.84f, 0.3f, 1.0f};
    static std::string ChapterCompleteText(int chapter);

    platform::Text* text = nullptr;
    platform::FadeGroup* group = nullptr;  // on the object that is shown while a message is up
    platform::Channel<>* defeatEvent = nullptr;
    platform::Channel<int>* chapterCompletedEvent = nullptr;
    // A chapter's message waits for the battle to be over and its clouds to be gone.
    platform::Variable<bool>* isBattleMode = nullptr;
    platform::Variable<bool>* battleCloudsShown = nullptr;
    // True from the request until the message has faded out: the raft's upgrade waits for it.
    platform::Variable<bool>* messageShown = nullptr;

    void Start() override;
    void OnDestroy() override;
    void Show(std::string words, const glm::vec4& colour, bool afterClouds);
    bool IsShowing() const { return running_.IsRunning(); }

private:
    platform::Routine Play(std::string words, glm::vec4 colour, bool afterClouds);
    void SetAlpha(float alpha);
    void SetShown(bool shown);

    platform::RoutineHandle running_;
    platform::Subscription defeatSubscription_;
    platform::Subscription chapterSubscription_;
};
