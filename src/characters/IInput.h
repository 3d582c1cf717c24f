#pragma once

#include <glm/glm.hpp>

// The input of a steerable character: a direction in the horizontal plane that the movement
// reads on every physics step, and a switch that makes it accept or refuse new directions.
// Found on a character's object with GetComponent<IInput>() (the player's OwnerController).
class IInput {
public:
    virtual ~IInput() = default;

    // The current movement direction; y is 0.
    virtual glm::vec3 Direction() const = 0;
    // Offers a new direction; a character that does not listen ignores it.
    virtual void SetDirection(const glm::vec3& direction) = 0;
    virtual void ClearDirection() = 0;
    virtual void StartListen() = 0;
    // Clears the direction and refuses input until StartListen.
    virtual void StopListen() = 0;
};
