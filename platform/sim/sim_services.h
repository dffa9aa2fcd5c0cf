// The platform interfaces on the simulated PC: DosServices and VideoBios
// calls go to the PC attached here.
#pragma once

#include "simulated_pc/host_only.h"
#include "simulated_pc/simulated_pc.h"

namespace sim {

// Hands the engine's platform calls to `pc` (nullptr: to nobody).
void attach_pc(SimulatedPc* pc);

} // namespace sim
