// TAZU.EXE, the full build.
#include "profiles/full_profile.h"
#include "programs/dos/dos_program.h"

DEFINE_DOS_PROGRAM(full_profile)

#include "engine/role_printers.h"
