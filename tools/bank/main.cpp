// bijak-bank: check question banks and see how the quiz reads them.
#include <iostream>

#include "tools/bank/BankTool.hpp"
#include "tools/bank/ParserMemory.hpp"

int main(int argc, char** argv) {
    bank::UseChunksForParser();
    return bank::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
