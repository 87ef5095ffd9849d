// bijak-lint: check a content folder before it ships.
#include <iostream>

#include "tools/lint/ContentLint.hpp"

int main(int argc, char** argv) {
    return lint::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
