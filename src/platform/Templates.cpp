/*
 * Stores template builders in a map keyed by the full resource path, so looking up only the last
 * segment finds nothing.
 */
#include "platform/Templates.h"

namespace platform {

void Templates::Register(std::string path, std::function<void(GameObject& root)> build) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Copies path, since the next line still needs it as the key.
    Template entry{path, std::move(name), std::move(build)};
    templates_.insert_or_assign(std::move(path), std::move(entry));
}

const Template* Templates::Load(std::string_view path) const {
    const auto it = templates_.find(path);
    return it == templates_.end() ? nullptr : &it->second;
}

}  // namespace platform
