// VideoBios on a real PC, one small function per service (see
// dos_services.cpp for the calling convention and the registers each asm
// statement names: a video BIOS keeps no more than BX and the segment
// registers where a function does not answer in them, and no upper half).
#include "platform/dos/dos_only.h"
#include "platform/video_bios.h"

static constexpr uint16_t BIOS_DATA_SEGMENT = 0x0040;
static constexpr uint16_t BIOS_CURRENT_MODE = 0x0049;    // current video mode
static constexpr uint16_t BIOS_ROWS_MINUS_ONE = 0x0084;  // rows on screen minus one

// INT 10h AH=00h, set video mode AL; some BIOSes return a flag in AL.
void VideoBios::set_mode(uint8_t mode)
{
    uint16_t ax = mode;
    asm volatile("int $0x10" : "+a"(ax) : : ALL_BUT_EAX_CLOBBERED, "cc", "memory");
}

// INT 10h AH=0Fh, get current video mode: AL mode, AH columns (BH, the
// page, is not taken). A helper reached with a near call, as several
// places ask; it keeps every register but AX, the 32-bit ones whole, as
// the print helpers do (platform/dos/dos_services.cpp). AX passes the
// POPAD in GS, which the compiled code never uses.
asm(".section .text.dos_service_helpers,\"ax\",@progbits\n"
    "bios_get_mode:\n"
    "    pushal\n"
    "    movb $0x0F, %ah\n"
    "    int $0x10\n"
    "    mov %ax, %gs\n"
    "    popal\n"
    "    mov %gs, %ax\n"
    "    ret\n");

uint8_t VideoBios::get_mode()
{
    uint16_t ax;
    asm volatile("call bios_get_mode" : "=a"(ax) : : "cc", "memory");
    return uint8_t(ax);
}

// INT 10h AX=4F02h, VBE set SuperVGA video mode BX; AX = 004Fh on success.
uint16_t VideoBios::vbe_set_mode(uint16_t mode)
{
    uint16_t ax = 0x4F02;
    asm volatile("int $0x10" : "+a"(ax), "+b"(mode) : : "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
    return ax;
}

// INT 10h AX=1D02h, DOS/V get shift status line: BL lines. A BIOS without
// the service leaves BX as it was, so presetting 0 yields 0 lines.
uint8_t VideoBios::status_line_count()
{
    uint16_t ax = 0x1D02;
    uint16_t bx;
    asm volatile("xorw %%bx, %%bx\n\t"
                 "int $0x10"
                 : "+a"(ax), "=b"(bx)
                 :
                 : "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
    return uint8_t(bx);
}

// BIOS data byte 0040h:0084h, rows on screen minus one.
uint8_t VideoBios::read_rows_minus_one()
{
    uint8_t rows_minus_one;
    asm volatile("pushw %[segment]\n\t"
                 "popw %%fs\n\t"
                 "movb %%fs:%c[byte], %[value]"
                 : [value] "=q"(rows_minus_one)
                 : [segment] "i"(BIOS_DATA_SEGMENT), [byte] "i"(BIOS_ROWS_MINUS_ONE)
                 : "memory");
    return rows_minus_one;
}

// BIOS data byte 0040h:0049h, current video mode: INT 10h AH=0Fh reports it from here.
void VideoBios::write_mode_byte(uint8_t mode)
{
    asm volatile("pushw %[segment]\n\t"
                 "popw %%fs\n\t"
                 "movb %[value], %%fs:%c[byte]"
                 :
                 : [value] "c"(mode), [segment] "i"(BIOS_DATA_SEGMENT), [byte] "i"(BIOS_CURRENT_MODE)
                 : "memory");
}
