// The pcsim command line, apart from the process: main() hands it the
// arguments and the two streams, so that tests can drive it directly.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace pcsim {

// The exit status of a run that ended in a fault of the program, and of
// a command line, machine file or executable pcsim could not use.
inline constexpr int EXIT_FAULT = 125;
inline constexpr int EXIT_USAGE = 2;
// The program ran, but what it left could not be kept: its machine could
// not be saved (the file holds the machine it held before), or standard
// output could not be written (a full disk, a closed pipe).
inline constexpr int EXIT_NOT_SAVED = 3;

// `arguments` excludes the command's own name. `stdout_is_terminal`
// decides the console's encoding when neither --utf8 nor --raw is given.
int pcsim_main(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               bool stdout_is_terminal);

} // namespace pcsim
