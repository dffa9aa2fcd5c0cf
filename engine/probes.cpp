#include "engine/engine.h"
#include "engine/internal.h"
#include "platform/dos_services.h"

// Stored in dos_major by a DOS that answers the type probe. Its low four
// bits (5) always qualify; its high four bits (9) never force nls_flag.
static constexpr uint8_t TYPE_PROBE_MARKER = 0x95;

void probe_dos_version()
{
    if (DosServices::probe_dos_type()) {
        run_state.dos_major = TYPE_PROBE_MARKER;
        return;
    }
    const DosVersion version = DosServices::get_version();
    run_state.dos_major = version.major;
    run_state.dos_minor = version.minor;
}

bool version_qualifies()
{
    // The high four bits of the major version take no part: only 4 and
    // above in the low four bits, or a minor version of 30 and above, do.
    return (run_state.dos_major & 0x0F) > 3 || run_state.dos_minor >= 30;
}

void probe_nls_support()
{
    if (!version_qualifies())
        return;
    run_state.nls_flag = DosServices::nlsfunc_query();
    // A major version of 80h-8Fh changes the code page without NLSFUNC.
    if ((run_state.dos_major & 0xF0) == 0x80)
        run_state.nls_flag = 0xFF;
}
