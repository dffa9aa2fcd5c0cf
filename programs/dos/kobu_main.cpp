// KOBU.COM, the mini build.
#include "engine/engine.h"
#include "profiles/profiles.h"
#include "programs/dos/start_up_texts.h"

const BuildProfile* active_profile = &mini_profile;

DEFINE_START_UP_TEXTS(mini_profile)

// The run ends through INT 21h AH=4Ch inside run_program. (Declared
// [[noreturn]], program_main would keep run_program as a call of its own.)
extern "C" void program_main()
{
    run_program(mini_profile);
}
