// What each DOS and BIOS service the programs use promises of the
// registers, and the scrambling that holds a program to it: after a
// service, pcsim may overwrite every register the documentation does not
// promise to keep, as a real BIOS or DOS may, so that a program which
// keeps a value there across the call is caught by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

struct ServiceContract {
    uint8_t interrupt;     // 10h, 21h or 2Fh
    uint16_t function;     // AH, or AX when `by_ax`
    bool by_ax;            // the service is chosen by AL as well as AH
    const char* name;      // as the documentation names it
    uint8_t answers;       // registers the service answers in: pcsim sets them
    uint8_t undefined;     // registers it may leave changed: scrambled
    const char* documentation; // where the contract comes from
};

// Every service pcsim answers, each once; the wrappers in platform/dos
// declare to the compiler what this table says a service may change.
const std::vector<ServiceContract>& service_contracts();

// The contract of the service a program asked for with AX = `ax`, or none.
const ServiceContract* contract_of(uint8_t interrupt, uint16_t ax);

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
