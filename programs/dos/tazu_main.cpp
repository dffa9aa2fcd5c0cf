// TAZU.EXE, the full build.
#include "engine/engine.h"
#include "profiles/profiles.h"

const BuildProfile* active_profile = &full_profile;

extern "C" [[noreturn]] void program_main()
{
    run_program(full_profile);
    __builtin_unreachable(); // INT 21h AH=4Ch has ended the program
}
