#pragma once

#include "frame/MatchResultType.h"
#include "platform/Component.h"

// The results panel of the lobby: the outcome, the cups gained and the experience bar.
class MatchRewardPanel : public platform::Component {
public:
    void Show(MatchResultType result);
};
