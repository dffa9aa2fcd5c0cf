// KOBU.COM, the mini build.
#include "profiles/mini_profile.h"
#include "programs/dos/dos_program.h"

DEFINE_DOS_PROGRAM(mini_profile)

#include "engine/role_printers.h"
