// Reading question banks made by scripts/make-bank: 20,000 records (about 10 MB) and 100, read
// as the quiz reads them (a bank kept in memory) and visited as bijak-bank validate reads them
// (checked, then each question handed on and forgotten), with the packaged pictures indexed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/Log.hpp"
#include "core/Resources.hpp"
#include "quiz/QuestionBankReader.hpp"

namespace {

namespace fs = std::filesystem;

// The text of a bank of `records` records, made once per run.
const std::string& Bank(int records) {
    static std::map<int, std::string> banks;
    auto it = banks.find(records);
    if (it != banks.end()) return it->second;
    fs::path file = fs::temp_directory_path() / ("bijak-bench-bank-" + std::to_string(records) + ".xml");
    std::string command = "python3 '" + std::string(BIJAK_SOURCE_DIR) + "/scripts/make-bank' " +
                          std::to_string(records) + " '" + file.string() + "'";
    std::string text;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
    }
    fs::remove(file);
    return banks[records] = text;
}

const core::Resources& Pictures() {
    static core::Resources pictures = [] {
        core::Resources r;
        r.IndexFolder(fs::path(BIJAK_SOURCE_DIR) / "content");
        return r;
    }();
    return pictures;
}

void Read(benchmark::State& state, bool keep) {
    const std::string& bank = Bank(static_cast<int>(state.range(0)));
    if (bank.empty()) {
        state.SkipWithError("scripts/make-bank did not write the bank");
        return;
    }
    const Zevrana::BankReadOptions options{true, 0, &Pictures()};
    int records = 0;
    for (auto _ : state) {
        core::Log log;
        if (keep) {
            Zevrana::BankReadResult r = Zevrana::ReadQuestionBank(bank, options, log);
            records = r.records;
            benchmark::DoNotOptimize(r.questions);
        } else {
            state.PauseTiming();
            std::string copy = bank;  // a visit parses in place
            state.ResumeTiming();
            records = Zevrana::VisitQuestionBank(copy, options, log).records;
        }
    }
    if (records != state.range(0)) state.SkipWithError("the bank did not read whole");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bank.size()));
}

void BM_BankRead(benchmark::State& state) { Read(state, true); }
void BM_BankVisit(benchmark::State& state) { Read(state, false); }
BENCHMARK(BM_BankRead)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BankVisit)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
