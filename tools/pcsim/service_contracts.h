// Each DOS and BIOS service the programs use, as one row: what it
// promises of the registers and pcsim's handler of it; and the
// scrambling that holds a program to the promise: after a
// service, pcsim may overwrite every register the documentation does not
// promise to keep, as a real BIOS or DOS may, so that a program which
// keeps a value there across the call is caught by the tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pcsim {

class Cpu;

// The general registers by their 16-bit names; a mask of these names the
// low halves a service may leave changed. The upper halves of the 32-bit
// registers are a rule of their own (scramble_after_service).
enum RegisterBit : uint8_t {
    REG_AX = 1 << 0,
    REG_BX = 1 << 1,
    REG_CX = 1 << 2,
    REG_DX = 1 << 3,
    REG_SI = 1 << 4,
    REG_DI = 1 << 5,
    REG_BP = 1 << 6,
};

// A service as pcsim answers it: registers in, SimulatedPc's service,
// registers out (dos_interrupts.cpp, video_interrupts.cpp).
using ServiceHandler = void (*)(Cpu&);

struct ServiceContract {
    uint8_t interrupt;     // 10h, 21h or 2Fh
    uint16_t function;     // AH, or AX when `by_ax`
    bool by_ax;            // the service is chosen by AL as well as AH
    const char* name;      // as the documentation names it
    uint8_t answers;       // registers the service answers in: pcsim sets them
    uint8_t undefined;     // registers it may leave changed: scrambled
    ServiceHandler handler; // pcsim's answer to the call
    const char* documentation; // where the contract comes from
};

// The handlers, one per service, named as the table below names them.
void display_output(Cpu& cpu);
void display_string(Cpu& cpu);
void get_dos_version(Cpu& cpu);
void determine_dos_type(Cpu& cpu);
void terminate_with_return_code(Cpu& cpu);
void get_dbcs_lead_byte_table(Cpu& cpu);
void get_global_code_page(Cpu& cpu);
void set_global_code_page(Cpu& cpu);
void nlsfunc_installation_check(Cpu& cpu);
void set_video_mode(Cpu& cpu);
void get_current_video_mode(Cpu& cpu);
void get_shift_status_line(Cpu& cpu);
void vbe_set_supervga_mode(Cpu& cpu);

// What a video BIOS keeps across INT 10h: BX and the segment registers,
// where a function does not answer in them. IBM's BIOS interface
// documents each function by its inputs and answers alone, and the
// DOS/V display driver and VESA BIOSes hooked in front of the VGA BIOS
// promise no more (libi86 declares CX and DX clobbered around every
// INT 10h); so CX, DX, SI, DI and BP may come back changed from any.
inline constexpr uint8_t VIDEO_BIOS_UNPROMISED = REG_CX | REG_DX | REG_SI | REG_DI | REG_BP;

// Every service pcsim answers, each once: its contract and its handler.
// The wrappers in platform/dos declare to the compiler what a row says a
// service may change, and the register tests expect what the rows say.
//
// Ralf Brown's Interrupt List is named by its entries (INT 21/AH=09h);
// DOS keeps every register a function does not answer in (its dispatcher
// saves them all on entry), so INT 21h leaves undefined only the answers
// it gives without pcsim modelling their values. INT 20h has no row: it
// is chosen by no register and never returns (terminate_interrupt).
inline constexpr ServiceContract SERVICE_CONTRACTS[] = {
    {0x21, 0x02, false, "DISPLAY OUTPUT", REG_AX, 0, display_output,
     "Interrupt List INT 21/AH=02h: AL = last character output (DOS 3.3-5.0); nothing else changes"},
    {0x21, 0x09, false, "DISPLAY STRING", REG_AX, 0, display_string,
     "Interrupt List INT 21/AH=09h: AL = 24h, the \"$\" that ended the text"},
    {0x21, 0x3000, true, "GET DOS VERSION", REG_AX | REG_BX | REG_CX, 0, get_dos_version,
     "Interrupt List INT 21/AH=30h: AL major, AH minor, BH OEM number, BL:CX user serial number"},
    {0x21, 0x4412, true, "DR DOS DETERMINE DOS TYPE", REG_AX, REG_DX, determine_dos_type,
     "Interrupt List INT 21/AX=4412h: CF clear on DR DOS, with DX = AX = version code; CF set and AX = "
     "error code elsewhere (pcsim gives 0001h, as DOSBox and DOSBox-X do, and no version code)"},
    {0x21, 0x4C, false, "TERMINATE WITH RETURN CODE", 0, 0, terminate_with_return_code,
     "Interrupt List INT 21/AH=4Ch: never returns"},
    {0x21, 0x6300, true, "GET DBCS LEAD BYTE TABLE", REG_AX | REG_SI, 0, get_dbcs_lead_byte_table,
     "Interrupt List INT 21/AX=6300h: DS:SI -> the table, AL = 00h; CF set and AX = error code without one"},
    {0x21, 0x6601, true, "GET GLOBAL CODE PAGE", REG_BX | REG_DX, 0, get_global_code_page,
     "Interrupt List INT 21/AX=6601h: BX active code page, DX system code page; CF set and AX = error "
     "code on error"},
    {0x21, 0x6602, true, "SET GLOBAL CODE PAGE", 0, REG_AX, set_global_code_page,
     "Interrupt List INT 21/AX=6602h: CF set and AX = error code on error (pcsim gives the machine's "
     "code_page_refusal, or a clear carry as DOSBox does)"},
    {0x2F, 0x1400, true, "NLSFUNC INSTALLATION CHECK", REG_AX, 0, nlsfunc_installation_check,
     "Interrupt List INT 2F/AX=1400h: AL = 00h, 01h or FFh (installed)"},
    {0x10, 0x00, false, "SET VIDEO MODE", 0, REG_AX | VIDEO_BIOS_UNPROMISED, set_video_mode,
     "IBM BIOS INT 10h AH=00h answers nothing; Interrupt List INT 10/AH=00h: AL = a video mode flag "
     "(Phoenix, AMI BIOS) or the CRT controller mode byte (Phoenix 386 BIOS)"},
    {0x10, 0x0F, false, "GET CURRENT VIDEO MODE", REG_AX | REG_BX, VIDEO_BIOS_UNPROMISED, get_current_video_mode,
     "IBM BIOS INT 10h AH=0Fh: AL mode, AH columns, BH active page (BL stays)"},
    {0x10, 0x1D02, true, "DOS/V GET SHIFT STATUS LINE", REG_BX, REG_AX | VIDEO_BIOS_UNPROMISED,
     get_shift_status_line, "DOS/V INT 10h AX=1D02h: BX = lines of the shift status line; AX is no answer"},
    {0x10, 0x4F02, true, "VBE SET SUPERVGA VIDEO MODE", REG_AX, VIDEO_BIOS_UNPROMISED, vbe_set_supervga_mode,
     "VBE 2.0/3.0 function 02h: AX = VBE return status (004Fh on success); the standard keeps the other "
     "registers, the DOS/V display driver in front of the VESA BIOS promises no more than the VGA BIOS"},
};

// Every row of the table, for the tests and the size report.
std::span<const ServiceContract> service_contracts();

// The contract of the service a program asked for with AX = `ax`, or none.
const ServiceContract* contract_of(uint8_t interrupt, uint16_t ax);

// Whether some row answers `interrupt`: then an AX no row knows is named
// in the refusal, "INT 21h AX=1234h".
bool answers_interrupt(uint8_t interrupt);

// Whether a run's services scramble what they do not promise to keep.
enum class ServiceRegisters {
    scrambled, // every run of the tests: a BIOS as hostile as its documentation allows
    kept,      // as DOSBox and DOSBox-X answer: every register not answered in stays
};

// The values the scrambling writes: a fixed sequence from the start of
// each run, so that a run is repeated exactly; none is zero.
class Scrambler {
public:
    void restart() { state_ = 0x9E3779B9u; }
    uint16_t next();

private:
    uint32_t state_ = 0x9E3779B9u;
};

// After a service that returns: the upper halves of EAX, EBX, ECX, EDX,
// ESI, EDI and EBP, which a 16-bit BIOS or DOS never promises, and the
// low halves of the registers the contract leaves undefined. ESP is left
// as it is: the return from the interrupt runs on SP, and nothing in
// real mode writes ESP's upper half behind a program's back.
void scramble_after_service(Cpu& cpu, Scrambler& scrambler, uint8_t interrupt, uint16_t ax_at_call);

// "AX CX DX" for a mask, for messages and the size report's notes.
std::string register_names(uint8_t mask);

} // namespace pcsim
