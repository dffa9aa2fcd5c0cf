// The register contract of every service pcsim answers, and the
// scrambling after each call.
#include "tools/pcsim/service_contracts.h"

#include "tools/pcsim/cpu.h"

#include <array>

namespace pcsim {

namespace {

struct NamedRegister {
    RegisterBit bit;
    uc_x86_reg reg32;
    const char* name;
};

// The order matters twice: scrambling draws its values in it, so moving a row changes what each
// register receives, and register_names lists names in it.
constexpr auto REGISTERS = std::to_array<NamedRegister>({
    {REG_AX, UC_X86_REG_EAX, "AX"},
    {REG_BX, UC_X86_REG_EBX, "BX"},
    {REG_CX, UC_X86_REG_ECX, "CX"},
    {REG_DX, UC_X86_REG_EDX, "DX"},
    {REG_SI, UC_X86_REG_ESI, "SI"},
    {REG_DI, UC_X86_REG_EDI, "DI"},
    {REG_BP, UC_X86_REG_EBP, "BP"},
});

} // namespace

std::span<const ServiceContract> service_contracts()
{
    return SERVICE_CONTRACTS;
}

const ServiceContract* contract_of(uint8_t interrupt, uint16_t ax)
{
    for (const ServiceContract& contract : SERVICE_CONTRACTS) {
        // A row chosen by AH ignores AL: AX=0941h on INT 21h becomes 09h and finds DISPLAY STRING.
        // A by_ax row needs all 16 bits, so 3001h does not find the row for 3000h.
        const uint16_t function = contract.by_ax ? ax : uint16_t(ax >> 8);
        if (contract.interrupt == interrupt && contract.function == function)
            return &contract;
    }
    return nullptr;
}

bool answers_interrupt(uint8_t interrupt)
{
    for (const ServiceContract& contract : SERVICE_CONTRACTS) {
        if (contract.interrupt == interrupt)
            return true;
    }
    return false;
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

// The contract is looked up by AX as it was at the call, because the handler may have put its
// answer there since.
void scramble_after_service(Cpu& cpu, Scrambler& scrambler, uint8_t interrupt, uint16_t ax_at_call)
{
    const ServiceContract* contract = contract_of(interrupt, ax_at_call);
    // An unknown service has ended the run already.
    const uint8_t undefined = contract != nullptr ? contract->undefined : 0;
    for (const NamedRegister& reg : REGISTERS) {
        uint32_t value = cpu.get32(reg.reg32);
        // Replaces the upper half and keeps the lower: 00001234h with a draw of ABCDh becomes
        // ABCD1234h. A second value is drawn only for an undefined register, so the contract's
        // mask also decides how far the sequence advances.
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
