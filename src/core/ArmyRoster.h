#pragma once

// What the rest of the island needs of the army roster. The roster itself belongs to the battle
// code, which builds on these subsystems, not the other way round: the bootstrap places the
// soldiers restored at start-up, and the soldier generators read whether the army has room.
class ArmyRoster {
public:
    virtual ~ArmyRoster() = default;
    virtual void Init() = 0;
    // True from the moment the roster reached capacity until the next removal.
    virtual bool ArmyIsFull() const = 0;
};

// What a soldier generator does with the soldier it has just created and placed: the soldier
// takes its place in the army and walks to its stand. Found on the soldier object.
class SoldierSpawn {
public:
    virtual ~SoldierSpawn() = default;
    virtual void OnSpawn() = 0;
};
