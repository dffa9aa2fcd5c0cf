// INT 10h: the video BIOS, its VESA BIOS Extension and DOS/V's shift
// status line, answered by SimulatedPc's services. Each handler is the row
// of its service in SERVICE_CONTRACTS (service_contracts.h).
#include "tools/pcsim/cpu.h"

namespace pcsim {

// INT 10h AH=00h, set video mode: AL; AL comes back as the BIOS's flag.
void set_video_mode(Cpu& cpu)
{
    cpu.set_low_byte(UC_X86_REG_AX, cpu.pc().set_mode(uint8_t(cpu.get(UC_X86_REG_AX))));
}

// INT 10h AH=0Fh, get current video mode: AL mode, AH columns, BH page.
void get_current_video_mode(Cpu& cpu)
{
    const uint8_t mode = cpu.pc().get_mode();
    cpu.set(UC_X86_REG_AX, uint16_t(cpu.pc().get_columns() << 8 | mode));
    cpu.set(UC_X86_REG_BX, uint16_t(cpu.get(UC_X86_REG_BX) & 0x00FF));
}

// INT 10h AX=1D02h, DOS/V get shift status line: BL lines. A BIOS without
// the service leaves BX alone.
void get_shift_status_line(Cpu& cpu)
{
    const uint8_t lines = cpu.pc().status_line_count();
    if (cpu.pc().machine.status_lines)
        cpu.set_low_byte(UC_X86_REG_BX, lines);
}

// INT 10h AX=4F02h, VBE set SuperVGA video mode: BX; AX 004Fh on success.
void vbe_set_supervga_mode(Cpu& cpu)
{
    cpu.set(UC_X86_REG_AX, cpu.pc().vbe_set_mode(cpu.get(UC_X86_REG_BX)));
}

} // namespace pcsim
