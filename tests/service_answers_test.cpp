// What each service answers in the registers and the carry, on the
// machines where the answer differs, and the registers a program starts
// with: tests/fixtures/service_answer.com calls one service with the
// registers its command tail gives and prints every register after it.
// The services keep what they do not answer in (as on DOSBox), so each
// line shows the answer alone.
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

struct AnswerCase {
    const char* name;
    std::function<void(sim::Machine&)> change;
    // " II AAAA BBBB CCCC DDDD F": interrupt, AX, BX, CX, DX, and "C" for carry set
    const char* tail;
    const char* registers; // AX BX CX DX SI DI BP DS CF as printed
};

std::ostream& operator<<(std::ostream& out, const AnswerCase& answer)
{
    return out << answer.name;
}

sim::SimulatedPc run_fixture(const sim::Machine& machine, const std::string& tail, std::string* fault = nullptr)
{
    const pcsim::LoadedProgram program =
        pcsim::load_program(pcsim::read_program_file(std::string(FIXTURE_DIR) + "/service_answer.com"));
    sim::SimulatedPc pc(machine);
    pc.set_command_tail(tail);
    const pcsim::DosRun run =
        pcsim::run_dos_program(pc, program, pcsim::DEFAULT_INSTRUCTION_LIMIT, pcsim::ServiceRegisters::kept);
    if (fault != nullptr)
        *fault = run.fault.value_or("");
    return pc;
}

void no_change(sim::Machine&) {}

const AnswerCase CASES[] = {
    {"version", [](sim::Machine& m) { m.dos_major = 6; m.dos_minor = 0x16; m.dos_oem = 0xFF; },
     " 21 3000 4242 4343 4444 x", " AX=1606 BX=FF00 CX=0000 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    {"type_probe_refused", no_change, " 21 4412 4242 4343 4444 C",
     " AX=0001 BX=4242 CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=1"},
    {"type_probe_refused_from_clear", no_change, " 21 4412 4242 4343 4444 x",
     " AX=0001 BX=4242 CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=1"},
    {"type_probe_answered", [](sim::Machine& m) { m.type_probe_answered = true; }, " 21 4412 4242 4343 4444 C",
     " AX=4412 BX=4242 CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    // the table absent: the carry set, DS:SI as they were
    {"lead_table_absent", [](sim::Machine& m) { m.lead_table_kind = sim::LeadTableKind::absent; },
     " 21 6300 4242 4343 4444 x", " AX=6300 BX=4242 CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=1"},
    // a DOS that clears the carry and never sets DS:SI
    {"lead_table_segment0", [](sim::Machine& m) { m.lead_table_kind = sim::LeadTableKind::segment0; },
     " 21 6300 4242 4343 4444 C", " AX=6300 BX=4242 CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    {"lead_table_present",
     [](sim::Machine& m) {
         m.lead_table_segment = 0x0C12;
         m.lead_table_offset = 0x0034;
     },
     " 21 6300 4242 4343 4444 C", " AX=6300 BX=4242 CX=4343 DX=4444 SI=0034 DI=4949 BP=5050 DS=0C12 CF=0"},
    {"get_code_page", [](sim::Machine& m) { m.code_page = 437; }, " 21 6601 4242 4343 4444 C",
     " AX=6601 BX=01B5 CX=4343 DX=01B5 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    {"set_code_page_taken", no_change, " 21 6602 01B5 4343 01B5 C",
     " AX=6602 BX=01B5 CX=4343 DX=01B5 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    {"set_code_page_refused",
     [](sim::Machine& m) {
         m.code_page_settable = false;
         m.code_page_refusal = 0x0025;
     },
     " 21 6602 01B5 4343 01B5 x", " AX=0025 BX=01B5 CX=4343 DX=01B5 SI=5353 DI=4949 BP=5050 DS=2000 CF=1"},
    // DOSBox: nothing changes, yet the carry comes back clear
    {"set_code_page_ignored",
     [](sim::Machine& m) {
         m.code_page_settable = false;
         m.code_page_refusal.reset();
     },
     " 21 6602 01B5 4343 01B5 C", " AX=6602 BX=01B5 CX=4343 DX=01B5 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    {"nlsfunc", [](sim::Machine& m) { m.nlsfunc = 0x01; }, " 2F 1400 4242 4343 4444 x",
     " AX=1401 BX=4242 CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    {"display_output", no_change, " 21 0200 4242 4343 0041 x",
     "A AX=0241 BX=4242 CX=4343 DX=0041 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"}, // the "A" printed first
    // AH=0Fh: AH columns, AL mode (bit 7 the no-clear bit), BH page 0, BL as it was
    {"get_mode", [](sim::Machine& m) { m.mode = 0x12; m.no_clear = true; m.columns = 0x50; },
     " 10 0F00 ABCD 4343 4444 x", " AX=5092 BX=00CD CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    // a BIOS without the shift status line service leaves BX as it was
    {"status_line_missing", [](sim::Machine& m) { m.status_lines.reset(); }, " 10 1D02 ABCD 4343 4444 x",
     " AX=1D02 BX=ABCD CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    {"status_line", [](sim::Machine& m) { m.status_lines = 2; }, " 10 1D02 ABCD 4343 4444 x",
     " AX=1D02 BX=AB02 CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    {"vbe_mode_taken", no_change, " 10 4F02 0101 4343 4444 x",
     " AX=004F BX=0101 CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
    {"vbe_mode_refused", no_change, " 10 4F02 0108 4343 4444 x",
     " AX=014F BX=0108 CX=4343 DX=4444 SI=5353 DI=4949 BP=5050 DS=2000 CF=0"},
};

class ServiceAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(ServiceAnswers, InTheRegistersAndTheCarry)
{
    const AnswerCase& answer = GetParam();
    sim::Machine machine = sim::default_machine();
    answer.change(machine);
    std::string fault;
    const sim::SimulatedPc pc = run_fixture(machine, answer.tail, &fault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(pc.console, std::string(answer.registers) + "\r\n");
    EXPECT_EQ(pc.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ServiceAnswers, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// AX=6602h takes the active code page from BX; DX, the system's, is only shown.
TEST(ServiceAnswers, SetCodePageReadsBxForTheActivePage)
{
    const sim::SimulatedPc pc = run_fixture(sim::default_machine(), " 21 6602 01B5 4343 03A4 x");
    EXPECT_EQ(pc.machine.code_page, 437);
    ASSERT_FALSE(pc.calls.empty());
    EXPECT_EQ(pc.calls.front().text, "set_global_code_page(437, system 932)");
    const sim::SimulatedPc same = run_fixture(sim::default_machine(), " 21 6602 01B5 4343 01B5 x");
    EXPECT_EQ(same.calls.front().text, "set_global_code_page(437)");
}

// The call each kind of table leaves in the record the tables compare.
TEST(ServiceAnswers, LeadTableCallAsRecorded)
{
    const struct {
        sim::LeadTableKind kind;
        const char* call;
        const char* marked; // as --trace shows it
    } cases[] = {
        {sim::LeadTableKind::present, "get_lead_byte_table() -> 0C12:0034", "get_lead_byte_table() -> 0C12h:0034h"},
        {sim::LeadTableKind::absent, "get_lead_byte_table() -> carry set", "get_lead_byte_table() -> carry set"},
        {sim::LeadTableKind::segment0, "get_lead_byte_table() -> 0000:0000", "get_lead_byte_table() -> 0000h:0000h"},
    };
    for (const auto& [kind, call, marked] : cases) {
        sim::Machine machine = sim::default_machine();
        machine.lead_table_kind = kind;
        machine.lead_table_segment = 0x0C12;
        machine.lead_table_offset = 0x0034;
        const sim::SimulatedPc pc = run_fixture(machine, " 21 6300 4242 4343 4444 x");
        ASSERT_FALSE(pc.calls.empty());
        EXPECT_EQ(pc.calls.front().text, call);
        EXPECT_EQ(pc.calls.front().marked, marked);
    }
}

// As DOS's EXEC leaves a .COM: AX and BX 0, CX 00FFh, DX and every
// segment register the PSP, SI the entry offset, DI and SP FFFEh, BP
// 091Ch; the upper halves are not zero (DOS sets only the low ones); the
// flags have interrupts enabled and the direction up; and PSP:0002h holds
// the segment behind the program's 64 KB.
TEST(ServiceAnswers, RegistersAtTheStart)
{
    std::string fault;
    const sim::SimulatedPc pc = run_fixture(sim::default_machine(), " S", &fault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(pc.console, " EAX=5A5A0000 EBX=5A5A0000 ECX=5A5A00FF EDX=5A5A2000 ESI=5A5A0100 EDI=5A5AFFFE "
                          "EBP=5A5A091C ESP=5A5AFFFE DS=2000 ES=2000 SS=2000 CS=2000 FL=0202 P2=3000\r\n");
}

} // namespace
