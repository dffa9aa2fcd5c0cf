// What the engine's parts share among themselves; not for the platform layer.
#pragma once

#include <stdint.h>

#include "engine/engine.h"
#include "engine/run_state.h"

// The character at the cursor; the cursor moves one place on.
uint8_t next_character();

// DOS ends the tail with CR; a line feed counts as the end as well.
inline bool is_line_end(uint8_t character)
{
    return character == CR || character == LF;
}

// The banner and the illegal-parameter text; exit code 4.
uint8_t reject_illegal_parameter();

// True when the DOS version lets NLSFUNC be asked about the code page.
bool version_qualifies();
