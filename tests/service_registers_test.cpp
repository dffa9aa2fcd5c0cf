// The scrambling after every service and the answers of pcsim's
// handlers, against the service's row (tools/pcsim/service_contracts.h):
// a program sets every general register, calls one service and prints
// which halves came back changed (tests/fixtures/register_contract.S,
// told the call by its command tail),
// once with the services scrambling and once keeping what they do not
// answer in, as DOSBox does.
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/loader.h"
#include "tools/pcsim/service_contracts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

// A service's call, and the answers the default machine gives back as
// they were called, which show as unchanged: the rest of what the
// service's row of pcsim::SERVICE_CONTRACTS says is the expectation.
struct ContractCase {
    const char* name; // the service's row, by the name the documentation gives it
    uint8_t al;       // AL at the call of a service chosen by AH alone
    uint16_t bx;      // BX at the call
    uint8_t unchanged_answers;
};

std::ostream& operator<<(std::ostream& out, const ContractCase& contract_case)
{
    return out << contract_case.name;
}

const ContractCase CASES[] = {
    {"GET CURRENT VIDEO MODE", 0x00, 0x0000, pcsim::REG_BX}, // BH page 0, as called
    {"SET VIDEO MODE", 0x03, 0x0000, 0},
    {"VBE SET SUPERVGA VIDEO MODE", 0x00, 0x0101, 0},
    {"DOS/V GET SHIFT STATUS LINE", 0x00, 0x0000, 0},
    {"GET DOS VERSION", 0x00, 0x0000, pcsim::REG_BX}, // OEM 00h, serial 00h, as called
    {"GET GLOBAL CODE PAGE", 0x00, 0x0000, 0},
    {"NLSFUNC INSTALLATION CHECK", 0x00, 0x0000, 0},
    {"DR DOS DETERMINE DOS TYPE", 0x00, 0x0000, 0},
    {"GET DBCS LEAD BYTE TABLE", 0x00, 0x0000, pcsim::REG_AX}, // AL 00h, as called with AX 6300h
    {"DISPLAY OUTPUT", 0x00, 0x0000, 0},                       // of DL, 44h ("D")
};

// The services without a case, and why: each needs more than AX and BX
// to be called well, and the probe's comparison with real DOSes
// (tests/probe_registers_test.cpp) covers their registers.
const char* const WITHOUT_A_CASE[] = {
    "DISPLAY STRING",             // DS:DX, a text ended by "$"
    "TERMINATE WITH RETURN CODE", // never returns
    "SET GLOBAL CODE PAGE",       // DX, the system code page
};

const pcsim::ServiceContract& contract_named(const std::string& name)
{
    for (const pcsim::ServiceContract& contract : pcsim::service_contracts()) {
        if (contract.name == name)
            return contract;
    }
    throw std::invalid_argument("no service contract named " + name);
}

// The fixture's report of a run: per register, EAX EBX ECX EDX ESI EDI
// EBP, U when its upper half changed, L when its low half did, "." for a
// half that did not; every upper half changes when scrambled.
std::string report_of(bool uppers_changed, uint8_t lows_changed)
{
    constexpr uint8_t ORDER[] = {pcsim::REG_AX, pcsim::REG_BX, pcsim::REG_CX, pcsim::REG_DX,
                                 pcsim::REG_SI, pcsim::REG_DI, pcsim::REG_BP};
    std::string report;
    for (const uint8_t bit : ORDER) {
        report += uppers_changed ? 'U' : '.';
        report += (lows_changed & bit) ? 'L' : '.';
        report += ' ';
    }
    return report;
}

class ServiceRegisters : public testing::TestWithParam<ContractCase> {};

std::string registers_after(const pcsim::ServiceContract& contract, const ContractCase& contract_case,
                            pcsim::ServiceRegisters service_registers)
{
    const pcsim::LoadedProgram program =
        pcsim::load_program(pcsim::read_program_file(std::string(FIXTURE_DIR) + "/register_contract.com"));
    sim::SimulatedPc pc;
    const uint16_t ax = contract.by_ax ? contract.function : uint16_t(contract.function << 8 | contract_case.al);
    const uint16_t bx = contract_case.bx;
    const char call[] = {' ', char(contract.interrupt), char(ax), char(ax >> 8), char(bx), char(bx >> 8)};
    pc.set_command_tail(std::string(call, sizeof call));
    const pcsim::DosRun run =
        pcsim::run_dos_program(pc, program, pcsim::DEFAULT_INSTRUCTION_LIMIT, service_registers);
    EXPECT_FALSE(run.fault.has_value()) << *run.fault;
    EXPECT_EQ(pc.exit_code, 0);
    // Display output prints its "D" in front of the report.
    return contract.handler == pcsim::display_output ? pc.console.substr(1) : pc.console;
}

TEST_P(ServiceRegisters, ChangeWhatTheDocumentationDoesNotPromise)
{
    const ContractCase& contract_case = GetParam();
    const pcsim::ServiceContract& contract = contract_named(contract_case.name);
    ASSERT_EQ(contract_case.unchanged_answers & ~contract.answers, 0) << "only an answer can come back as called";
    // Scrambled, every upper half changes, and a low half when the service
    // answers in it with a new value or leaves it undefined; kept, only answers.
    const uint8_t changed_answers = contract.answers & ~contract_case.unchanged_answers;
    EXPECT_EQ(registers_after(contract, contract_case, pcsim::ServiceRegisters::scrambled),
              report_of(true, changed_answers | contract.undefined));
    EXPECT_EQ(registers_after(contract, contract_case, pcsim::ServiceRegisters::kept),
              report_of(false, changed_answers));
}

INSTANTIATE_TEST_SUITE_P(Table, ServiceRegisters, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<ContractCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// A new service gets a case, or a reason for none.
TEST(ServiceContracts, EachServiceHasACaseOrAReasonForNone)
{
    for (const pcsim::ServiceContract& contract : pcsim::service_contracts()) {
        const auto named = [&](const char* name) { return contract.name == std::string(name); };
        const bool has_case = std::any_of(std::begin(CASES), std::end(CASES),
                                          [&](const ContractCase& contract_case) { return named(contract_case.name); });
        const bool excused = std::any_of(std::begin(WITHOUT_A_CASE), std::end(WITHOUT_A_CASE), named);
        EXPECT_NE(has_case, excused) << contract.name;
    }
}

// Every service has one contract, and an undefined register is never an answer too.
TEST(ServiceContracts, EachServiceOnceAndNoRegisterBothAnswerAndUndefined)
{
    const std::span<const pcsim::ServiceContract> contracts = pcsim::service_contracts();
    for (size_t i = 0; i < contracts.size(); ++i) {
        const pcsim::ServiceContract& contract = contracts[i];
        EXPECT_EQ(contract.answers & contract.undefined, 0) << contract.name;
        EXPECT_NE(std::string(contract.documentation), "") << contract.name;
        const uint16_t ax = contract.by_ax ? contract.function : uint16_t(contract.function << 8);
        EXPECT_EQ(pcsim::contract_of(contract.interrupt, ax), &contract) << contract.name;
        EXPECT_NE(contract.handler, nullptr) << contract.name;
    }
}

} // namespace
