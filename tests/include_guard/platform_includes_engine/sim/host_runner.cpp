// Laid out as a file of platform/sim/ that runs the engine: the include
// rule's scan must name both of the lines that reach above the platform.
#include "platform/sim/simulated_pc.h"

#include "engine/engine.h"
#  include <profiles/profiles.h>
