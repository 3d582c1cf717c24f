#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnimatorController.h"
#include "platform/Component.h"

namespace platform {

// Plays an AnimatorController on one object. Animators advance in the animation phase of the
// frame (after routines and tweens), on the game clock unless `unscaledTime` is set:
//   1. the transitions are tried (a trigger set in Update this frame is seen now);
//   2. the current state's normalised time grows by dt x speed x state speed x speed parameter
//      / clip length, and every event whose time is crossed fires once: once per loop in a looping
//      clip, exactly once in a one-shot clip however large the frame, never at speed 0;
//   3. the transitions are tried again, so a one-shot clip that ends this frame hands over now.
// At most one transition fires per try. A trigger stays set until a transition uses it up (or
// ResetTrigger). Unknown names and ids, and a value of the wrong type, are ignored: the game's
// code writes parameters that some controllers do not have.
//
// A disabled or deactivated animator holds its state and parameters and does not advance.
class Animator : public Component {
public:
    static constexpr int StringToHash(std::string_view name) { return AnimatorHash(name); }

    explicit Animator(std::shared_ptr<const AnimatorController> controller = nullptr);

    // Puts every parameter back to its default and enters the default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    float speed = 1.0f;         // the whole animator; below 0 counts as 0
    bool unscaledTime = false;  // real clock: keeps playing while the game clock is paused

    // --- Parameters ---------------------------------------------------------------------------
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    // 0 / false for unknown parameters. GetBool also tells whether a trigger is still set.
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }

    // --- Events -------------------------------------------------------------------------------
    // The operations an event name calls, in the order bound. An event nobody bound does nothing.
    void Bind(std::string_view eventName, std::function<void()> operation);
    void Unbind(std::string_view eventName);

    // --- States -------------------------------------------------------------------------------
    // Jumps to a state at once (no fade, no events skipped before `normalisedTime`); false for
    // an unknown state.
    bool Play(std::string_view stateName, float normalisedTime = 0.0f);
    bool IsInState(std::string_view stateName) const { return stateId() == StringToHash(stateName); }

    // What the renderer draws. Empty name and id 0 without a controller.
    const std::string& stateName() const;
    int stateId() const;
    // 0..1 through the current clip: the part of the current loop for a looping clip, held at 1
    // once a one-shot clip has ended.
    float normalizedTime() const;
    int loopCount() const;  // completed loops of the current state
    // During a cross-fade: the state left and the weight of the current one (rising to 1).
    // Without a fade the previous state is empty and the weight is 1.
    const std::string& previousStateName() const;
    float crossFadeWeight() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatorStepper;  // the animation phase

    void Advance(double seconds);
    const AnimatorState* currentState() const;
    int ParameterIndex(int id, AnimatorParameterType type) const;
    void Enter(int stateIndex, double normalisedTime, double fadeSeconds);
    bool TryTransitions();
    bool Conditions(const AnimatorTransition& transition) const;
    void FireEvents(const AnimatorState& state, double to);
    void Fire(int eventId);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> values_;  // by parameter index; bools and triggers as 0 / 1
    int state_ = -1;
    double time_ = 0.0;          // normalised, loops in the integer part
    double eventCursor_ = 0.0;   // events at or after this normalised time have not fired yet
    std::uint64_t entries_ = 0;  // counts state entries, so events know when one moved the state
    int previous_ = -1;
    double fadeElapsed_ = 0.0;
    double fadeSeconds_ = 0.0;

    struct Binding {
        int id;
        std::shared_ptr<const std::function<void()>> operation;
    };
    std::vector<Binding> bindings_;
};

}  // namespace platform
