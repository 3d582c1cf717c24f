#include "content/Frame.h"

namespace content {

void BuildMatchRewardPanel(platform::Engine&) {}

}  // namespace content
