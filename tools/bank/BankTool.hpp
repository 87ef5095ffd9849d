// bijak-bank: the tool with which content authors check question banks and see how the quiz
// reads them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace bank {

// Runs one command line (without the program name); returns the exit code.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace bank
