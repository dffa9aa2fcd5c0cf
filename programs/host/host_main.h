// The host programs tazu and kobu: one run on the default simulated PC.
#pragma once

#include "programs/host/host_runner.h"

int host_main(host::Program program, int argc, char** argv);
