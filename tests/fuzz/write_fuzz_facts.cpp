// Writes what the fuzz runs learn from the machine's fields, at build
// time: the machine-file fuzzer's dictionary, every key and word a
// machine file can hold, and the engine fuzzer's longest input.
//
//   write_fuzz_facts DICTIONARY MAX_LEN_FILE
#include "simulated_pc/machine_file.h"
#include "tests/fuzz/fuzz_case.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace {

// Every key of `value`'s objects, and every string it holds.
void collect_words(const nlohmann::ordered_json& value, std::set<std::string>& words)
{
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            words.insert(key);
            collect_words(member, words);
        }
    } else if (value.is_array()) {
        for (const auto& element : value)
            collect_words(element, words);
    } else if (value.is_string()) {
        words.insert(value.get<std::string>());
    }
}

// Numbers and literals at the edges of what the reader takes.
const char* const JSON_EDGES[] = {"true", "false", "null", "1e400", "65535", "65536", "-1", "3.0"};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("Usage: write_fuzz_facts DICTIONARY MAX_LEN_FILE\n", stderr);
        return 2;
    }
    // A file with every part filled in, once with each kind of lead-byte table.
    std::set<std::string> words;
    const sim::MachineSource source{"x", "x", "x", "x", "x"};
    for (const sim::LeadTableKind kind :
         {sim::LeadTableKind::present, sim::LeadTableKind::absent, sim::LeadTableKind::segment0}) {
        sim::MachineFile file{.description = "x", .measured = source, .machine = sim::default_machine()};
        file.machine.lead_table_kind = kind;
        collect_words(sim::machine_file_to_json(file), words);
    }
    words.erase("x");

    std::ofstream dictionary(argv[1]);
    dictionary << "# Words of the machine file, for the machine-file fuzzer; "
                  "written by write_fuzz_facts.\n";
    for (const std::string& word : words)
        dictionary << nlohmann::json(nlohmann::json(word).dump()).dump() << "\n";
    for (const char* edge : JSON_EDGES)
        dictionary << nlohmann::json(edge).dump() << "\n";
    std::ofstream max_len(argv[2]);
    max_len << fuzz::largest_input_bytes();
    dictionary.close();
    max_len.close();
    if (!dictionary || !max_len) {
        std::fputs("write_fuzz_facts: cannot write the files\n", stderr);
        return 1;
    }
    return 0;
}
