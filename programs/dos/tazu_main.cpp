// TAZU.EXE, the full build.
#include "profiles/tazu_profile.h"
#include "programs/dos/dos_program.h"

DEFINE_DOS_PROGRAM(tazu_profile)

#include "engine/role_printers.h"
