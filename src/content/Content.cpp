#include "content/Content.h"

#include "platform/Engine.h"

namespace content {

namespace {
// A scene with nothing in it: the engine running on its own.
void BuildEmpty(platform::Engine&) {}
}  // namespace

void Register(platform::Engine& engine) { engine.RegisterScene("Empty", BuildEmpty); }

std::vector<std::string> SceneNames() { return {"Empty"}; }

}  // namespace content
