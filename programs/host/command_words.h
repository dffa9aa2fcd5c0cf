// The words of each program's grammar, read from its profile, for what
// writes command lines without the engine: the fuzzer's dictionary, the
// random generators (tests/differential, tools/dosv) and the fuzz
// oracle. A profile's words are written there and nowhere else.
#pragma once

#include "programs/host/host_runner.h"

#include <string>
#include <vector>

namespace host {

struct CommandWords {
    std::string separators;            // characters skipped in front of the command
    std::vector<std::string> help;     // each asks for the usage
    std::vector<std::string> reports;  // the mode, code page and line count reports, in that order
    std::vector<std::string> switches; // Japanese Normal, Japanese V-Text, US, in the profile's order
};

// Upper case, as the profile holds them; the engine takes either case.
CommandWords command_words(Program program);

} // namespace host
