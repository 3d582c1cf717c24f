/*
 * Reads an unlock key through its variable and converts the link to a saved name and back. Reading
 * a name needs a running engine, whose assets are searched for it.
 */
#include "core/UnlockPointData.h"

#include "platform/Engine.h"

const std::string& UnlockKeyLink::value() const {
    // Static, so the returned reference outlives the call.
    static const std::string kNone;
    return variable != nullptr ? variable->value() : kNone;
}

void ToJsonValue(platform::Json& out, const UnlockKeyLink& link) {
    if (link.variable != nullptr) {
        out = link.variable->name();
    } else {
        out = nullptr;
    }
}

bool FromJsonValue(const platform::Json& in, UnlockKeyLink& link) {
    if (in.is_null()) {
        link.variable = nullptr;
        return true;
    }
    if (!in.is_string() || !platform::Engine::HasCurrent()) return false;
    platform::Variable<std::string>* const found =
        platform::Engine::Current().assets().FindVar<std::string>(in.get_ref<const std::string&>());
    // A failed read leaves the link as it was.
    if (found == nullptr) return false;
    link.variable = found;
    return true;
}
