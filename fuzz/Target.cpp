// The libFuzzer driver of every target: one binary, run under the name fuzz_NAME (a link made
// by fuzz/CMakeLists.txt) for the entry NAME of Entries.hpp. One binary links once and compiles
// the readers' headers once, which keeps the fuzz build short enough for `make test`.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/Entries.hpp"

namespace {
fuzz::Entry entry = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
    const std::string program = std::filesystem::path((*argv)[0]).filename().string();
    const std::string prefix = "fuzz_";
    if (program.rfind(prefix, 0) == 0) entry = fuzz::EntryNamed(std::string_view(program).substr(prefix.size()));
    if (!entry) {
        std::string names;
        for (const fuzz::Target& t : fuzz::kTargets) names += " " + prefix + std::string(t.name);
        std::fprintf(stderr, "fuzz: run this as one of%s, not as %s\n", names.c_str(), program.c_str());
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = fuzz::Run(entry, std::string_view(reinterpret_cast<const char*>(data), size));
    if (!broken.empty()) {
        std::fprintf(stderr, "fuzz: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
