// The engine's whole access to DOS: INT 21h, the INT 2Fh multiplex, the
// DBCS lead-byte table in DOS's memory and the command tail in the PSP.
//
// Two implementations exist: platform/dos (the real services, for the DOS
// build) and platform/sim (the simulated DOS/V PC of simulated_pc/, for the
// host build). The
// one that is linked in decides which machine the engine runs on.
#pragma once

#include <stdint.h>

// The most characters DOS passes in a command tail: PSP:0080h holds their
// count, up to 127 of them and a CR, in its last 128 bytes.
inline constexpr uint8_t COMMAND_TAIL_MAX = 127;

// Where DOS keeps its DBCS lead-byte table, and the first byte found there.
struct LeadByteTable {
    uint16_t segment;   // 0 when DOS has no table (carry set or DS left 0000h)
    uint16_t offset;    // offset of the table's first range
    uint8_t first_byte; // the first lead byte of range 1, or 00h when empty
};

struct DosVersion {
    uint8_t major;
    uint8_t minor;
};

struct DosServices {
    // PSP:0080h, the command tail: count, characters, CR.
    static const uint8_t* command_tail();

    // INT 21h AH=09h, display string; the text ends at "$" (24h).
    static void print_string(const char* text);

    // INT 21h AH=02h, display character.
    static void print_char(uint8_t character);

    // INT 21h AH=4Ch, terminate with return code. Does not return on DOS.
    static void terminate(uint8_t exit_code);

    // INT 21h AX=3000h, get DOS version.
    static DosVersion get_version();

    // INT 21h AX=4412h, entered with carry set; true when DOS clears it.
    static bool probe_dos_type();

    // INT 21h AX=6300h, get DBCS lead-byte table, DS:SI preset to 0000h:0000h.
    static LeadByteTable get_lead_byte_table();

    // INT 21h AX=6601h, get global code page (BX).
    static uint16_t get_global_code_page();

    // INT 21h AX=6602h, set global code page (BX = DX = page).
    static void set_global_code_page(uint16_t code_page);

    // INT 2Fh AX=1400h, NLSFUNC installation query; FFh means installed.
    static uint8_t nlsfunc_query();

    // A store of one word into DOS's lead-byte table, `position` bytes from
    // the table's first range at segment:offset (-2 is the length word).
    static void write_table_word(uint16_t segment, uint16_t offset, int8_t position, uint16_t word);
};
