// INT 10h: the video BIOS, its VESA BIOS Extension and DOS/V's shift
// status line, answered by SimulatedPc's services.
#include "tools/pcsim/cpu.h"

#include "simulated_pc/host_text.h"

#include <cstdio>

namespace pcsim {

void video_interrupt(Cpu& cpu)
{
    const uint16_t ax = cpu.get(UC_X86_REG_AX);
    switch (ax >> 8) {
    case 0x00: // SET VIDEO MODE: AL
        cpu.pc().set_mode(uint8_t(ax));
        return;
    case 0x0F: { // GET CURRENT VIDEO MODE: AL mode, AH columns, BH page
        const uint8_t mode = cpu.pc().get_mode();
        cpu.set(UC_X86_REG_AX, uint16_t(cpu.pc().get_columns() << 8 | mode));
        cpu.set(UC_X86_REG_BX, uint16_t(cpu.get(UC_X86_REG_BX) & 0x00FF));
        return;
    }
    case 0x1D: // DOS/V SHIFT STATUS LINE
        if (ax != 0x1D02)
            break;
        {
            // GET: BL lines. A BIOS without the service leaves BX alone.
            const uint8_t lines = cpu.pc().status_line_count();
            if (cpu.pc().machine.status_lines)
                cpu.set_low_byte(UC_X86_REG_BX, lines);
        }
        return;
    case 0x4F: // VESA BIOS EXTENSION
        if (ax != 0x4F02)
            break;
        // SET SUPERVGA VIDEO MODE: BX; AX 004Fh on success
        cpu.set(UC_X86_REG_AX, cpu.pc().vbe_set_mode(cpu.get(UC_X86_REG_BX)));
        return;
    }
    cpu.pc().unsupported("INT 10h AX=" + sim::hex(ax, 4) + "h");
}

} // namespace pcsim
