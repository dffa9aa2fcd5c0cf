// INT 20h, INT 21h and the INT 2Fh multiplex: registers in, SimulatedPc's service,
// registers out, as DOS/V 5.0 answers them. Each handler is the row of its
// service in SERVICE_CONTRACTS (service_contracts.h), which chooses it by AX.
#include "tools/pcsim/cpu.h"

#include "simulated_pc/host_text.h"

#include <cstdio>

namespace pcsim {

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

// INT 21h AH=02h, display output: DL; AL comes back as the character.
void display_output(Cpu& cpu)
{
    const uint8_t character = uint8_t(cpu.get(UC_X86_REG_DX));
    cpu.pc().print_char(character);
    cpu.set_low_byte(UC_X86_REG_AX, character);
}

// INT 21h AH=09h, display string at DS:DX, ended by "$"; AL comes back as 24h on most DOSes.
void display_string(Cpu& cpu)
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

// INT 21h AX=3000h, get DOS version: AL major, AH minor, BH OEM, BL:CX serial.
void get_dos_version(Cpu& cpu)
{
    const auto version = cpu.pc().get_version();
    cpu.set(UC_X86_REG_AX, uint16_t(version.minor << 8 | version.major));
    cpu.set(UC_X86_REG_BX, uint16_t(cpu.pc().machine.dos_oem << 8));
    cpu.set(UC_X86_REG_CX, 0);
}

// INT 21h AX=4412h, IOCTL: DR DOS determine DOS type, told by the carry.
void determine_dos_type(Cpu& cpu)
{
    if (cpu.pc().probe_dos_type()) {
        cpu.set_carry(false);
    } else { // error 0001h, invalid function
        cpu.set(UC_X86_REG_AX, 0x0001);
        cpu.set_carry(true);
    }
}

// INT 21h AH=4Ch, terminate with return code: AL.
void terminate_with_return_code(Cpu& cpu)
{
    cpu.pc().terminate(uint8_t(cpu.get(UC_X86_REG_AX)));
    cpu.stop_after_terminate();
}

// INT 21h AX=6300h, get DBCS lead-byte table: DS:SI.
void get_dbcs_lead_byte_table(Cpu& cpu)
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

// INT 21h AX=6601h, get global code page: BX active, DX system.
void get_global_code_page(Cpu& cpu)
{
    const uint16_t code_page = cpu.pc().get_global_code_page();
    cpu.set(UC_X86_REG_BX, code_page);
    cpu.set(UC_X86_REG_DX, code_page);
    cpu.set_carry(false);
}

// INT 21h AX=6602h, set global code page: BX active, DX system.
void set_global_code_page(Cpu& cpu)
{
    cpu.pc().set_global_code_page(cpu.get(UC_X86_REG_BX), cpu.get(UC_X86_REG_DX));
    const sim::Machine& machine = cpu.pc().machine;
    const bool refused = !machine.code_page_settable && machine.code_page_refusal.has_value();
    if (refused)
        cpu.set(UC_X86_REG_AX, *machine.code_page_refusal);
    cpu.set_carry(refused);
}

// INT 2Fh AX=1400h, NLSFUNC installation check: AL FFh when installed.
void nlsfunc_installation_check(Cpu& cpu)
{
    cpu.set_low_byte(UC_X86_REG_AX, cpu.pc().nlsfunc_query());
}

} // namespace pcsim
