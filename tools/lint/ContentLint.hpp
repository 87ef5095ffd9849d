// bijak-lint: checks a content folder the way the app reads it (scenes through the engine's
// loader, banks through the quiz's reader, word lists and pair sets as the games take them) and
// says what a designer has to mend, one line per finding.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace lint {

// Every finding about the content folder, each a line that starts with the file it is in
// (relative to the folder), then the record or object where there is one, then what is wrong.
// Sorted, each line once.
std::vector<std::string> CheckContent(const std::filesystem::path& content);

// Runs one command line (without the program name): 0 when the content is clean, 1 with
// findings (on `out`), 2 on a usage error (on `err`).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lint
