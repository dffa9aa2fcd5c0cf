// The register contract of every service pcsim answers, and the
// scrambling after each call.
#include "tools/pcsim/service_contracts.h"

#include "tools/pcsim/cpu.h"

#include <array>

namespace pcsim {

namespace {

// What a video BIOS keeps across INT 10h: BX and the segment registers,
// where a function does not answer in them. IBM's BIOS interface
// documents each function by its inputs and answers alone, and the
// DOS/V display driver and VESA BIOSes hooked in front of the VGA BIOS
// promise no more (libi86 declares CX and DX clobbered around every
// INT 10h); so CX, DX, SI, DI and BP may come back changed from any.
constexpr uint8_t VIDEO_BIOS_UNPROMISED = REG_CX | REG_DX | REG_SI | REG_DI | REG_BP;

// Ralf Brown's Interrupt List is named by its entries (INT 21/AH=09h);
// DOS keeps every register a function does not answer in (its dispatcher
// saves them all on entry), so INT 21h leaves undefined only the answers
// it gives without pcsim modelling their values. INT 20h has no entry:
// it never returns.
const std::vector<ServiceContract> CONTRACTS = {
    {0x21, 0x02, false, "DISPLAY OUTPUT", REG_AX, 0,
     "Interrupt List INT 21/AH=02h: AL = last character output (DOS 3.3-5.0); nothing else changes"},
    {0x21, 0x09, false, "DISPLAY STRING", REG_AX, 0,
     "Interrupt List INT 21/AH=09h: AL = 24h, the \"$\" that ended the text"},
    {0x21, 0x3000, true, "GET DOS VERSION", REG_AX | REG_BX | REG_CX, 0,
     "Interrupt List INT 21/AH=30h: AL major, AH minor, BH OEM number, BL:CX user serial number"},
    {0x21, 0x4412, true, "DR DOS DETERMINE DOS TYPE", REG_AX, REG_DX,
     "Interrupt List INT 21/AX=4412h: CF clear on DR DOS, with DX = AX = version code; CF set and AX = "
     "error code elsewhere (pcsim gives 0001h, as DOSBox and DOSBox-X do, and no version code)"},
    {0x21, 0x4C, false, "TERMINATE WITH RETURN CODE", 0, 0,
     "Interrupt List INT 21/AH=4Ch: never returns"},
    {0x21, 0x6300, true, "GET DBCS LEAD BYTE TABLE", REG_AX | REG_SI, 0,
     "Interrupt List INT 21/AX=6300h: DS:SI -> the table, AL = 00h; CF set and AX = error code without one"},
    {0x21, 0x6601, true, "GET GLOBAL CODE PAGE", REG_BX | REG_DX, 0,
     "Interrupt List INT 21/AX=6601h: BX active code page, DX system code page; CF set and AX = error "
     "code on error"},
    {0x21, 0x6602, true, "SET GLOBAL CODE PAGE", 0, REG_AX,
     "Interrupt List INT 21/AX=6602h: CF set and AX = error code on error (pcsim gives the machine's "
     "code_page_refusal, or a clear carry as DOSBox does)"},
    {0x2F, 0x1400, true, "NLSFUNC INSTALLATION CHECK", REG_AX, 0,
     "Interrupt List INT 2F/AX=1400h: AL = 00h, 01h or FFh (installed)"},
    {0x10, 0x00, false, "SET VIDEO MODE", 0, REG_AX | VIDEO_BIOS_UNPROMISED,
     "IBM BIOS INT 10h AH=00h answers nothing; Interrupt List INT 10/AH=00h: AL = a video mode flag "
     "(Phoenix, AMI BIOS) or the CRT controller mode byte (Phoenix 386 BIOS)"},
    {0x10, 0x0F, false, "GET CURRENT VIDEO MODE", REG_AX | REG_BX, VIDEO_BIOS_UNPROMISED,
     "IBM BIOS INT 10h AH=0Fh: AL mode, AH columns, BH active page (BL stays)"},
    {0x10, 0x1D02, true, "DOS/V GET SHIFT STATUS LINE", REG_BX, REG_AX | VIDEO_BIOS_UNPROMISED,
     "DOS/V INT 10h AX=1D02h: BX = lines of the shift status line; AX is no answer"},
    {0x10, 0x4F02, true, "VBE SET SUPERVGA VIDEO MODE", REG_AX, VIDEO_BIOS_UNPROMISED,
     "VBE 2.0/3.0 function 02h: AX = VBE return status (004Fh on success); the standard keeps the other "
     "registers, the DOS/V display driver in front of the VESA BIOS promises no more than the VGA BIOS"},
};

struct NamedRegister {
    RegisterBit bit;
    uc_x86_reg reg32;
    const char* name;
};

constexpr std::array<NamedRegister, 7> REGISTERS = {{
    {REG_AX, UC_X86_REG_EAX, "AX"},
    {REG_BX, UC_X86_REG_EBX, "BX"},
    {REG_CX, UC_X86_REG_ECX, "CX"},
    {REG_DX, UC_X86_REG_EDX, "DX"},
    {REG_SI, UC_X86_REG_ESI, "SI"},
    {REG_DI, UC_X86_REG_EDI, "DI"},
    {REG_BP, UC_X86_REG_EBP, "BP"},
}};

} // namespace

const std::vector<ServiceContract>& service_contracts()
{
    return CONTRACTS;
}

const ServiceContract* contract_of(uint8_t interrupt, uint16_t ax)
{
    for (const ServiceContract& contract : CONTRACTS) {
        const uint16_t function = contract.by_ax ? ax : uint16_t(ax >> 8);
        if (contract.interrupt == interrupt && contract.function == function)
            return &contract;
    }
    return nullptr;
}

uint16_t Scrambler::next()
{
    // xorshift32: cheap, fixed, and far from the small values a program keeps.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    const uint16_t value = uint16_t(state_ >> 8);
    return value != 0 ? value : 0xA55A;
}

void scramble_after_service(Cpu& cpu, Scrambler& scrambler, uint8_t interrupt, uint16_t ax_at_call)
{
    const ServiceContract* contract = contract_of(interrupt, ax_at_call);
    // An unknown service has ended the run already.
    const uint8_t undefined = contract != nullptr ? contract->undefined : 0;
    for (const NamedRegister& reg : REGISTERS) {
        uint32_t value = cpu.get32(reg.reg32);
        value = (value & 0xFFFF) | uint32_t(scrambler.next()) << 16;
        if (undefined & reg.bit)
            value = (value & 0xFFFF0000) | scrambler.next();
        cpu.set32(reg.reg32, value);
    }
}

std::string register_names(uint8_t mask)
{
    std::string names;
    for (const NamedRegister& reg : REGISTERS) {
        if (mask & reg.bit)
            names += (names.empty() ? "" : " ") + std::string(reg.name);
    }
    return names;
}

} // namespace pcsim
