// The engine's whole access to the display: INT 10h, its VESA BIOS
// Extension, DOS/V's shift-status-line service and two bytes of the BIOS
// data area at segment 0040h.
#pragma once

#include <stdint.h>

inline constexpr uint16_t VBE_SUCCESS = 0x004F; // AL = 4Fh supported, AH = 00h done

struct VideoBios {
    // INT 10h AH=00h, set video mode (AL).
    static void set_mode(uint8_t mode);

    // INT 10h AH=0Fh, get current video mode (AL); AH and BH are ignored.
    static uint8_t get_mode();

    // INT 10h AX=4F02h, VBE set SuperVGA video mode (BX); returns AX.
    static uint16_t vbe_set_mode(uint16_t mode);

    // INT 10h AX=1D02h, DOS/V get shift status line; BL lines, 0 without the service.
    static uint8_t status_line_count();

    // BIOS data byte 0040h:0084h, rows on screen minus one.
    static uint8_t read_rows_minus_one();

    // BIOS data byte 0040h:0049h, current video mode.
    static void write_mode_byte(uint8_t mode);
};
