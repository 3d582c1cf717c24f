/*
 * Looks up a template by path in the current engine and instantiates it; an unknown path gives
 * null before anything is built.
 */
#include "core/DataHandler.h"

#include "platform/Engine.h"

namespace DataManagement {

platform::GameObject* DataHandler::Spawn(std::string_view path, platform::Transform* parent) {
    platform::Engine& engine = platform::Engine::Current();
    const platform::Template* const source = engine.templates().Load(path);
    return source != nullptr ? engine.Instantiate(*source, parent) : nullptr;
}

}  // namespace DataManagement
