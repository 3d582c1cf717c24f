#pragma once

namespace platform {
class Engine;
}

namespace content {

// Mends what a damaged save (or an older game) leaves at odds with the steps, once the snapshot
// store has rebuilt the island and before anything of the scene runs; each mend is reported
// through the store. Three things are mended:
// - The player level and the client level are never below what the stations standing (and the
//   points open) show: a player record started anew while the stations stay would replay every
//   step and raise the client level past its table.
// - Every step passed whose station does not stand and whose point is not open offers its point
//   again, so a station lost to damage can be bought back.
// - Before the first store stands, the gold on the ground and in hand can always pay the points
//   still to come up to that store, with the designer files' slack; what is missing is put back
//   on the ground.
void RecoverIsland(platform::Engine& engine);

}  // namespace content
