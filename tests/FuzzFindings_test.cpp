// Every input that once broke a fuzz target (tests/fixtures/fuzz/NAME/) and the seeds the fuzzers
// start from (fuzz/corpus/NAME/), each through the entry of its target (fuzz/Entries.hpp), in
// the normal test build: a reader that breaks on one of them again fails here, without Clang.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/Entries.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = BIJAK_SOURCE_DIR;

std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FuzzInputs : public testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzInputs, PastFindingsAndSeedsBreakNoReader) {
    const fuzz::Target& target = GetParam();
    const std::string name(target.name);
    const std::vector<fs::path> seeds = FilesIn(kSource / "fuzz" / "corpus" / name);
    EXPECT_FALSE(seeds.empty()) << "fuzz/corpus/" << name << " holds no seeds";
    std::vector<fs::path> inputs = FilesIn(kSource / "tests" / "fixtures" / "fuzz" / name);
    inputs.insert(inputs.end(), seeds.begin(), seeds.end());
    for (const fs::path& file : inputs) {
        EXPECT_EQ(fuzz::Run(target.entry, Bytes(file)), "") << fs::relative(file, kSource).string();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, testing::ValuesIn(fuzz::kTargets),
                         [](const testing::TestParamInfo<fuzz::Target>& info) { return std::string(info.param.name); });

// A finding kept under a name that no target has would never be run again.
TEST(FuzzFindings, EveryFolderNamesATarget) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kSource / "tests" / "fixtures" / "fuzz", ec)) {
        EXPECT_NE(fuzz::EntryNamed(e.path().filename().string()), nullptr)
            << "tests/fixtures/fuzz/" << e.path().filename().string() << " is no fuzz target";
    }
}

}  // namespace
