#include "frame/MatchRewardPanel.h"

void MatchRewardPanel::Show(MatchResultType) {}
