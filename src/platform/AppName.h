#pragma once

#include <string>
#include <string_view>

namespace platform {

// The program's name, given once by the app at start. The engine names the default save folder
// after it and starts the few lines it writes to stderr with it. Empty until set.
void SetAppName(std::string_view name);
const std::string& AppName();

}  // namespace platform
