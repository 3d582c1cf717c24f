/*
 * Plays a controller's states: it advances the time within the current clip, fires the clip's
 * events and follows transitions when their conditions hold. Enabled animators register with one
 * stepper per engine, which calls Advance on each in the animation phase. Advance tries
 * transitions, moves the time, fires the events passed and tries transitions again. Time is
 * counted in clip lengths, so 2.25 in a looping state means two full passes and a quarter. Event
 * operations may call back into the animator or the stepper in the middle of a step, so the loops
 * work by index and entries_ tells whether the state was entered anew.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Engine.h"
#include "platform/Time.h"

namespace platform {

namespace {

// stateName and previousStateName return references, so the empty answer needs an object that
// outlives the call.
const std::string kNoName;

// A clip so short that a frame spans thousands of loops only fires the last ones: a looping
// event is a footstep or a sound, and a flood of them in one frame helps nobody.
constexpr double kMaxLoopsPerFrame = 64.0;
// Times are divided by the clip length, so this floor rules out a division by zero.
constexpr double kShortestClip = 1e-6;

// A controller that failed its check still plays: a clip of no length, or none, ends at once.
double ClipLength(const AnimatorState& state) {
    return std::isfinite(state.clipLength) ? std::max(state.clipLength, kShortestClip) : kShortestClip;
}

}  // namespace

// Advances every switched-on animator in the animation phase, in the order they were switched on.
class AnimatorStepper {
public:
    explicit AnimatorStepper(Engine& engine) : engine_(engine) {
        animators_.reserve(256);
        engine.AddFrameHook(FramePhase::Animation, [this] { Step(); });
    }

    void Add(Animator* animator) { animators_.push_back(animator); }
    void Remove(Animator* animator) {
        const auto it = std::find(animators_.begin(), animators_.end(), animator);
        if (it == animators_.end()) return;
        if (stepping_) {
            // An event switched it off mid-step; sweep after the step.
            *it = nullptr;
            holes_ = true;
        } else {
            animators_.erase(it);
        }
    }

private:
    void Step() {
        const FrameTime& time = engine_.time();
        stepping_ = true;
        // Animators switched on by an event begin next frame.
        const std::size_t count = animators_.size();
        // The list may grow and move in memory during Advance, so each pass reads its slot afresh
        // by index.
        for (std::size_t i = 0; i < count; ++i) {
            if (Animator* animator = animators_[i]) {
                animator->Advance(animator->unscaledTime ? time.unscaledDeltaTime : time.deltaTime);
            }
        }
        stepping_ = false;
        if (holes_) {
            std::erase(animators_, nullptr);
            holes_ = false;
        }
    }

    Engine& engine_;
    std::vector<Animator*> animators_;
    bool stepping_ = false;
    bool holes_ = false;
};

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

// Setting a controller, even the same one, puts every parameter back to its default and starts
// over in the default state. Event bindings stay. With null the animator has no state and Advance
// does nothing.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    state_ = -1;
    previous_ = -1;
    if (!controller_) return;
    values_.reserve(controller_->parameters().size());
    for (const AnimatorParameter& parameter : controller_->parameters())
        values_.push_back(parameter.defaultValue);
    // state_ is -1 at this point, so the first state starts without a fade.
    if (const int start = controller_->defaultStateIndex(); start >= 0) Enter(start, 0.0, 0.0);
}

void Animator::OnEnable() {
    engine().System<AnimatorStepper>().Add(this);
}

void Animator::OnDisable() {
    engine().System<AnimatorStepper>().Remove(this);
}

// --- Parameters -------------------------------------------------------------------------------

int Animator::ParameterIndex(int id, AnimatorParameterType type) const {
    if (!controller_) return -1;
    const int index = controller_->ParameterIndex(id);
    if (index < 0 || controller_->parameters()[index].type != type) return -1;
    return index;
}

void Animator::SetFloat(int id, float value) {
    if (const int index = ParameterIndex(id, AnimatorParameterType::Float); index >= 0)
        values_[index] = value;
}

void Animator::SetBool(int id, bool value) {
    if (const int index = ParameterIndex(id, AnimatorParameterType::Bool); index >= 0) {
        values_[index] = value ? 1.0f : 0.0f;
    }
}

void Animator::SetTrigger(int id) {
    // The trigger stays up until a transition that asks for it is taken, or until ResetTrigger or
    // a new controller clears it.
    if (const int index = ParameterIndex(id, AnimatorParameterType::Trigger); index >= 0)
        values_[index] = 1.0f;
}

void Animator::ResetTrigger(int id) {
    if (const int index = ParameterIndex(id, AnimatorParameterType::Trigger); index >= 0)
        values_[index] = 0.0f;
}

float Animator::GetFloat(int id) const {
    const int index = ParameterIndex(id, AnimatorParameterType::Float);
    return index >= 0 ? values_[index] : 0.0f;
}

bool Animator::GetBool(int id) const {
    int index = ParameterIndex(id, AnimatorParameterType::Bool);
    // Triggers are stored as 0 or 1 like bools, so a raised trigger can be read here too.
    if (index < 0) index = ParameterIndex(id, AnimatorParameterType::Trigger);
    return index >= 0 && values_[index] != 0.0f;
}

// --- Events -----------------------------------------------------------------------------------

void Animator::Bind(std::string_view eventName, std::function<void()> operation) {
    // An empty function would throw when the event fires, so it is not stored. A name bound twice
    // runs both operations, in the order they were bound.
    if (!operation) return;
    bindings_.push_back(
        {StringToHash(eventName), std::make_shared<const std::function<void()>>(std::move(operation))});
}

void Animator::Unbind(std::string_view eventName) {
    const int id = StringToHash(eventName);
    std::erase_if(bindings_, [id](const Binding& b) { return b.id == id; });
}

void Animator::Fire(int eventId) {
    // By index and through a copy of the pointer: an operation may bind or unbind.
    const std::size_t count = bindings_.size();
    // The count is taken beforehand, so an operation bound during this event waits for the next
    // one. The second test covers a list that an operation has shortened.
    for (std::size_t i = 0; i < count && i < bindings_.size(); ++i) {
        if (bindings_[i].id != eventId) continue;
        // This copy keeps the function alive while it runs, even when it unbinds itself.
        const auto operation = bindings_[i].operation;
        (*operation)();
    }
}

// --- States -----------------------------------------------------------------------------------

const AnimatorState* Animator::currentState() const {
    return controller_ && state_ >= 0 ? &controller_->states()[state_] : nullptr;
}

bool Animator::Play(std::string_view stateName, float normalisedTime) {
    if (!controller_) return false;
    const int index = controller_->StateIndex(StringToHash(stateName));
    // Two names can share a hash, so the name itself has to match as well.
    if (index < 0 || controller_->states()[index].name != stateName) return false;
    // A start that is not finite counts as 0, and no fade is used. Starting at 0.5 skips the
    // events before 0.5, because the event cursor starts there too.
    Enter(index, std::isfinite(normalisedTime) ? std::clamp(normalisedTime, 0.0f, 1.0f) : 0.0, 0.0);
    return true;
}

void Animator::Enter(int stateIndex, double normalisedTime, double fadeSeconds) {
    if (fadeSeconds > 0.0 && state_ >= 0) {
        previous_ = state_;
        fadeSeconds_ = fadeSeconds;
        fadeElapsed_ = 0.0;
    } else {
        previous_ = -1;
    }
    state_ = stateIndex;
    time_ = normalisedTime;
    eventCursor_ = normalisedTime;
    // Counts re-entering the same state as well, which comparing state_ would miss.
    ++entries_;
}

const std::string& Animator::stateName() const {
    const AnimatorState* state = currentState();
    return state ? state->name : kNoName;
}

int Animator::stateId() const {
    const AnimatorState* state = currentState();
    return state ? state->id : 0;
}

float Animator::normalizedTime() const {
    const AnimatorState* state = currentState();
    if (!state) return 0.0f;
    // A one-shot clip stays at 1 after its end, where taking the fraction would give 0.
    if (!state->loop) return static_cast<float>(std::min(time_, 1.0));
    return static_cast<float>(time_ - std::floor(time_));
}

int Animator::loopCount() const {
    const AnimatorState* state = currentState();
    return state && state->loop ? static_cast<int>(std::floor(time_)) : 0;
}

const std::string& Animator::previousStateName() const {
    return controller_ && previous_ >= 0 ? controller_->states()[previous_].name : kNoName;
}

// The weight of the current state: 0.1 seconds into a fade of 0.4 gives 0.25. Without a fade it is
// 1.
float Animator::crossFadeWeight() const {
    if (previous_ < 0 || fadeSeconds_ <= 0.0) return 1.0f;
    return static_cast<float>(std::clamp(fadeElapsed_ / fadeSeconds_, 0.0, 1.0));
}

// --- The step ---------------------------------------------------------------------------------

bool Animator::Conditions(const AnimatorTransition& transition) const {
    for (const AnimatorCondition& condition : transition.conditions) {
        const int index = controller_->ParameterIndex(condition.parameterId);
        if (index < 0) return false;
        const float value = values_[index];
        bool holds = false;
        switch (condition.mode) {
            case ConditionMode::Trigger:
            case ConditionMode::True:
                holds = value != 0.0f;
                break;
            case ConditionMode::False:
                holds = value == 0.0f;
                break;
            case ConditionMode::Greater:
                holds = value > condition.threshold;
                break;
            case ConditionMode::Less:
                holds = value < condition.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Animator::TryTransitions() {
    const AnimatorState* state = currentState();
    if (!state) return false;
    const double epsilon = kTimeEpsilon / ClipLength(*state);
    // Transitions without a source state go first, then those of the current state. Within each
    // pass the controller's order decides, and the first that fits is taken.
    for (const bool fromAny : {true, false}) {
        for (const AnimatorTransition& transition : controller_->transitions()) {
            if (transition.from.empty() != fromAny) continue;
            if (!fromAny && transition.fromId != state->id) continue;
            // Would fire every frame; Check refuses it.
            if (transition.conditions.empty() && !transition.hasExitTime) continue;
            const int target = controller_->StateIndex(transition.toId);
            if (target < 0) continue;
            if (fromAny && target == state_ && !transition.canTransitionToSelf) continue;
            // time_ is not wrapped in looping states, so an exit time of 0.9 holds from 0.9 of the
            // first pass onwards, also at 1.2.
            if (transition.hasExitTime && time_ < transition.exitTime - epsilon) continue;
            if (!Conditions(transition)) continue;
            // Triggers are lowered only once the whole transition has passed, so one that fails
            // leaves them up for another.
            for (const AnimatorCondition& condition : transition.conditions) {
                if (condition.mode != ConditionMode::Trigger) continue;
                const int index = ParameterIndex(condition.parameterId, AnimatorParameterType::Trigger);
                if (index >= 0) values_[index] = 0.0f;
            }
            Enter(target, 0.0, transition.fadeSeconds);
            return true;
        }
    }
    return false;
}

void Animator::FireEvents(const AnimatorState& state, double to) {
    if (state.events.empty()) {
        eventCursor_ = to;
        return;
    }
    const double epsilon = kTimeEpsilon / ClipLength(state);
    // Events in [cursor, upper) fire. The epsilon lets an event at 0.5 fire on the frame that sums
    // to 0.5 of the clip, as waits do; a one-shot clip that reached its end fires all that is left.
    const double upper = !state.loop && to >= 1.0 ? std::numeric_limits<double>::infinity() : to + epsilon;
    double firstLoop = 0.0;
    double lastLoop = 0.0;
    if (state.loop) {
        // An event at 1 of loop k sits at k + 1, so start one loop back.
        firstLoop = std::max(0.0, std::floor(eventCursor_) - 1.0);
        lastLoop = std::floor(upper);
        // Limits the catch-up: with upper at 10000.5, lastLoop is 10000 and the search starts at
        // loop 9936.
        firstLoop = std::max(firstLoop, lastLoop - kMaxLoopsPerFrame);
    }
    const std::uint64_t entry = entries_;
    // With the cursor at 0.9, upper near 1.2 and events at 0.1 and 1, loop 0 skips 0.1 and fires
    // 1, and loop 1 fires 0.1 at 1.1 and stops at 2. Stopping there relies on the events being
    // sorted by time.
    for (double loop = firstLoop; loop <= lastLoop; loop += 1.0) {
        for (const AnimationEvent& event : state.events) {
            const double at = loop + event.time;
            if (at < eventCursor_) continue;
            if (at >= upper) break;
            Fire(event.id);
            // The operation moved the animator to another state: the rest belongs to a clip no
            // longer playing.
            if (entries_ != entry) return;
        }
    }
    // Set to upper, not to the clip's time, so an event fired early within the epsilon does not
    // fire again next frame. The early return above leaves the cursor that Enter has set.
    eventCursor_ = upper;
}

void Animator::Advance(double seconds) {
    if (!controller_ || state_ < 0) return;
    // An event may swap the controller; keep this one alive until the step is over.
    const std::shared_ptr<const AnimatorController> keep = controller_;

    if (previous_ >= 0) {
        // Fades run on plain seconds, unaffected by the speeds below. Advancing before the
        // transitions means that a fade started in this step begins to count in the next.
        fadeElapsed_ += seconds;
        if (Elapsed(0.0, fadeSeconds_, fadeElapsed_)) previous_ = -1;
    }

    TryTransitions();

    // Looked up after the transitions, which may just have changed state_.
    const AnimatorState& state = controller_->states()[state_];
    // A negative animator speed counts as 0. The state's speed and its parameter can still make
    // the product negative, and the test on delta then holds the clip where it is.
    double multiplier = std::max(speed, 0.0f) * static_cast<double>(state.speed);
    if (state.speedParameterId != 0) {
        const int index = ParameterIndex(state.speedParameterId, AnimatorParameterType::Float);
        if (index >= 0) multiplier *= values_[index];
    }
    const double length = ClipLength(state);
    // For example, 0.1 seconds of a clip of 0.5 seconds at speed 1 is a step of 0.2.
    const double delta = seconds * multiplier / length;
    if (std::isfinite(delta) && delta > 0.0) {
        const double from = time_;
        double to = time_ + delta;
        // Frame times may sum to just under the end, so a one-shot clip within the epsilon is put
        // on exactly 1.
        if (!state.loop && to >= 1.0 - kTimeEpsilon / length) to = 1.0;
        if (!state.loop && from >= 1.0) to = from;  // ended: nothing more to play
        // Stored before the events fire: an operation may call Play, and a later write would
        // overwrite the time it set.
        time_ = to;
        if (to > from) FireEvents(state, to);
    }

    // The second try lets an exit time reached in this frame, or a trigger raised by an event,
    // take effect without waiting a frame. A controller swapped in by an event gets its first try
    // in the next step.
    if (controller_ == keep) TryTransitions();
}

}  // namespace platform
