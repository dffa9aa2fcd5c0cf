// Laid out as a file of platform/sim/ that runs the engine: the include
// rule's scan must name both of the lines that reach above the platform.
#include "simulated_pc/simulated_pc.h"

#include "engine/engine.h"
#  include <profiles/profiles.h>
