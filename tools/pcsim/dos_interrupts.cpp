// INT 20h, INT 21h and the INT 2Fh multiplex: registers in, SimulatedPc's service,
// registers out, as DOS/V 5.0 answers them.
#include "tools/pcsim/cpu.h"

#include "simulated_pc/host_text.h"

#include <algorithm>
#include <cstdio>

namespace pcsim {

namespace {

void print_string(Cpu& cpu)
{
    const uint16_t ds = cpu.get(UC_X86_REG_DS);
    const uint16_t dx = cpu.get(UC_X86_REG_DX);
    const std::vector<uint8_t> bytes = cpu.read_memory(uint32_t(ds) * 16 + dx, sim::PRINT_STRING_LIMIT);
    const auto text = sim::dollar_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!text) {
        cpu.fault("print_string: no \"$\" within " + std::to_string(sim::PRINT_STRING_LIMIT) + " bytes of DS:DX " +
                  sim::hex(ds, 4) + ":" + sim::hex(dx, 4));
        return;
    }
    cpu.pc().print_string(*text);
    if (!cpu.pc().machine.print_string_keeps_al)
        cpu.set_low_byte(UC_X86_REG_AX, '$');
}

} // namespace

// INT 20h, terminate program: ERRORLEVEL 0. DOS finds the program to end
// by CS, which must hold its PSP; a .COM gets here through the INT 20h at
// PSP:0000h when its RET pops the zero word DOS pushed.
void terminate_interrupt(Cpu& cpu)
{
    const uint16_t cs = cpu.get(UC_X86_REG_CS);
    if (cs != cpu.psp_segment()) {
        cpu.fault("INT 20h with CS " + sim::hex(cs, 4) + "h, not the PSP's segment " +
                  sim::hex(cpu.psp_segment(), 4) + "h");
        return;
    }
    cpu.pc().terminate(0);
    cpu.stop_after_terminate();
}

void dos_interrupt(Cpu& cpu)
{
    const uint16_t ax = cpu.get(UC_X86_REG_AX);
    const uint8_t al = uint8_t(ax);
    switch (ax >> 8) {
    case 0x02: { // DISPLAY OUTPUT: DL; AL comes back as the character
        const uint8_t character = uint8_t(cpu.get(UC_X86_REG_DX));
        cpu.pc().print_char(character);
        cpu.set_low_byte(UC_X86_REG_AX, character);
        return;
    }
    case 0x09: // DISPLAY STRING at DS:DX, ended by "$"; AL comes back as 24h on most DOSes
        print_string(cpu);
        return;
    case 0x30: // GET DOS VERSION: AL major, AH minor, BH OEM, BL:CX serial
        if (al != 0x00)
            break;
        {
            const auto version = cpu.pc().get_version();
            cpu.set(UC_X86_REG_AX, uint16_t(version.minor << 8 | version.major));
            cpu.set(UC_X86_REG_BX, uint16_t(cpu.pc().machine.dos_oem << 8));
            cpu.set(UC_X86_REG_CX, 0);
        }
        return;
    case 0x44: // IOCTL; subfunction 12h tells the DOS type by the carry
        if (al != 0x12)
            break;
        if (cpu.pc().probe_dos_type()) {
            cpu.set_carry(false);
        } else { // error 0001h, invalid function
            cpu.set(UC_X86_REG_AX, 0x0001);
            cpu.set_carry(true);
        }
        return;
    case 0x4C: // TERMINATE WITH RETURN CODE: AL
        cpu.pc().terminate(al);
        cpu.stop_after_terminate();
        return;
    case 0x63: // GET DBCS LEAD BYTE TABLE: DS:SI
        if (al != 0x00)
            break;
        {
            const auto table = cpu.pc().get_lead_byte_table();
            if (cpu.pc().machine.lead_table_kind == sim::LeadTableKind::present) {
                cpu.set(UC_X86_REG_DS, table.segment);
                cpu.set(UC_X86_REG_SI, table.offset);
                cpu.set_low_byte(UC_X86_REG_AX, 0);
            }
            // segment0: a DOS that clears the carry but never sets DS:SI.
            cpu.set_carry(table.carry);
        }
        return;
    case 0x66: // GLOBAL CODE PAGE
        if (al == 0x01) { // GET: BX active, DX system
            const uint16_t code_page = cpu.pc().get_global_code_page();
            cpu.set(UC_X86_REG_BX, code_page);
            cpu.set(UC_X86_REG_DX, code_page);
            cpu.set_carry(false);
            return;
        }
        if (al == 0x02) { // SET: BX active, DX system
            cpu.pc().set_global_code_page(cpu.get(UC_X86_REG_BX), cpu.get(UC_X86_REG_DX));
            const sim::Machine& machine = cpu.pc().machine;
            const bool refused = !machine.code_page_settable && machine.code_page_refusal.has_value();
            if (refused)
                cpu.set(UC_X86_REG_AX, *machine.code_page_refusal);
            cpu.set_carry(refused);
            return;
        }
        break;
    }
    cpu.pc().unsupported("INT 21h AX=" + sim::hex(ax, 4) + "h");
}

void multiplex_interrupt(Cpu& cpu)
{
    const uint16_t ax = cpu.get(UC_X86_REG_AX);
    switch (ax) {
    case 0x1400: // NLSFUNC INSTALLATION CHECK: AL FFh when installed
        cpu.set_low_byte(UC_X86_REG_AX, cpu.pc().nlsfunc_query());
        return;
    }
    cpu.pc().unsupported("INT 2Fh AX=" + sim::hex(ax, 4) + "h");
}

} // namespace pcsim
