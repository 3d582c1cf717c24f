/*
 * Assembles the description of a state machine through chained builder calls, then checks that its
 * parts fit together. The builders store each name beside its hashed id and validate nothing, so a
 * transition or condition may name a state or parameter that is added later. Positions in the
 * containers are recorded by id as entries are appended, and the lookups turn an id back into such
 * a position. Check runs after building, compares names as well as ids, and returns the first
 * problem as text.
 */
#include "platform/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform {

namespace {

// Words for Check's messages. The question mark is reached only by a value outside the
// enumerators.
const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

// Tells Check which parameter type a condition needs. Greater and Less leave the switch and share
// the Float return at the end.
AnimatorParameterType TypeFor(ConditionMode mode) {
    switch (mode) {
        case ConditionMode::Trigger:
            return AnimatorParameterType::Trigger;
        case ConditionMode::True:
        case ConditionMode::False:
            return AnimatorParameterType::Bool;
        case ConditionMode::Greater:
        case ConditionMode::Less:
            break;
    }
    return AnimatorParameterType::Float;
}

// Keeps the name beside the id, because two names can hash alike and Check needs the text to tell
// them apart.
AnimatorCondition MakeCondition(ConditionMode mode, std::string_view parameter, float threshold) {
    AnimatorCondition condition;
    condition.mode = mode;
    condition.parameter = std::string(parameter);
    condition.parameterId = AnimatorHash(parameter);
    condition.threshold = threshold;
    return condition;
}

}  // namespace

// An empty name removes the parameter again. It gets id 0 explicitly, since the hash of an empty
// string is not 0.
AnimatorState& AnimatorState::SpeedFrom(std::string_view floatParameter) {
    speedParameter = std::string(floatParameter);
    speedParameterId = floatParameter.empty() ? 0 : AnimatorHash(floatParameter);
    return *this;
}

AnimatorState& AnimatorState::Event(float normalisedTime, std::string_view operation) {
    AnimationEvent event{normalisedTime, std::string(operation), AnimatorHash(operation)};
    // After every event at the same time, so equal times keep the order they were added in.
    const auto at = std::upper_bound(events.begin(), events.end(), normalisedTime,
                                     [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(at, std::move(event));
    return *this;
}

AnimatorCondition AnimatorCondition::Triggered(std::string_view trigger) {
    return MakeCondition(ConditionMode::Trigger, trigger, 0.0f);
}
AnimatorCondition AnimatorCondition::IsTrue(std::string_view boolParameter) {
    return MakeCondition(ConditionMode::True, boolParameter, 0.0f);
}
AnimatorCondition AnimatorCondition::IsFalse(std::string_view boolParameter) {
    return MakeCondition(ConditionMode::False, boolParameter, 0.0f);
}
AnimatorCondition AnimatorCondition::Above(std::string_view floatParameter, float threshold) {
    return MakeCondition(ConditionMode::Greater, floatParameter, threshold);
}
AnimatorCondition AnimatorCondition::Below(std::string_view floatParameter, float threshold) {
    return MakeCondition(ConditionMode::Less, floatParameter, threshold);
}

// Conditions accumulate, and all of them must hold.
AnimatorTransition& AnimatorTransition::When(AnimatorCondition condition) {
    conditions.push_back(std::move(condition));
    return *this;
}

// The flag is what turns the exit time on; the field already holds 1 by default, so its value
// alone says nothing.
AnimatorTransition& AnimatorTransition::AfterExitTime(float normalisedTime) {
    hasExitTime = true;
    exitTime = normalisedTime;
    return *this;
}

AnimatorTransition& AnimatorTransition::Fade(double seconds) {
    fadeSeconds = seconds;
    return *this;
}

AnimatorTransition& AnimatorTransition::ToSelfToo() {
    canTransitionToSelf = true;
    return *this;
}

// A repeated name is still appended, but the index keeps the first position: adding the same name
// twice leaves two entries with the id mapped to 0. The second entry is what lets Check report the
// duplicate.
void AnimatorController::AddParameter(std::string_view name, AnimatorParameterType type, float defaultValue) {
    const int id = AnimatorHash(name);
    // The size is read before the append, so it equals the position the new entry is about to
    // take.
    parameterIndex_.try_emplace(id, static_cast<int>(parameters_.size()));
    parameters_.push_back({std::string(name), id, type, defaultValue});
}

void AnimatorController::AddFloat(std::string_view name, float defaultValue) {
    AddParameter(name, AnimatorParameterType::Float, defaultValue);
}

void AnimatorController::AddBool(std::string_view name, bool defaultValue) {
    AddParameter(name, AnimatorParameterType::Bool, defaultValue ? 1.0f : 0.0f);
}

void AnimatorController::AddTrigger(std::string_view name) {
    AddParameter(name, AnimatorParameterType::Trigger, 0.0f);
}

AnimatorState& AnimatorController::AddState(std::string_view name, double clipLength, bool loop) {
    const int id = AnimatorHash(name);
    stateIndex_.try_emplace(id, static_cast<int>(states_.size()));
    // Must run before the append, while the container is still empty for the first state. A
    // default named earlier through SetDefaultState is kept.
    if (states_.empty() && defaultState_.empty()) defaultState_ = std::string(name);
    AnimatorState& state = states_.emplace_back();
    state.name = std::string(name);
    state.id = id;
    state.clipLength = clipLength;
    state.loop = loop;
    return state;
}

// The state need not exist yet; the name is looked up each time defaultStateIndex is called.
void AnimatorController::SetDefaultState(std::string_view name) {
    defaultState_ = std::string(name);
}

AnimatorTransition& AnimatorController::AddTransition(std::string_view from, std::string_view to) {
    AnimatorTransition& transition = transitions_.emplace_back();
    transition.from = std::string(from);
    // Id 0 goes with the empty name that means any state.
    transition.fromId = from.empty() ? 0 : AnimatorHash(from);
    transition.to = std::string(to);
    transition.toId = AnimatorHash(to);
    return transition;
}

int AnimatorController::ParameterIndex(int id) const {
    const auto it = parameterIndex_.find(id);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::StateIndex(int id) const {
    const auto it = stateIndex_.find(id);
    return it == stateIndex_.end() ? -1 : it->second;
}

// The empty test comes first, as a state added without a name would otherwise be found by the hash
// of the empty string.
int AnimatorController::defaultStateIndex() const {
    return defaultState_.empty() ? -1 : StateIndex(AnimatorHash(defaultState_));
}

// Ids are proved unique among parameters before anything looks one up, and among states before the
// transitions are checked, so a later name mismatch means the name was never declared.
std::string AnimatorController::Check() const {
    std::ostringstream out;
    const std::string where = "animator controller \"" + name_ + "\": ";
    // The stream is shared, so a second call would append to the first message. Callers therefore
    // return the result at once.
    auto fail = [&](auto&&... parts) {
        out << where;
        (out << ... << parts);
        return out.str();
    };

    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        const AnimatorParameter& p = parameters_[i];
        if (p.name.empty()) return fail("parameter ", i, " has no name");
        if (!std::isfinite(p.defaultValue))
            return fail("parameter \"", p.name, "\": default is not a number");
        // Compares with earlier entries only, which covers each pair once.
        for (std::size_t j = 0; j < i; ++j) {
            if (parameters_[j].id != p.id) continue;
            if (parameters_[j].name == p.name) return fail("parameter \"", p.name, "\" is declared twice");
            return fail("parameters \"", parameters_[j].name, "\" and \"", p.name, "\" have the same id");
        }
    }

    auto checkParameter = [&](const std::string& name, int id, AnimatorParameterType wanted,
                              const std::string& user) -> std::string {
        const int index = ParameterIndex(id);
        // The id alone is not enough: an undeclared name may hash to the id of a declared one.
        if (index < 0 || parameters_[index].name != name) {
            return fail(user, ": no parameter \"", name, "\"");
        }
        if (parameters_[index].type != wanted) {
            return fail(user, ": parameter \"", name, "\" is a ", TypeName(parameters_[index].type),
                        ", not a ", TypeName(wanted));
        }
        return {};
    };

    if (states_.empty()) return fail("has no states");
    for (std::size_t i = 0; i < states_.size(); ++i) {
        const AnimatorState& s = states_[i];
        const std::string user = "state \"" + s.name + "\"";
        if (s.name.empty()) return fail("state ", i, " has no name");
        for (std::size_t j = 0; j < i; ++j) {
            if (states_[j].id != s.id) continue;
            if (states_[j].name == s.name) return fail(user, " is declared twice");
            return fail("states \"", states_[j].name, "\" and \"", s.name, "\" have the same id");
        }
        // The finite test is needed because NaN <= 0 is false and would pass. Playback divides by
        // this length, so zero is refused too.
        if (!std::isfinite(s.clipLength) || s.clipLength <= 0.0) {
            return fail(user, ": clip length must be above 0 seconds (got ", s.clipLength, ")");
        }
        // Zero is allowed and holds the state still.
        if (!std::isfinite(s.speed) || s.speed < 0.0f) {
            return fail(user, ": speed must be 0 or more (got ", s.speed, ")");
        }
        if (!s.speedParameter.empty()) {
            if (auto e =
                    checkParameter(s.speedParameter, s.speedParameterId, AnimatorParameterType::Float, user);
                !e.empty()) {
                return e;
            }
        }
        for (const AnimationEvent& e : s.events) {
            // Written as a negated range so that NaN, which fails both comparisons, is reported.
            if (!(e.time >= 0.0f && e.time <= 1.0f)) {
                return fail(user, ": event \"", e.operation, "\" at ", e.time, " is outside 0..1");
            }
            if (e.operation.empty()) return fail(user, ": an event at ", e.time, " names no operation");
        }
    }

    // With every state named by now, this is reached when SetDefaultState was given an empty name
    // after the first state was added.
    if (defaultState_.empty()) return fail("has no default state");
    if (defaultStateIndex() < 0) return fail("default state \"", defaultState_, "\" does not exist");

    auto knownState = [&](const std::string& name, int id) {
        const int index = StateIndex(id);
        return index >= 0 && states_[index].name == name;
    };
    for (std::size_t i = 0; i < transitions_.size(); ++i) {
        const AnimatorTransition& t = transitions_[i];
        const std::string user = "transition " + std::to_string(i) + " (" +
                                 (t.from.empty() ? "any state" : t.from) + " -> " + t.to + ")";
        if (!t.from.empty() && !knownState(t.from, t.fromId))
            return fail(user, ": no state \"", t.from, "\"");
        if (!knownState(t.to, t.toId)) return fail(user, ": no state \"", t.to, "\"");
        if (t.conditions.empty() && !t.hasExitTime) return fail(user, ": needs a condition or an exit time");
        // There is no upper limit, as loops count in the integer part: 2.5 is halfway through the
        // third loop.
        if (t.hasExitTime && !(std::isfinite(t.exitTime) && t.exitTime >= 0.0f)) {
            return fail(user, ": exit time must be 0 or more (got ", t.exitTime, ")");
        }
        if (!(std::isfinite(t.fadeSeconds) && t.fadeSeconds >= 0.0)) {
            return fail(user, ": fade must be 0 seconds or more (got ", t.fadeSeconds, ")");
        }
        for (const AnimatorCondition& c : t.conditions) {
            // For example, Above on a bool parameter named "grounded" ends in: parameter
            // "grounded" is a bool, not a float.
            if (auto e = checkParameter(c.parameter, c.parameterId, TypeFor(c.mode), user); !e.empty())
                return e;
            // Tested for every mode; the trigger and bool builders store 0, which passes.
            if (!std::isfinite(c.threshold))
                return fail(user, ": threshold of \"", c.parameter, "\" is not a number");
        }
    }
    return {};
}

}  // namespace platform
