// KOBU.COM, the mini build.
#include "engine/engine.h"
#include "profiles/profiles.h"

const BuildProfile* active_profile = &mini_profile;

extern "C" [[noreturn]] void program_main()
{
    run_program(mini_profile);
    __builtin_unreachable(); // INT 21h AH=4Ch has ended the program
}
