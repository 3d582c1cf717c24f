/*
 * Keeps one side's score and animates its text towards it. IncrementScore adds to Data.Score at
 * once, so a reader such as ScoreboardManager::GetResult sees the new total while the text still
 * shows the old one. CountScore then runs the digits up, straight away for the opponent and after
 * the points text has landed for the user.
 */
#include "frame/ScoreBoardUser.h"

#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Templates.h"
#include "platform/Transform.h"
#include "platform/Tweens.h"
#include "platform/UiElements.h"
#include "platform/UiTweens.h"

void ScoreBoardUser::Init(const ScoreBoardUserData& data) {
    Data = data;
    if (playerNameText != nullptr) playerNameText->text = Data.Name;
    if (playerScoreText != nullptr) playerScoreText->text = std::to_string(Data.Score);
}

void ScoreBoardUser::CountScore(int from, int to) {
    if (playerScoreText == nullptr) return;
    platform::Text* text = playerScoreText;
    engine()
        .tweens()
        .Count(from, to, kCountSeconds, [text](int value) { text->text = std::to_string(value); })
        .SetLink(gameObject());
}

void ScoreBoardUser::IncrementScore(int score, const glm::vec3& hitPosition) {
    // Both ends of the count are fixed here, so a later hit cannot change this one's: 10 plus 3
    // counts from 10 to 13 even if another hit makes the total 15 meanwhile.
    const int old = Data.Score;
    Data.Score = old + score;
    const int now = Data.Score;
    if (!Data.IsMine) {
        CountScore(old, now);
        return;
    }
    platform::Engine& e = engine();
    const platform::Template* look = e.templates().Load(kHitPointTemplate);
    platform::GameObject* point = look != nullptr ? e.Instantiate(*look, &transform()) : nullptr;
    platform::Text* text = point != nullptr ? point->GetComponent<platform::Text>() : nullptr;
    auto* canvas = point != nullptr ? point->GetComponent<platform::Canvas>() : nullptr;
    if (text == nullptr || canvas == nullptr) {
        // Without its points text the score still has to add up.
        if (point != nullptr) e.Destroy(point);
        CountScore(old, now);
        return;
    }
    text->text = "+" + std::to_string(score);
    point->transform().SetPosition(hitPosition);
    canvas->space = platform::Canvas::Space::World;
    canvas->worldOffset = glm::vec3(0.0f);
    if (playerScoreText != nullptr) canvas->flyTo = &playerScoreText->gameObject();
    // The flight value runs from 0 here to 1 in the tween below, over the same 1.5 seconds as the
    // shrinking and fading.
    canvas->flight = 0.0f;

    platform::Tweens& tweens = e.tweens();
    tweens.Scale(point->transform(), kLandedScale, kFlightSeconds)
        .SetEase(platform::Ease::InCirc)
        .SetLink(gameObject());
    platform::ColorTo(*text, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), kFlightSeconds)
        .SetEase(platform::Ease::InCirc)
        .SetLink(gameObject());
    // The points object may be gone before the flight ends, so it is held by a handle that is
    // tested again on landing.
    const platform::Handle<platform::GameObject> flying(point);
    tweens
        .To<float>([canvas] { return canvas->flight; }, [canvas](const float& t) { canvas->flight = t; },
                   1.0f, kFlightSeconds, canvas)
        .SetEase(platform::Ease::InCirc)
        .SetLink(gameObject())
        .OnComplete([this, flying, old, now] {
            CountScore(old, now);
            if (flying) engine().Destroy(flying.get(), kLingerSeconds);
        });
}
