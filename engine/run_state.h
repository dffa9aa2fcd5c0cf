// The one record that carries every variable of a run.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/dos_services.h"

// Environment codes: the first byte of DOS's lead-byte table at start-up.
inline constexpr uint8_t ENV_US = 0x00;        // empty table
inline constexpr uint8_t ENV_JAPANESE = 0x81;  // first range starts at 81h
inline constexpr uint8_t ENV_NOT_FOUND = 0xFF; // no table; never stored

inline constexpr uint8_t CR = 0x0D;
inline constexpr uint8_t LF = 0x0A;

// The longest tail DOS passes, its own CR and one more CR.
inline constexpr uint8_t COMMAND_BUFFER_SIZE = COMMAND_TAIL_MAX + 2;

// A run reads only two fields before it writes them, virtual_follows and
// nls_flag; they come first, so that the DOS start-up code clears them as
// one word (platform/dos/start.S) and leaves the rest as DOS left memory.
struct RunState {
    uint8_t virtual_follows;     // 1 once a blank ended a real video mode, so a virtual mode is read next
    uint8_t nls_flag;            // FFh when the global code page may be changed
    uint16_t lead_table_segment; // segment of DOS's lead-byte table; never 0 once located
    uint16_t lead_table_offset;  // offset of the table's first range
    uint8_t environment;         // environment code the run began in; never changed by a switch
    uint8_t mode_value;          // video mode being built up from hexadecimal digits, low 8 bits
    uint8_t target_mode;         // video mode of a Japanese switch: 03h for JP, 70h for VT
    uint8_t dos_major;           // DOS major version, or 95h when the type probe was answered
    uint8_t dos_minor;           // DOS minor version as a plain number (30 for 3.30); unset, and never read, after the type probe
    uint8_t command_buffer[COMMAND_BUFFER_SIZE]; // the tail, upper-cased, then two CR
    uint8_t cursor;              // index of the next character of command_buffer to read
};

// Of this, virtual_follows and nls_flag are zero at program start; the
// host runner fills the rest with CCh, as the DOS program finds it.
extern RunState run_state;
static_assert(offsetof(RunState, virtual_follows) == 0 && offsetof(RunState, nls_flag) == 1,
              "platform/dos/start.S clears the first word of run_state");
