// command-words: the words of Tazu's and Kobu's grammars, read from the
// profiles, as the build hands them to what writes command lines without
// the engine.
//
//   command-words --json FILE
//       {"tazu": {"separators": " /-", "help": ["?", "H"], "reports":
//       ["M", "C", "L"], "switches": ["JP", "VT", "US"]}, "kobu": {...}},
//       for the DOS suites' random lines (tools/dosv/lib/random-tails.js)
//   command-words --fuzz-dictionary FILE --append DICTIONARY
//       libFuzzer's dictionary: every word, in both cases and behind a
//       blank, each separator, then the lines of DICTIONARY
#include "programs/host/command_words.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string lower_case(std::string word)
{
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return word;
}

// A dictionary entry: printable ASCII as it is, the rest as \xNN.
std::string dictionary_entry(const std::string& word)
{
    std::string entry = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\' || uint8_t(c) < 0x20 || uint8_t(c) > 0x7E) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(uint8_t(c)));
            entry += escaped;
        } else {
            entry += c;
        }
    }
    return entry + "\"";
}

std::string json_text()
{
    nlohmann::ordered_json json;
    for (const host::Program program : {host::Program::tazu, host::Program::kobu}) {
        const host::CommandWords words = host::command_words(program);
        json[std::string(host::name_of(program))] = {{"separators", words.separators},
                                                      {"help", words.help},
                                                      {"reports", words.reports},
                                                      {"switches", words.switches}};
    }
    return json.dump(1) + "\n";
}

std::string dictionary_text(const std::string& appended)
{
    std::ostringstream out;
    out << "# Written by command-words from the profiles: the words of both grammars.\n";
    std::set<std::string> written;
    const auto add = [&](const std::string& word) {
        if (written.insert(word).second)
            out << dictionary_entry(word) << "\n";
    };
    for (const host::Program program : {host::Program::tazu, host::Program::kobu}) {
        const host::CommandWords words = host::command_words(program);
        for (const std::vector<std::string>* list : {&words.switches, &words.reports, &words.help}) {
            for (const std::string& word : *list) {
                add(word);
                add(lower_case(word));
                add(" " + lower_case(word));
            }
        }
        for (const char separator : words.separators)
            add(std::string(1, separator));
    }
    std::ifstream in(appended, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + appended);
    out << in.rdbuf();
    return out.str();
}

void write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        if (arguments.size() == 2 && arguments[0] == "--json") {
            write(arguments[1], json_text());
            return 0;
        }
        if (arguments.size() == 4 && arguments[0] == "--fuzz-dictionary" && arguments[2] == "--append") {
            write(arguments[1], dictionary_text(arguments[3]));
            return 0;
        }
    } catch (const std::exception& error) {
        std::cerr << "command-words: " << error.what() << "\n";
        return 1;
    }
    std::cerr << "usage: command-words --json FILE | --fuzz-dictionary FILE --append DICTIONARY\n";
    return 2;
}
