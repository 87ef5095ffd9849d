// The bijak binary.
#include <iostream>

#include "app/App.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    // Help is tested before the error, so a parse that sets both prints the usage and exits with
    // 0.
    if (parsed.help) {
        std::cout << app::Usage();
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "bijak: " << parsed.error << "\n";
        return 2;
    }
    return app::Run(parsed.options);
}
