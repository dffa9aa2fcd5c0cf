#include "programs/host/host_runner.h"

#include <cstring>

#include "engine/engine.h"
#include "engine/run_state.h"
#include "platform/dos_services.h"
#include "platform/sim/sim_services.h"
#include "profiles/profiles.h"

const BuildProfile* active_profile;

// The text of `role` in one profile; nothing for an empty text, decided at
// compile time as the DOS program decides it (programs/dos/dos_program.h).
template <const BuildProfile& profile, MessageRole role> void print_profile_text()
{
    if constexpr (!is_empty_text(profile.catalogue[role]))
        DosServices::print_string(profile.catalogue[role]);
}

// The host runs both profiles in one process, so the profile of the run
// is chosen at run time.
template <MessageRole role> void print_role()
{
    if (active_profile == &tazu_profile)
        print_profile_text<tazu_profile, role>();
    else
        print_profile_text<kobu_profile, role>();
}

template <MessageRole role> void print_banner_then()
{
    print_role<MSG_BANNER>();
    print_role<role>();
}
#include "engine/role_printers.h"

namespace host {

const BuildProfile& profile_of(Program program)
{
    return program == Program::tazu ? tazu_profile : kobu_profile;
}

std::string_view name_of(Program program)
{
    return program == Program::tazu ? "tazu" : "kobu";
}

void run_host_program(sim::SimulatedPc& pc, Program program)
{
    // As a DOS program finds it: what DOS left in memory (pcsim's CCh),
    // but for the two fields the start-up code clears.
    std::memset(&run_state, 0xCC, sizeof run_state);
    run_state.virtual_follows = 0;
    run_state.nls_flag = 0;
    sim::attach_pc(&pc);
    run_program(profile_of(program));
    sim::attach_pc(nullptr);
    if (!pc.exit_code)
        pc.faults.push_back("the program returned without terminating");
}

std::string command_tail_from_arguments(const std::vector<std::string>& arguments)
{
    std::string tail;
    for (const std::string& argument : arguments)
        tail += " " + argument;
    if (tail.size() > COMMAND_TAIL_MAX)
        tail.resize(COMMAND_TAIL_MAX);
    return tail;
}

} // namespace host
