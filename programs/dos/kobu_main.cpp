// KOBU.COM, the mini build.
#include "profiles/kobu_profile.h"
#include "programs/dos/dos_program.h"

DEFINE_DOS_PROGRAM(kobu_profile)

#include "engine/role_printers.h"
