#pragma once

#include <glm/vec2.hpp>
#include <optional>

namespace platform {

struct JoystickSettings {
    float radius = 80.0f;  // handle range in screen pixels
    // Deflections up to this fraction of the radius read as zero. Beyond it the deflection is
    // not rescaled: half the radius reads as 0.5.
    float deadZone = 0.1f;
};

// The floating joystick and the primary pointer (first touch or left mouse button).
//
// Feeding may happen at any time (the front end's event pump, or a script); the engine calls
// BeginFrame once per frame in its input phase, which latches what the frame sees. Everything
// read during a frame stays the same until the next BeginFrame.
//
// A press anywhere puts the stick's centre under the finger; dragging deflects it by
// (pointer - centre) / radius, clamped to length 1. Screen y grows downward, the stick's y is
// "up = forward": direction().y > 0 when the finger moves up the screen. With no pointer held,
// the keys (WASD or arrows) give the direction, normalised.
class Input {
public:
    explicit Input(JoystickSettings settings = {});

    // Refuses a radius that is not positive or a dead zone outside [0, 1) and keeps the old settings.
    bool SetSettings(JoystickSettings settings);
    const JoystickSettings& settings() const { return settings_; }

    void PointerDown(glm::vec2 screenPos);
    void PointerMove(glm::vec2 screenPos);
    void PointerUp();
    void SetKeys(bool up, bool down, bool left, bool right);

    // Ends the previous frame's "went down" and latches the new frame's state. A press since
    // the last call is seen by this frame and by no other, even if it was released already.
    void BeginFrame();

    // Scripted input, for tests and the automatic player. Hold deflects the stick towards
    // direction (stick axes, up positive) as a finger would, pressing first if nothing is held;
    // Release lifts it; Tap presses and lifts, seen as a press by the next frame.
    void Hold(glm::vec2 direction);
    void Release() { PointerUp(); }
    void Tap();
    // Where Hold and Tap put the finger down, in screen pixels: a front end that shows the
    // scripted stick places it where a thumb would rest. Unset, they press where the last
    // press was.
    void SetScriptedPressPoint(glm::vec2 screenPos) { scriptedPress_ = screenPos; }

    // Length at most 1.
    glm::vec2 direction() const { return frame_.direction; }
    bool pointerDownThisFrame() const { return frame_.downThisFrame; }
    bool pointerHeld() const { return frame_.held; }
    // In screen pixels, for drawing the stick; meaningful while the pointer is held.
    glm::vec2 joystickCentre() const { return frame_.centre; }
    glm::vec2 pointerPosition() const { return frame_.pointer; }

private:
    struct FrameState {
        glm::vec2 direction{0.0f};
        glm::vec2 centre{0.0f};
        glm::vec2 pointer{0.0f};
        bool downThisFrame = false;
        bool held = false;
    };

    glm::vec2 StickDirection() const;
    glm::vec2 KeyDirection() const;

    JoystickSettings settings_;
    FrameState frame_;

    // Live state between frames.
    glm::vec2 centre_{0.0f};
    glm::vec2 pointer_{0.0f};
    bool held_ = false;
    bool pressedSinceFrame_ = false;
    bool keyUp_ = false;
    bool keyDown_ = false;
    bool keyLeft_ = false;
    bool keyRight_ = false;
    std::optional<glm::vec2> scriptedPress_;
};

}  // namespace platform
