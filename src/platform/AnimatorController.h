#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// Stable id of a parameter, state or event name: FNV-1a over the bytes, 32 bits. Game code keeps
// the ids of its parameters in constants (`Animator::StringToHash("speed")`).
constexpr int AnimatorHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int id = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.0f;  // bools and triggers: 0 or 1
};

// Calls the operations bound to `operation` when the state's normalised time crosses `time`.
struct AnimationEvent {
    float time = 0.0f;  // 0..1 of the clip
    std::string operation;
    int id = 0;
};

struct AnimatorState {
    std::string name;
    int id = 0;
    double clipLength = 1.0;  // seconds at speed 1
    bool loop = false;
    float speed = 1.0f;
    std::string speedParameter;  // a float parameter that multiplies the speed; empty: none
    int speedParameterId = 0;
    std::vector<AnimationEvent> events;  // ordered by time

    // Builders for code that assembles a controller. Events at the same time fire in the order added.
    AnimatorState& SpeedFrom(std::string_view floatParameter);
    AnimatorState& Event(float normalisedTime, std::string_view operation);
};

enum class ConditionMode { Trigger, True, False, Greater, Less };

struct AnimatorCondition {
    ConditionMode mode = ConditionMode::Trigger;
    std::string parameter;
    int parameterId = 0;
    float threshold = 0.0f;  // Greater and Less only

    static AnimatorCondition Triggered(std::string_view trigger);
    static AnimatorCondition IsTrue(std::string_view boolParameter);
    static AnimatorCondition IsFalse(std::string_view boolParameter);
    static AnimatorCondition Above(std::string_view floatParameter, float threshold);
    static AnimatorCondition Below(std::string_view floatParameter, float threshold);
};

// Leaves `from` (empty: from any state) for `to` once every condition holds and, with an exit
// time, once the state has played that far (normalised, loops included: 1 is the end of a one-shot
// clip). A transition with no condition and no exit time would fire every frame and is refused by
// Check.
struct AnimatorTransition {
    std::string from;
    int fromId = 0;
    std::string to;
    int toId = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    double fadeSeconds = 0.0;          // cross-fade shown to the renderer; the old state no longer runs
    bool canTransitionToSelf = false;  // from-any transitions only

    AnimatorTransition& When(AnimatorCondition condition);
    AnimatorTransition& OnTrigger(std::string_view trigger) {
        return When(AnimatorCondition::Triggered(trigger));
    }
    AnimatorTransition& WhenTrue(std::string_view boolParameter) {
        return When(AnimatorCondition::IsTrue(boolParameter));
    }
    AnimatorTransition& WhenFalse(std::string_view boolParameter) {
        return When(AnimatorCondition::IsFalse(boolParameter));
    }
    AnimatorTransition& AfterExitTime(float normalisedTime = 1.0f);
    AnimatorTransition& Fade(double seconds);
    AnimatorTransition& ToSelfToo();
};

// The shared description of a state machine: parameters with defaults, states with clip lengths
// and events, transitions and the default state. Built once in code, then shared read-only by
// every animator that plays it (hold it in a shared_ptr<const AnimatorController>). The builders
// accept anything; Check reports what is wrong before the controller goes into use, and the
// animator survives a controller that fails it (it skips what it cannot resolve).
class AnimatorController {
public:
    explicit AnimatorController(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    void AddFloat(std::string_view name, float defaultValue = 0.0f);
    void AddBool(std::string_view name, bool defaultValue = false);
    void AddTrigger(std::string_view name);

    // The first state added is the default state unless SetDefaultState says otherwise. The
    // reference stays valid while the controller lives (states never move).
    AnimatorState& AddState(std::string_view name, double clipLength, bool loop = false);
    void SetDefaultState(std::string_view name);
    // `from` empty: from any state. Any-state transitions are tried before the current state's
    // own, each group in the order added.
    AnimatorTransition& AddTransition(std::string_view from, std::string_view to);

    // Empty when the controller is sound; otherwise the first problem, naming the controller,
    // the state, transition or parameter and the reason.
    std::string Check() const;

    // Lookups by id; -1 when unknown.
    int ParameterIndex(int id) const;
    int StateIndex(int id) const;

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::deque<AnimatorState>& states() const { return states_; }
    const std::deque<AnimatorTransition>& transitions() const { return transitions_; }
    const std::string& defaultState() const { return defaultState_; }
    int defaultStateIndex() const;

private:
    void AddParameter(std::string_view name, AnimatorParameterType type, float defaultValue);

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::deque<AnimatorState> states_;
    std::deque<AnimatorTransition> transitions_;
    std::string defaultState_;
    // First of each id; duplicates are Check's business.
    std::unordered_map<int, int> parameterIndex_;
    std::unordered_map<int, int> stateIndex_;
};

}  // namespace platform
