// Tests of the preference stores: the shared contract, reloads of awkward keys and values,
// recovery from damaged files, failing saves, and a writer killed in mid-write.
#include "core/Preferences.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/Limits.hpp"
#include "core/Log.hpp"

// POSIX leaves it to the program to declare this. It is passed to posix_spawn so that the writer
// runs with the environment of the test.
extern char** environ;

namespace core {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A fresh directory per test: ctest runs the tests of this binary in parallel.
class TempDir {
  public:
    // mkdtemp creates the directory and overwrites the six X's in place with the name it picked,
    // so it needs a writable buffer, and path_ can be set only after the call. Without a directory
    // of its own no test can go on, hence the abort.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "bijak-prefs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    // Two owners of one path would each remove the directory, the first while the other still uses
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        // With an error code a failed removal is ignored; the overload that throws would end the
        // program from inside a destructor.
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Binary mode keeps line ends and NUL bytes as they are, which the damage cases depend on. A file
// that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The stream is flushed and closed when it goes out of scope, so a store
// opened after the call sees every byte.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Directory iteration has no set order, so the names are sorted to let tests compare against a
// fixed list. Dot files are listed too, so a hidden leftover would also show up.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> LinesAt(const Log& log, LogLevel level) {
    std::vector<std::string> out;
    for (const auto& line : log.Lines()) {
        if (line.level == level) out.push_back(line.text);
    }
    return out;
}

// Compares the bits, so -0.0 and 0.0 differ and a value off by one ulp is caught.
std::map<std::string, std::uint32_t> Bits(const std::map<std::string, float>& values) {
    // The float 0.0 becomes 0x00000000 and -0.0 becomes 0x80000000, which a plain float comparison
    // would call equal.
    std::map<std::string, std::uint32_t> out;
    for (const auto& [key, value] : values) out[key] = std::bit_cast<std::uint32_t>(value);
    return out;
}

// -------------------------------------------------------------------------------------------
// What every store promises, whatever keeps it.

template <class Store>
class PreferencesContract : public ::testing::Test {
  protected:
    // Builds the store under test on the fixture's own directory and log. A file store keeps a
    // reference to log_, so it must not outlive the fixture; the tests hold it in a local, which
    // is gone before that. A second call for a file store would open the same file.
    std::unique_ptr<Preferences> Make() {
        // The branch has to be chosen at compile time: FilePreferences has no default constructor,
        // so the other branch would not compile for it.
        if constexpr (std::is_same_v<Store, FilePreferences>) {
            return std::make_unique<FilePreferences>(dir_.Path() / "prefs", log_);
        } else {
            return std::make_unique<Store>();
        }
    }
    TempDir dir_;
    Log log_;
};

using Stores = ::testing::Types<MemoryPreferences, FilePreferences>;
TYPED_TEST_SUITE(PreferencesContract, Stores);

TYPED_TEST(PreferencesContract, DefaultOnlyForAbsentKeys) {
    // The base class depends on the template parameter, so its members are found only through
    // this->.
    auto prefs = this->Make();
    EXPECT_EQ(prefs->GetFloat("missing", 3.5f), 3.5f);
    EXPECT_EQ(prefs->GetFloat("missing"), 0.0f);
    EXPECT_FALSE(prefs->HasKey("missing"));

    // The second write to the same key must replace the first, so 2 is read back below rather than
    // 1.
    prefs->SetFloat("a", 1.0f);
    prefs->SetFloat("a", 2.0f);
    prefs->SetFloat("zero", 0.0f);  // a stored zero is a value, not an absence
    EXPECT_EQ(prefs->GetFloat("a", 9.0f), 2.0f);
    EXPECT_EQ(prefs->GetFloat("zero", 5.0f), 0.0f);
    EXPECT_TRUE(prefs->HasKey("zero"));

    prefs->DeleteKey("a");
    // Deleting an absent key must be a silent no-op, which the empty log at the end confirms for
    // the file store.
    prefs->DeleteKey("never there");
    EXPECT_EQ(prefs->GetFloat("a", 4.0f), 4.0f);
    EXPECT_FALSE(prefs->HasKey("a"));
    EXPECT_EQ(prefs->All(), (std::map<std::string, float>{{"zero", 0.0f}}));
    // For the file store this also means that starting without a file is normal and not worth a
    // warning. The memory store is not given the log, so for it the check holds trivially.
    EXPECT_TRUE(this->log_.Lines().empty());
}

// -------------------------------------------------------------------------------------------
// Reloading.

TEST(FilePreferences, AwkwardKeysAndValuesSurviveAReload) {
    // Keys hold what a line-based text format could trip over: line breaks, escapes, quotes,
    // spaces at the ends, and text that looks like a value or the header. The NUL key is built
    // with its length, 10, since a plain literal would end at the NUL. Values cover both zeros,
    // the extremes of float and its smallest subnormal, so any rounding on the way to text shows.
    const std::map<std::string, float> values = {
        {"plain", 1.0f},
        {"", -1.0f},
        {" leading and trailing spaces ", 0.1f},
        {"quote \" and 'single'", 1e-30f},
        {"new\nline and\r\nwindows", 3.4e38f},
        {"tab\there", -0.0f},
        {"back\\slash \\n not a newline \\x41", 0.0f},
        {"\\", std::numeric_limits<float>::max()},
        {"ünïcödé 日本語 🙂", std::numeric_limits<float>::lowest()},
        {std::string("nul\0inside", 10), std::numeric_limits<float>::denorm_min()},
        {"\x01\x1f\x7f control", std::numeric_limits<float>::min()},
        {"1.5 looks like a value", 16777216.0f},
        {"bijak-preferences 1 0", -123456.789f},
        {"=:;#[section]", 2.0f / 3.0f},
    };
    TempDir dir;
    const fs::path file = dir.Path() / "prefs";
    Log log;
    {
        // Each call saves the whole store, so the file is rewritten with a growing set of awkward
        // keys, and the last save has to leave the deleted key out.
        FilePreferences prefs(file, log);
        for (const auto& [key, value] : values) prefs.SetFloat(key, value);
        prefs.SetFloat("deleted later", 5.0f);
        prefs.DeleteKey("deleted later");
    }
    // A second store on the same file can know the values only from disk.
    FilePreferences reloaded(file, log);
    EXPECT_EQ(Bits(reloaded.All()), Bits(values));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"prefs"}) << "temporaries left behind";
}

TEST(FilePreferences, MissingFileIsAnEmptyStoreAndSaveCreatesItsDirectories) {
    TempDir dir;
    const fs::path file = dir.Path() / "a" / "b" / "prefs";
    Log log;
    FilePreferences prefs(file, log);
    EXPECT_TRUE(prefs.All().empty());
    EXPECT_FALSE(fs::exists(dir.Path() / "a")) << "loading alone must not touch the disk";

    // The first save has to create both "a" and "b" before it can put a file in them.
    prefs.SetFloat("volume", 0.75f);
    FilePreferences reloaded(file, log);
    EXPECT_EQ(reloaded.GetFloat("volume"), 0.75f);
    EXPECT_TRUE(log.Lines().empty());
}

// -------------------------------------------------------------------------------------------
// Damaged files.

// The file's own checksum, worked out bit by bit rather than from a table.
std::uint32_t Crc32(const std::string& bytes) {
    // The usual CRC-32: start from all ones, feed each byte in at the low end, and invert at the
    // end. The text "123456789" gives cbf43926, and an empty string gives 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // One bit per step. Negating the low bit gives a mask of all ones when it is 1 and of zero
        // when it is 0, so the polynomial is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A line as the store writes it, checksum and all, for damage that a checksum cannot see.
std::string CheckedLine(const std::string& payload) {
    // Eight hex digits and the closing NUL. The %08x pads with zeros, so the payload starts at
    // column 9 whatever the checksum. The checksum covers the payload alone, not the space before
    // it or the newline after it.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", Crc32(payload));
    return std::string(crc) + " " + payload + "\n";
}

// Each line keeps its newline, so Join gives back the same bytes for a file that ends in one. A
// last line without a newline gains it: "a\nb" comes back as "a\n" and "b\n".
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line;
    return out;
}

// Edits the one line that holds `fragment`.
std::function<std::string(const std::string&)> EditLine(
    std::string fragment, std::function<std::string(std::string)> edit) {
    // The returned function is kept in the damage table and called long after EditLine has
    // returned, so the fragment and the edit are captured by copy.
    return [=](const std::string& bytes) {
        auto lines = SplitLines(bytes);
        for (auto& line : lines) {
            // The edit gets the line with its newline and has to return one too, or the line would
            // run into the next.
            if (line.find(fragment) != std::string::npos) line = edit(line);
        }
        return Join(lines);
    };
}

const std::map<std::string, float> kSaved = {
    {"alpha", 1.5f}, {"beta", -2.25f}, {"gamma delta", 0.1f}, {"zeta", 1e-30f}};

// One way to spoil a sound file that holds kSaved, and what a load must make of it.
struct Damage {
    const char* name;
    // Takes the bytes of the sound file and returns those to load in its place.
    std::function<std::string(const std::string&)> apply;
    // Keys that must survive, each with its value from kSaved; any other key in the store fails
    // the test.
    std::vector<std::string> kept;
    std::optional<int> dropped;  // none where junk leaves nothing to count against
    const char* says = "";       // words the warning must hold besides the counts
    bool warns = true;           // false where nothing was lost and the file is sound
};

const std::string kJunk = [] {
    std::string junk;
    // The factor 73 is odd, so the first 256 bytes run through every byte value once, in the same
    // order on every run. That includes a newline at index 7 (7 * 73 + 11 = 522, and 522 % 256 =
    // 10) and a NUL at index 77, so even a short piece of the junk breaks into two lines.
    for (int i = 0; i < 300; ++i) junk += static_cast<char>((i * 73 + 11) % 256);
    return junk;
}();

// Lines of filler, enough of them that the file passes the largest size a store can have.
const std::string kPastTheCap = [] {
    // With its newline a line is 1024 bytes. The loop stops at the first size above the limit, so
    // for a limit of 16 MiB it adds 16385 lines.
    const std::string line = std::string(1023, '#') + "\n";
    std::string out;
    while (out.size() <= limits::kMaxPreferenceFileBytes) out += line;
    return out;
}();

std::string CrLf(const std::string& bytes) {
    std::string out;
    // Every newline gets a CR before it: "a\nb\n" becomes "a\r\nb\r\n".
    for (char c : bytes) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Replaces the header with one whose checksum is right for the new count, so a load can doubt the
// count only by its size. The count is text, which allows numbers too long for any integer type.
std::function<std::string(const std::string&)> HeaderCount(std::string count) {
    return EditLine("bijak-preferences",
                    [=](std::string) { return CheckedLine("bijak-preferences 1 " + count); });
}

// The dropped figure is the header's count less the entries kept: 4 - 3 = 1 for one spoiled line,
// or 1000000 - 4 = 999996 for an inflated count. Lines the header never counted, such as a
// typed-in or repeated line, add nothing. A header that fails its checksum or counts more than a
// file could hold gives no count to go by, so 0 is expected when all four entries survive.
const Damage kDamages[] = {
    {"TruncatedMidLine",
     [](const std::string& b) { return b.substr(0, b.size() - 4); },
     {"alpha", "beta", "gamma delta"},
     1},
    {"TruncatedAtLineEnd",
     [](const std::string& b) { return b.substr(0, b.rfind('\n', b.size() - 2) + 1); },
     {"alpha", "beta", "gamma delta"},
     1},
    {"TruncatedInHeader", [](const std::string& b) { return b.substr(0, 12); }, {}, std::nullopt},
    {"EmptyFile", [](const std::string&) { return std::string(); }, {}, 0},
    {"GarbageLine",
     [](const std::string& b) {
         auto lines = SplitLines(b);
         // Index 2 puts the line between alpha and beta, so the load has to carry on after junk
         // and not stop at it.
         lines.insert(lines.begin() + 2, "this line was typed in by hand\n");
         return Join(lines);
     },
     {"alpha", "beta", "gamma delta", "zeta"},
     0},
    {"FlippedValueDigit",
     EditLine("beta", [](std::string l) { return l.replace(l.find("2.25"), 4, "2.26"); }),
     {"alpha", "gamma delta", "zeta"},
     1},
    {"FlippedChecksumDigit",
     EditLine("alpha", [](std::string l) { return l.replace(0, 1, l[0] == '0' ? "1" : "0"); }),
     {"beta", "gamma delta", "zeta"},
     1},
    {"HandEditedKey",
     EditLine("zeta", [](std::string l) { return l.replace(l.find("zeta"), 4, "eta"); }),
     {"alpha", "beta", "gamma delta"},
     1},
    {"HandEditedHeaderCount",
     EditLine("bijak", [](std::string l) { return l.replace(l.size() - 2, 1, "9"); }),
     {"alpha", "beta", "gamma delta", "zeta"},
     0},
    {"BinaryJunk", [](const std::string&) { return kJunk; }, {}, std::nullopt},
    {"BinaryJunkForOneLine",
     EditLine("gamma", [](std::string) { return kJunk.substr(0, 40) + "\n"; }),
     {"alpha", "beta", "zeta"},
     1},
    {"ChecksummedNan",
     EditLine("zeta", [](std::string) { return CheckedLine("nan zeta"); }),
     {"alpha", "beta", "gamma delta"},
     1},
    {"ChecksummedInfinity",
     EditLine("beta", [](std::string) { return CheckedLine("-inf beta"); }),
     {"alpha", "gamma delta", "zeta"},
     1},
    {"ChecksummedBadEscape",
     EditLine("beta", [](std::string) { return CheckedLine("2 be\\qta"); }),
     {"alpha", "gamma delta", "zeta"},
     1},
    {"RepeatedLine",
     [](const std::string& b) { return b + SplitLines(b)[1]; },
     {"alpha", "beta", "gamma delta", "zeta"},
     0},
    {"RepeatedKeyWithAnotherValue",  // the first line of a key holds; a later one is junk
     [](const std::string& b) { return b + CheckedLine("7 beta"); },
     {"alpha", "beta", "gamma delta", "zeta"},
     0},
    // Past the largest size: what lies within it is read, and the filler after it is junk.
    {"LargerThanTheCap",
     [](const std::string& b) { return b + kPastTheCap; },
     {"alpha", "beta", "gamma delta", "zeta"},
     0,
     "larger than 16 MiB"},
    {"EntriesBeyondTheCap",
     [](const std::string& b) {
         auto lines = SplitLines(b);
         // The filler goes in as one element but holds thousands of lines. Header, alpha and beta
         // come before it; gamma delta and zeta are pushed past the limit, which makes 4 - 2 = 2
         // dropped.
         lines.insert(lines.begin() + 3, kPastTheCap);
         return Join(lines);
     },
     {"alpha", "beta"},
     2,
     "larger than 16 MiB"},
    // A file that went through a tool that ends lines the Windows way has lost nothing.
    {"CrLfLineEnds",
     [](const std::string& b) { return CrLf(b); },
     {"alpha", "beta", "gamma delta", "zeta"},
     0,
     "",
     false},
    {"CrLfOnOneLine",
     EditLine("gamma", [](std::string l) { return l.insert(l.size() - 1, "\r"); }),
     {"alpha", "beta", "gamma delta", "zeta"},
     0,
     "",
     false},
    {"CrLfTruncatedMidLine",
     [](const std::string& b) { return CrLf(b).substr(0, CrLf(b).size() - 5); },
     {"alpha", "beta", "gamma delta"},
     1},
    {"ChecksumOverACarriageReturn",  // the writer never ends a key in a raw CR
     EditLine("zeta", [](std::string) { return CheckedLine("1e-30 zeta\r"); }),
     {"alpha", "beta", "gamma delta"},
     1},
    // A count that no file of the largest size could hold says nothing about what was lost.
    {"ImpossibleHeaderCount",
     HeaderCount("7766279631452241918"),
     {"alpha", "beta", "gamma delta", "zeta"},
     0,
     "its header counts 7766279631452241918 entries, more than any preference file could hold"},
    {"HeaderCountOfTheCapInBytes",
     HeaderCount("16777216"),
     {"alpha", "beta", "gamma delta", "zeta"},
     0,
     "more than any preference file could hold"},
    {"HeaderCountPastAnyNumber",
     HeaderCount(std::string(70, '9')),
     {"alpha", "beta", "gamma delta", "zeta"},
     0,
     "its header counts 999999999999999999999999999999999999999999999999999999999999..."},
    {"LargeButPossibleHeaderCount",
     HeaderCount("1000000"),
     {"alpha", "beta", "gamma delta", "zeta"},
     999996},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure;
// without it the raw bytes of the struct would be shown.
void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.name;
}

class FilePreferencesDamage : public ::testing::TestWithParam<Damage> {};

// Saves kSaved, spoils the file, loads it, then changes one key and loads once more. The second
// half shows that one ordinary save is enough to turn a damaged file into a sound one.
TEST_P(FilePreferencesDamage, KeepsTrustedEntriesWarnsOnceAndSavesCleanly) {
    const Damage& damage = GetParam();
    TempDir dir;
    const fs::path file = dir.Path() / "prefs";
    {
        Log log;
        FilePreferences prefs(file, log);
        for (const auto& [key, value] : kSaved) prefs.SetFloat(key, value);
    }
    WriteBytes(file, damage.apply(ReadBytes(file)));

    Log log;
    FilePreferences damaged(file, log);
    std::map<std::string, float> expected;
    for (const auto& key : damage.kept) expected[key] = kSaved.at(key);
    EXPECT_EQ(Bits(damaged.All()), Bits(expected));
    auto warnings = LinesAt(log, LogLevel::Warning);
    // This has to be an ASSERT, since warnings[0] is read below.
    ASSERT_EQ(warnings.size(), damage.warns ? 1u : 0u) << ::testing::PrintToString(warnings);
    // No line of another level may hide beside the warning.
    EXPECT_EQ(log.Lines().size(), warnings.size());
    if (damage.warns) {
        EXPECT_THAT(warnings[0], HasSubstr(file.string()));
        EXPECT_THAT(warnings[0], HasSubstr(damage.says));
        if (damage.dropped) {
            // The comma closes the number, so that an expected 1 does not match "dropped 12".
            EXPECT_THAT(warnings[0], HasSubstr("dropped " + std::to_string(*damage.dropped) + ","));
        }
    }

    // A save writes the whole store, so the kept entries are written afresh together with the new
    // one and the damage is gone.
    damaged.SetFloat("after", 7.0f);
    expected["after"] = 7.0f;
    Log reloadLog;
    FilePreferences reloaded(file, reloadLog);
    EXPECT_EQ(Bits(reloaded.All()), Bits(expected));
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(reloadLog.Lines().empty()) << reloadLog.Lines().front().text;
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Damages, FilePreferencesDamage, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// However large the file, no more than the largest store is read: a sparse file of 64 GiB after
// the entries would otherwise take minutes and all the memory there is.
TEST(FilePreferences, ReadsNoFurtherThanTheLargestStore) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs";
    {
        Log log;
        FilePreferences prefs(file, log);
        for (const auto& [key, value] : kSaved) prefs.SetFloat(key, value);
    }
    // Growing the file leaves a hole that reads as zeros and takes next to no disk space where
    // sparse files are supported. The ull suffix is needed because 64 << 30 overflows a 32-bit
    // int.
    fs::resize_file(file, 64ull << 30);
    Log log;
    FilePreferences prefs(file, log);
    EXPECT_EQ(Bits(prefs.All()), Bits(kSaved));
    auto warnings = LinesAt(log, LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_THAT(warnings[0], HasSubstr("larger than 16 MiB"));
}

TEST(FilePreferences, UnreadableFileIsAnEmptyStoreWithAWarning) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs";
    fs::create_directory(file);  // open() works on a directory, read() does not
    Log log;
    FilePreferences prefs(file, log);
    EXPECT_TRUE(prefs.All().empty());
    auto warnings = LinesAt(log, LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr(file.string()));
}

// A temporary left by a killed writer holds anything from nothing to a whole file; loading must
// read past it, and clear it away once its writer is gone.
TEST(FilePreferences, TemporariesOfDeadWritersAreIgnoredAndRemoved) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs";
    {
        Log log;
        FilePreferences(file, log).SetFloat("kept", 1.0f);
    }
    // A child that exits at once yields a pid that belonged to a real process. It leaves through
    // _exit so that it does not flush the test's buffers a second time or run its exit handlers.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    // Until it is waited for, a dead child remains as a zombie and its pid still counts as in use.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string deadTemp = "prefs.tmp-" + std::to_string(dead) + "-0";
    // The parent process is running during the test and is not this process, so a temporary with
    // its pid stands for another live writer, whose file must be left alone.
    const std::string liveTemp = "prefs.tmp-" + std::to_string(::getppid()) + "-0";
    // A whole header that promises one entry, followed by the first four digits of that entry's
    // checksum: a write cut off halfway.
    WriteBytes(dir.Path() / deadTemp, CheckedLine("bijak-preferences 1 1") + "0000");
    WriteBytes(dir.Path() / liveTemp, kJunk);

    Log log;
    FilePreferences prefs(file, log);
    EXPECT_EQ(prefs.All(), (std::map<std::string, float>{{"kept", 1.0f}}));
    EXPECT_TRUE(log.Lines().empty());
    // The temporary of the live process stays although it holds junk: the owner decides, not the
    // contents.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"prefs", liveTemp}));
}

// -------------------------------------------------------------------------------------------
// Failing saves.

struct SaveFailure {
    const char* name;
    std::function<fs::path(const fs::path& dir)> setUp;  // returns the store's file
};

// Both of these bind for root as well, which a read-only directory does not.
const SaveFailure kSaveFailures[] = {
    {"ParentIsARegularFile",
     [](const fs::path& dir) {
         // A path that leads through a regular file can be neither opened nor created as a
         // directory, so the save fails early.
         WriteBytes(dir / "blocker", "not a directory");
         return dir / "blocker" / "prefs";
     }},
    {"FileIsADirectory",
     [](const fs::path& dir) {
         // Here the directory around the file is fine and a temporary can be written, but a file
         // cannot be renamed over a directory. The save fails late and has to clear its temporary
         // away.
         fs::create_directory(dir / "prefs");
         return dir / "prefs";
     }},
};

void PrintTo(const SaveFailure& failure, std::ostream* os) {
    *os << failure.name;
}

class FilePreferencesSaveFailure : public ::testing::TestWithParam<SaveFailure> {};

TEST_P(FilePreferencesSaveFailure, LogsAnErrorAndKeepsTheValueInMemory) {
    TempDir dir;
    const fs::path file = GetParam().setUp(dir.Path());
    // Taken after setUp, so that what the case itself put there is not counted as left behind.
    const auto before = Names(dir.Path());
    Log log;
    FilePreferences prefs(file, log);
    log.Clear();  // the load may already warn about what it found there

    // Three changes, so three saves are tried. A failed one must not undo the change in memory,
    // and a delete has to report its failure just as a set does.
    prefs.SetFloat("volume", 0.5f);
    prefs.SetFloat("speed", 2.0f);
    prefs.DeleteKey("speed");
    EXPECT_EQ(prefs.GetFloat("volume"), 0.5f);
    EXPECT_FALSE(prefs.HasKey("speed"));
    auto errors = LinesAt(log, LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u) << "one per failed save";
    for (const auto& error : errors) EXPECT_THAT(error, HasSubstr(file.string()));
    EXPECT_EQ(Names(dir.Path()), before) << "a failed save left something behind";
}

INSTANTIATE_TEST_SUITE_P(Failures, FilePreferencesSaveFailure, ::testing::ValuesIn(kSaveFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FilePreferences, SaveIntoReadOnlyDirectoryKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind for root";
    TempDir dir;
    const fs::path file = dir.Path() / "prefs";
    Log log;
    FilePreferences prefs(file, log);
    prefs.SetFloat("volume", 0.25f);
    // Without the write permission no temporary can be created beside the file, while the old file
    // can still be read.
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    prefs.SetFloat("volume", 0.5f);
    // Given back before any check, so that the reload works normally and TempDir can remove the
    // directory.
    fs::permissions(dir.Path(), fs::perms::owner_all);

    EXPECT_EQ(prefs.GetFloat("volume"), 0.5f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    Log reloadLog;
    // Memory has moved on to 0.5 while the disk still holds the last value that was saved, 0.25.
    EXPECT_EQ(FilePreferences(file, reloadLog).GetFloat("volume"), 0.25f);
    EXPECT_TRUE(reloadLog.Lines().empty());
}

// A non-finite value would be dropped as damage on the next load, so it never gets in.
TEST(FilePreferences, RefusesNonFiniteValues) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs";
    Log log;
    FilePreferences prefs(file, log);
    prefs.SetFloat("volume", 0.5f);
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        // An existing key must keep its old value and a new key must not appear. Three bad values
        // on two keys give the six errors counted below.
        prefs.SetFloat("volume", bad);
        prefs.SetFloat("fresh", bad);
    }
    EXPECT_EQ(prefs.All(), (std::map<std::string, float>{{"volume", 0.5f}}));
    EXPECT_EQ(LinesAt(log, LogLevel::Error).size(), 6u);
    Log reloadLog;
    // Compares the disk with memory, so a refused value has reached neither.
    EXPECT_EQ(FilePreferences(file, reloadLog).All(), prefs.All());
    EXPECT_TRUE(reloadLog.Lines().empty());
}

// -------------------------------------------------------------------------------------------
// A writer killed at a random moment.

struct WriterRun {
    std::vector<long long> reported;  // counters the writer said were on disk, in order
    std::string failure;              // empty when the run went as planned
};

// Starts the writer, waits for its first completed write so the kill lands while it is busy,
// lets it run `delay` longer and kills it.
WriterRun RunWriterAndKill(const fs::path& file, long long start, std::chrono::microseconds delay) {
    WriterRun run;
    int fds[2];
    // With O_CLOEXEC the writer does not inherit the pipe's two descriptors. The copy that dup2
    // makes on its standard output is not closed on exec, so that is the one write end it holds.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {{}, "pipe2 failed"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string startText = std::to_string(start);
    // Start and count add up to 2^24 = 16777216, the limit up to which a float holds every whole
    // number exactly. Past it, neighbouring counters could round to the same float and the test
    // could not tell them apart.
    std::string countText = std::to_string((1LL << 24) - start);
    // argv takes pointers to writable characters, so the texts need named strings that live until
    // the spawn is done.
    std::string fileText = file.string();
    char* argv[] = {const_cast<char*>(BIJAK_PREFS_WRITER), fileText.data(), startText.data(),
                    countText.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself and does not report it through errno.
    int err = ::posix_spawn(&pid, BIJAK_PREFS_WRITER, &actions, nullptr, argv, environ);
    // The writer has its own copy of the write end by now. The parent must close its own next, or
    // the final read loop would wait forever for an end of input.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (err != 0) {
        ::close(fds[0]);
        return {{}, std::string("cannot start ") + BIJAK_PREFS_WRITER};
    }

    std::string out;
    char buf[4096];
    auto readSome = [&]() {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<std::size_t>(n));
        // True means try again: bytes arrived or a signal interrupted the read. End of input and
        // real errors end the loops.
        return n > 0 || (n < 0 && errno == EINTR);
    };
    // A guard against a writer that hangs, not a measure of speed.
    pollfd pfd{fds[0], POLLIN, 0};
    // Ends at the first complete line, at end of input, or when 30 seconds pass with nothing to
    // read.
    while (out.find('\n') == std::string::npos && ::poll(&pfd, 1, 30000) == 1 && readSome()) {
    }
    const bool started = out.find('\n') != std::string::npos;
    if (started) std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    // What the writer had put in the pipe outlives it. Reading to the end collects reports made up
    // to the kill; without them the last reported counter would be too low.
    while (readSome()) {
    }
    ::close(fds[0]);
    // The wait also reaps the writer, so its pid is no longer in use when the next store looks for
    // temporaries of dead writers.
    int status = 0;
    ::waitpid(pid, &status, 0);

    // If the writer also ended by itself, the next check overwrites this message, as that is the
    // cause and this the effect.
    if (!started) run.failure = "the writer reported no write before it ended";
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        run.failure = "the writer ended on its own";
    // The kill can cut a number short, so whatever follows the last newline is left out:
    // "12\n13\n1" counts as 12 and 13. With no newline at all, rfind gives npos, adding 1 makes it
    // 0, and nothing is parsed.
    std::istringstream lines(out.substr(0, out.rfind('\n') + 1));
    for (long long v; lines >> v;) run.reported.push_back(v);
    return run;
}

// The newest counter i <= n with i % 7 == r, which the writer stored under "k<r>".
std::optional<float> SideKeyAt(long long n, int r) {
    // Steps back from n to the nearest number with remainder r. For n = 10 and r = 5: 10 % 7 = 3,
    // (3 - 5 + 7) % 7 = 5, so i = 5. The added 7 keeps the left side of % from going negative. For
    // n = 2 and r = 4 the result is -3: nothing was stored under that key yet.
    long long i = n - ((n % 7) - r + 7) % 7;
    if (i < 0) return std::nullopt;
    return static_cast<float>(i);
}

TEST(FilePreferences, KilledWriterLeavesTheLastOrTheInFlightWrite) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs";
    // A new seed each run tries other moments; the trace prints it on a failure, along with the
    // round.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 4000);

    // The rounds share one file, and each writer carries on from the counter the last one left. A
    // value lost in one round would therefore still be missed in later ones.
    long long next = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", writer started at " +
                     std::to_string(next));
        WriterRun run =
            RunWriterAndKill(file, next, std::chrono::microseconds(delayMicros(random)));
        ASSERT_EQ(run.failure, "");
        ASSERT_FALSE(run.reported.empty());
        // The first report has to be the start value, which shows that the writer took its
        // arguments as meant.
        ASSERT_EQ(run.reported.front(), next);
        const long long last = run.reported.back();

        Log log;
        // Opening the store also clears the killed writer's temporary, so this has to come before
        // the directory is listed below.
        FilePreferences prefs(file, log);
        ASSERT_TRUE(log.Lines().empty()) << log.Lines().front().text;
        ASSERT_TRUE(prefs.HasKey("counter"));
        const float counter = prefs.GetFloat("counter");
        // The kill can land after the file was replaced but before the report was written, so one
        // counter beyond the last report is allowed. A lower one would mean that a reported write
        // was lost, a higher one that a report was.
        ASSERT_TRUE(counter == static_cast<float>(last) || counter == static_cast<float>(last + 1))
            << "counter " << counter << " after the writer reported " << last;
        const auto c = static_cast<long long>(counter);
        // Every older value must still be there, from this run and from all before it.
        for (int r = 0; r < 7; ++r) {
            const std::string key = "k" + std::to_string(r);
            const bool present = prefs.HasKey(key);
            const float value = present ? prefs.GetFloat(key) : 0.0f;
            // An empty optional stands for a missing key and compares equal to the nullopt that
            // SideKeyAt gives when nothing was due under it.
            std::optional<float> stored;
            if (present) stored = value;
            // The counter and its side key are separate saves, so a kill between them may leave
            // the side key one step ahead. At counter 9, k3 may hold 3 or already 10, while k2
            // must hold 9.
            EXPECT_TRUE(stored == SideKeyAt(c, r) || stored == SideKeyAt(c + 1, r))
                << key << " is " << (present ? std::to_string(value) : "missing") << " at counter "
                << c;
        }
        // A torn or misread file could also add keys, which the checks by name above would not
        // notice.
        for (const auto& [key, value] : prefs.All()) {
            EXPECT_TRUE(key == "counter" ||
                        (key.size() == 2 && key[0] == 'k' && key[1] >= '0' && key[1] <= '6'))
                << "unexpected key " << key;
        }
        ASSERT_EQ(Names(dir.Path()), std::vector<std::string>{"prefs"})
            << "a temporary outlived its writer";
        // Starts from what the file holds rather than from the last report, so a write that landed
        // unreported is not repeated.
        next = c + 1;
    }
}

}  // namespace
}  // namespace core
