/*
 * Keeps one process-wide string in a function-local static, which is built on first use.
 */
#include "platform/AppName.h"

namespace platform {

namespace {
std::string& Name() {
    static std::string name;
    return name;
}
}  // namespace

void SetAppName(std::string_view name) {
    Name() = std::string(name);
}

const std::string& AppName() {
    return Name();
}

}  // namespace platform
