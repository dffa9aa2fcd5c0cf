// pcsim's answers against a real DOS's, register by register: PROBE.COM F
// calls every DOS and BIOS service the programs use, entered as the
// programs enter them, and prints every register after each. A real DOS
// gave a dump of it in every state of tools/probe/states.txt (measure.js
// --commands F); pcsim runs the same probe through the same states, the
// machine carried as a session carries it, from the machine file that
// describes that DOS, and must leave every register as the DOS did.
//
//   probe_registers_tests --dump DUMP --machine MACHINE --dos NAME [gtest options]
#include "simulated_pc/machine_file.h"
#include "tests/support/test_files.h"
#include "tools/pcsim/dos_executable.h"
#include "tools/pcsim/loader.h"
#include "tools/pcsim/service_contracts.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string dump;
    std::string machine;
    std::string dos = "the DOS";
};
Options options;

// A record of PROBE.COM's: "reg 21/3000 AX=0005 ...", "table 06 00 ...".
struct Record {
    std::string kind;
    std::string service;
    std::map<std::string, std::string> fields;
    std::vector<std::string> words;
};

std::vector<Record> parse_records(const std::string& text)
{
    std::vector<Record> records;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        Record record;
        if (!(in >> record.kind))
            continue;
        for (std::string word; in >> word;) {
            const size_t equals = word.find('=');
            if (record.service.empty() && record.words.empty() && record.fields.empty() &&
                word.find('/') != std::string::npos && equals == std::string::npos)
                record.service = word;
            else if (equals == std::string::npos)
                record.words.push_back(word);
            else
                record.fields[word.substr(0, equals)] = word.substr(equals + 1);
        }
        records.push_back(record);
    }
    return records;
}

struct State {
    std::string name;
    std::string command; // the program and its tail that reach the state; "" for the first
};

std::vector<State> read_states()
{
    std::vector<State> states;
    std::istringstream lines(read_file(PROBE_STATES));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t blank = line.find(' ');
        states.push_back({line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1)});
    }
    return states;
}

// The probe's F output in each state, from the dump's "run STATE F" lines.
std::map<std::string, std::string> dump_runs(const std::string& dump)
{
    std::map<std::string, std::string> runs;
    std::istringstream lines(dump);
    std::string* current = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("run ", 0) == 0) {
            std::istringstream in(line);
            std::string run, state, command;
            in >> run >> state >> command;
            current = command == "F" ? &runs[state] : nullptr;
        } else if (current) {
            *current += line + "\n";
        }
    }
    return runs;
}

// pcsim's F output in each state, the machine carried from run to run as
// a session carries it. The services keep every register they do not
// answer in, as DOSBox and DOSBox-X do (pcsim's runs scramble those).
const std::map<std::string, std::string>& pcsim_runs()
{
    static const std::map<std::string, std::string> runs = [] {
        std::map<std::string, std::string> out;
        const pcsim::LoadedProgram tazu = pcsim::load_program(pcsim::read_program_file(TAZU_EXE));
        const pcsim::LoadedProgram probe = pcsim::load_program(pcsim::read_program_file(PROBE_COM));
        sim::Machine machine = sim::load_machine_file(options.machine);
        const auto run = [&machine](const pcsim::LoadedProgram& program, const std::string& tail) {
            sim::SimulatedPc pc(machine);
            pc.set_command_tail(tail);
            const pcsim::DosRun result = pcsim::run_dos_program(pc, program, pcsim::DEFAULT_INSTRUCTION_LIMIT,
                                                                pcsim::ServiceRegisters::kept);
            EXPECT_FALSE(result.fault.has_value()) << *result.fault;
            machine = pc.machine;
            std::string text;
            for (const char c : pc.console)
                if (c != '\r')
                    text += c;
            return text;
        };
        for (const State& state : read_states()) {
            if (!state.command.empty()) {
                const size_t blank = state.command.find(' ');
                EXPECT_EQ(state.command.substr(0, blank), "TAZU.EXE") << "states.txt reaches a state otherwise";
                run(tazu, blank == std::string::npos ? "" : state.command.substr(blank));
            }
            out[state.name] = run(probe, " F");
        }
        return out;
    }();
    return runs;
}

// What a service is, for a person: "INT 21h AX=3000h".
std::string service_words(const Record& record)
{
    if (record.kind != "reg")
        return record.kind;
    const std::string number = record.service.substr(0, 2);
    return "INT " + number + "h A" + (record.service.size() > 5 ? "X=" : "H=") + record.service.substr(3) + "h";
}

// The fields of each record that pcsim's model answers. DS after
// AX=6300h is the table's segment, which a machine file may move into
// pcsim's memory (dosbox.json does); the facts checks hold the address.
// Of the video control byte 0040h:0087h the model keeps bit 7.
bool compared(const Record& record, const std::string& field)
{
    if (record.kind == "reg")
        return !(record.service == "21/6300" && field == "DS");
    if (record.kind == "bios")
        return field == "49" || field == "4A" || field == "84" || field == "87";
    return false;
}

std::string shown(const Record& record, const std::string& field, const std::string& value)
{
    if (record.kind == "bios" && field == "87" && value.size() == 2)
        return (std::stoi(value, nullptr, 16) & 0x80) ? "bit 7 set" : "bit 7 clear";
    return value;
}

class ProbeRegisters : public testing::TestWithParam<std::string> {};

TEST_P(ProbeRegisters, AreTheDosAnswersAfterEveryService)
{
    const std::string& state = GetParam();
    const auto real_runs = dump_runs(read_file(options.dump));
    ASSERT_TRUE(real_runs.count(state)) << options.dump << " has no run of PROBE.COM F in the state " << state;
    ASSERT_TRUE(pcsim_runs().count(state)) << "pcsim did not run PROBE.COM F in the state " << state;
    const std::vector<Record> real = parse_records(real_runs.at(state));
    const std::vector<Record> simulated = parse_records(pcsim_runs().at(state));
    ASSERT_FALSE(real.empty());
    for (const Record& record : real) {
        const Record* twin = nullptr;
        for (const Record& candidate : simulated)
            if (candidate.kind == record.kind && candidate.service == record.service)
                twin = &candidate;
        if (!twin) {
            ADD_FAILURE() << "in the state " << state << ", pcsim printed no \"" << record.kind << " "
                          << record.service << "\"";
            continue;
        }
        for (const auto& [field, value] : record.fields) {
            if (!compared(record, field))
                continue;
            const auto other = twin->fields.find(field);
            const std::string pcsim_value = other == twin->fields.end() ? "(none)" : other->second;
            EXPECT_EQ(shown(record, field, value), shown(record, field, pcsim_value))
                << "in the state " << state << ", after " << service_words(record) << ", " << field << " is "
                << value << " on " << options.dos << ", " << pcsim_value << " on pcsim (" << options.machine << ")";
        }
        if (record.kind == "table") {
            EXPECT_EQ(record.words, twin->words)
                << "in the state " << state << ", the lead-byte table from position -2 differs";
        }
    }
}

std::vector<std::string> state_names()
{
    std::vector<std::string> names;
    for (const State& state : read_states())
        names.push_back(state.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(States, ProbeRegisters, testing::ValuesIn(state_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--dump")
            options.dump = argv[i + 1];
        else if (name == "--machine")
            options.machine = argv[i + 1];
        else if (name == "--dos")
            options.dos = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: probe_registers_tests --dump DUMP --machine MACHINE --dos NAME\n");
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
