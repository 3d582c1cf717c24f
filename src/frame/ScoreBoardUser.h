#pragma once

#include <glm/glm.hpp>

#include "frame/ScoreBoardUserData.h"
#include "platform/Component.h"

namespace platform {
class Text;
}

// One side of the scoreboard: the name and the score. Points of the user's own side fly in as a
// "+N" text from where they were earned before the score counts up; the opponent's just count.
class ScoreBoardUser : public platform::Component {
public:
    // The template of the flying points text: a world canvas with a Text on its object.
    static constexpr const char* kHitPointTemplate = "ScoreHitPoint";
    static constexpr double kCountSeconds = 0.5;
    static constexpr double kFlightSeconds = 1.5;
    static constexpr float kLandedScale = 0.3f;
    static constexpr double kLingerSeconds = 0.1;

    platform::Text* playerNameText = nullptr;
    platform::Text* playerScoreText = nullptr;
    ScoreBoardUserData Data;

    void Init(const ScoreBoardUserData& data);
    void IncrementScore(int score, const glm::vec3& hitPosition);

private:
    void CountScore(int from, int to);
};
