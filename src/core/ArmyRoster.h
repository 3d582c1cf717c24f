#pragma once

// What the bootstrap needs of the army roster: placing the soldiers restored at start-up. The
// roster itself belongs to the battle code, which builds on this subsystem, not the other way.
class ArmyRoster {
public:
    virtual ~ArmyRoster() = default;
    virtual void Init() = 0;
};
