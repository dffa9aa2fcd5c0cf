// The scrambling after every service (tools/pcsim/service_contracts.cpp):
// a program sets every general register, calls one service and prints
// which halves came back changed (tests/fixtures/register_contract.S),
// once with the services scrambling and once keeping what they do not
// answer in, as DOSBox does.
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/loader.h"
#include "tools/pcsim/service_contracts.h"

#include <gtest/gtest.h>

namespace {

struct ContractCase {
    char service; // the fixture's letter
    const char* name;
    // Per register, EAX EBX ECX EDX ESI EDI EBP: U when its upper half
    // changed, L when its low half did, "." for a half that did not.
    const char* scrambled;
    const char* kept;
};

std::ostream& operator<<(std::ostream& out, const ContractCase& contract_case)
{
    return out << contract_case.name;
}

// Scrambled, every upper half changes; a low half changes when the
// service answers in it with a new value, or leaves it undefined (INT 10h:
// CX, DX, SI, DI, BP, and AX where it is no answer). Kept, only answers.
const ContractCase CASES[] = {
    {'a', "video_get_mode", "UL U. UL UL UL UL UL ", ".L .. .. .. .. .. .. "},
    {'b', "video_set_mode", "UL U. UL UL UL UL UL ", ".. .. .. .. .. .. .. "},
    {'c', "vbe_set_mode", "UL U. UL UL UL UL UL ", ".L .. .. .. .. .. .. "},
    {'d', "dosv_status_line", "UL UL UL UL UL UL UL ", ".. .L .. .. .. .. .. "},
    {'e', "dos_version", "UL U. UL U. U. U. U. ", ".L .. .L .. .. .. .. "},
    {'f', "get_code_page", "U. UL U. UL U. U. U. ", ".. .L .. .L .. .. .. "},
    {'g', "nlsfunc_check", "UL U. U. U. U. U. U. ", ".L .. .. .. .. .. .. "},
    {'h', "dos_type_probe", "UL U. U. UL U. U. U. ", ".L .. .. .. .. .. .. "},
    {'i', "lead_byte_table", "U. U. U. U. UL U. U. ", ".. .. .. .. .L .. .. "},
    {'j', "display_output", "UL U. U. U. U. U. U. ", ".L .. .. .. .. .. .. "},
};

class ServiceRegisters : public testing::TestWithParam<ContractCase> {};

std::string registers_after(char service, pcsim::ServiceRegisters service_registers)
{
    const pcsim::LoadedProgram program =
        pcsim::load_program(pcsim::read_program_file(std::string(FIXTURE_DIR) + "/register_contract.com"));
    sim::SimulatedPc pc;
    pc.set_command_tail(std::string(" ") + service);
    const pcsim::DosRun run =
        pcsim::run_dos_program(pc, program, pcsim::DEFAULT_INSTRUCTION_LIMIT, service_registers);
    EXPECT_FALSE(run.fault.has_value()) << *run.fault;
    EXPECT_EQ(pc.exit_code, 0);
    // The display-output case prints its "D" in front of the report.
    return service == 'j' ? pc.console.substr(1) : pc.console;
}

TEST_P(ServiceRegisters, ChangeWhatTheDocumentationDoesNotPromise)
{
    const ContractCase& contract_case = GetParam();
    EXPECT_EQ(registers_after(contract_case.service, pcsim::ServiceRegisters::scrambled), contract_case.scrambled);
    EXPECT_EQ(registers_after(contract_case.service, pcsim::ServiceRegisters::kept), contract_case.kept);
}

INSTANTIATE_TEST_SUITE_P(Table, ServiceRegisters, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<ContractCase>& info) { return std::string(info.param.name); });

// Every service has one contract, and an undefined register is never an answer too.
TEST(ServiceContracts, EachServiceOnceAndNoRegisterBothAnswerAndUndefined)
{
    const std::vector<pcsim::ServiceContract>& contracts = pcsim::service_contracts();
    for (size_t i = 0; i < contracts.size(); ++i) {
        const pcsim::ServiceContract& contract = contracts[i];
        EXPECT_EQ(contract.answers & contract.undefined, 0) << contract.name;
        EXPECT_NE(std::string(contract.documentation), "") << contract.name;
        const uint16_t ax = contract.by_ax ? contract.function : uint16_t(contract.function << 8);
        EXPECT_EQ(pcsim::contract_of(contract.interrupt, ax), &contract) << contract.name;
    }
}

} // namespace
