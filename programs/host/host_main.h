// The host programs tazu and kobu: one run on the default simulated PC.
#pragma once

#include "platform/sim/host_runner.h"

int host_main(sim::Program program, int argc, char** argv);
