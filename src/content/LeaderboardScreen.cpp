#include "content/Frame.h"

namespace content {

void BuildLeaderboardPanel(platform::Engine&) {}

}  // namespace content
