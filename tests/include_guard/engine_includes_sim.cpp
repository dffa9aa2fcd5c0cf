// Compiled as an engine source: must not build, since the engine may reach
// the machine only through the two platform interfaces.
#include "simulated_pc/simulated_pc.h"
