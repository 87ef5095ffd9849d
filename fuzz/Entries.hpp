// The entry points of the fuzz targets: each hands one input to a reader of outside input the
// way the app or a tool would, then checks what the reader promises. The libFuzzer targets
// (fuzz/Target.cpp) and the test of past findings (tests/FuzzFindings_test.cpp) call the same
// functions, through Run. Each returns what broke, or an empty string; a crash, a leak or
// undefined behaviour the sanitizers report themselves.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "app/InputScript.hpp"
#include "app/Scripts.hpp"
#include "core/Engine.hpp"
#include "core/Log.hpp"
#include "core/Preferences.hpp"
#include "core/Profiles.hpp"
#include "core/Reflect.hpp"
#include "core/Resources.hpp"
#include "quiz/QuestionBankReader.hpp"
#include "tools/bank/BankTool.hpp"

namespace fuzz {

using Entry = std::string (*)(std::string_view);

inline const std::filesystem::path& ContentDir() {
    static const std::filesystem::path dir = std::filesystem::path(BIJAK_SOURCE_DIR) / "content";
    return dir;
}

// A folder of this process for the files a reader takes by name, removed when the process ends
// normally (fuzz/run.sh points TMPDIR at a folder of its own, for the runs that end in a crash).
// The names in it are fixed here; nothing of the input becomes a path.
class Scratch {
public:
    static const std::filesystem::path& Dir() {
        static Scratch scratch;
        return scratch.dir_;
    }
    static std::filesystem::path Write(const std::string& name, std::string_view bytes) {
        std::filesystem::path file = Dir() / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
            std::abort();
        }
        return file;
    }

private:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bijak-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

// The lowest descriptor number not in use: a run that leaves one open moves it.
inline int LowestFreeDescriptor() {
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return fd;
}

// A message the app shows or logs stays on one line.
inline bool OneLine(std::string_view message) { return message.find('\n') == std::string_view::npos; }

// Both bank readers, the quiz controller's (four answer buttons) and a category's, on the packaged
// pictures, as a bank downloaded from the web or packaged in the app is read.
inline std::string ReadBank(std::string_view xml) {
    static const core::Resources pictures = [] {
        core::Resources r;
        r.IndexFolder(ContentDir());
        return r;
    }();
    // An error quotes a few texts cut to limits::kMaxQuotedChars characters (of up to four bytes
    // each, or an escape): a longer one has quoted something whole.
    constexpr std::size_t kLongestError = 1024;
    bool quizRead = false;
    for (bool controller : {true, false}) {
        core::Log log;
        Zevrana::BankReadResult r = Zevrana::ReadQuestionBank(xml, {controller, 4, &pictures}, log);
        if (r.Ok() != static_cast<bool>(r.questions)) return "a read that succeeded has no bank, or one that failed has";
        if (!r.Ok()) {
            if (!OneLine(r.error) || r.error.size() > kLongestError) return "the error is not one short line: " + r.error;
            // A category reads less of a record than the quiz does, and checks less.
            if (quizRead) return "a category refuses a bank that the quiz reads: " + r.error;
            continue;
        }
        quizRead = controller;
        if (static_cast<int>(r.questions->size()) != r.records) return "the bank does not hold every record";
        for (const auto& q : *r.questions) {
            if (!q || !q->answers) return "a question of a bank that was read has no answers";
        }
        for (const core::LogLine& line : log.Lines()) {
            if (!OneLine(line.text)) return "a warning is not one line: " + line.text;
        }
    }
    return {};
}

// The content folder indexed once, its clips parsed; each scene run starts from a copy.
inline const core::Resources& IndexedContent() {
    static const core::Resources content = [] {
        core::Resources r;
        r.IndexFolder(ContentDir());
        for (const std::string& key : r.Keys(core::AssetKind::Clip)) {
            try {
                r.Clip(key);
            } catch (const core::LoadError&) {
                // A broken packaged clip is the content tests' business; a scene naming it fails.
            }
        }
        return r;
    }();
    return content;
}

// A scene text built by the engine with the app's scripts and the real content (templates,
// prefabs, banks, pictures, clips), then a few frames run, short and long, so that the scripts'
// start hooks, routines and delayed calls run too. A scene that does not load must say so in
// one line of the log and leave no scene behind.
inline std::string LoadScene(std::string_view json) {
    core::Engine engine;
    app::RegisterScripts(engine.Scripts());
    engine.GetResources() = IndexedContent();
    engine.GetResources().AddSceneText("FuzzScene", std::string(json));
    if (!engine.LoadSceneNow("FuzzScene")) {
        const auto& lines = engine.GetLog().Lines();
        if (lines.empty() || lines.back().level != core::LogLevel::Error ||
            lines.back().text.rfind("Scene \"FuzzScene\" was not loaded: ", 0) != 0) {
            return "a scene that did not load left no error naming it";
        }
        if (!OneLine(lines.back().text)) return "the error is not one line: " + lines.back().text;
        if (!engine.SceneName().empty()) return "a scene that did not load left a scene behind";
        return {};
    }
    for (float dt : {1.0f / 60.0f, 1.0f / 60.0f, 0.5f, 0.5f, 2.0f}) engine.Step(dt);
    for (const core::LogLine& line : engine.GetLog().Lines()) {
        if (!OneLine(line.text)) return "a log line is not one line: " + line.text;
    }
    return {};
}

// The CRC-32 that the preference file puts before each line.
inline std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// A preference file loaded by the store. The first byte picks how the rest becomes the file and
// what follows:
//   bit 0 clear: the rest is the file as it is; set: each line of the rest behind its checksum,
//     so that the fuzzer reaches the header, the values and the keys instead of stopping at
//     checksums it cannot compute;
//   bit 1 set: then a value is stored under a key of the first bytes of the rest (any bytes), and
//     the file the store wrote must load again whole, with every entry and no word of damage.
inline std::string LoadPreferences(std::string_view input) {
    if (input.empty()) return {};
    const unsigned mode = static_cast<unsigned char>(input[0]);
    std::string_view rest = input.substr(1);
    std::string file;
    if (!(mode & 1u)) {
        file = rest;
    } else {
        for (std::size_t pos = 0; pos <= rest.size();) {
            std::size_t end = rest.find('\n', pos);
            std::string_view line = rest.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
            char sum[9];
            std::snprintf(sum, sizeof sum, "%08x", static_cast<unsigned>(Crc32(line)));
            file += sum;
            file += ' ';
            file += line;
            if (end == std::string_view::npos) break;
            file += '\n';
            pos = end + 1;
        }
    }
    const std::filesystem::path path = Scratch::Write("preferences", file);
    core::Log log;
    core::FilePreferences prefs(path, log);
    for (const auto& [key, value] : prefs.All()) {
        if (!std::isfinite(value)) return "a value read from the file is not finite";
        if (!prefs.HasKey(key) || prefs.GetFloat(key, -1.0f) != value) return "a key read from the file cannot be read back";
    }
    for (const core::LogLine& line : log.Lines()) {
        if (!OneLine(line.text)) return "a message is not one line: " + line.text;
    }
    if (mode & 2u) {
        prefs.SetFloat(std::string(rest.substr(0, 64)), 1.5f);
        core::Log again;
        core::FilePreferences reread(path, again);
        if (reread.All() != prefs.All()) return "the file the store wrote does not load back as it was";
        if (!again.Lines().empty()) return "the file the store wrote loads with a message: " + again.Lines().front().text;
    }
    return {};
}

// The children's profiles file as the app reads it at start-up: never more than six children, no
// id twice, every name kept as the editor would keep it; a child added is written so that the
// file reads back the same, without a message.
inline std::string LoadProfiles(std::string_view text) {
    const std::filesystem::path path = Scratch::Write("profiles.json", text);
    core::Log log;
    core::Profiles profiles(path, log);
    if (profiles.Children().size() > core::Profiles::kMaxChildren) return "more than six children were read";
    for (std::size_t i = 0; i < profiles.Children().size(); ++i) {
        const core::ChildProfile& c = profiles.Children()[i];
        if (c.id <= 0) return "a child without an id was read";
        if (c.name.empty() || core::Profiles::CleanName(c.name) != c.name) return "a name was read as the editor would not keep it";
        for (std::size_t j = 0; j < i; ++j) {
            if (profiles.Children()[j].id == c.id) return "two children with one id were read";
        }
    }
    for (const core::LogLine& line : log.Lines()) {
        if (!OneLine(line.text)) return "a message is not one line: " + line.text;
    }
    core::MemoryPreferences store;
    const std::size_t before = profiles.Children().size();
    if (profiles.Add("Anak", "Images/kucing", store) == 0 && before < core::Profiles::kMaxChildren)
        return "a child could not be added beside fewer than six";
    core::Log again;
    core::Profiles reread(path, again);
    if (reread.Children().size() != profiles.Children().size()) return "the file written does not read back as it was";
    if (!again.Lines().empty()) return "the file written reads with a message: " + again.Lines().front().text;
    return {};
}

// An --input script read at once, then its first frames fed into an engine as a headless run
// does. Its dump lines are never written: they name files.
inline std::string ParseInputScript(std::string_view text) {
    std::string error;
    app::InputScript script = app::InputScript::Parse(std::string(text), "fuzz.input", error);
    if (!error.empty()) {
        if (!script.Empty()) return "a script with an error kept events";
        if (error.rfind("fuzz.input:", 0) != 0) return "an error does not name the script: " + error;
        if (!OneLine(error)) return "an error is not one line: " + error;
        return {};
    }
    core::Engine engine;
    app::Keyboard keyboard;
    for (long long frame = 1; frame <= 16; ++frame) {
        if (!script.Apply(frame, engine, keyboard, error)) break;
        engine.Step(1.0f / 60.0f);
    }
    return {};
}

// bijak-bank write on a CSV or a JSON file, as an author runs it on a table or on what dump
// printed. The tool reads JSON when the first character that is not blank, after a byte order
// mark, is '{': each target keeps to its own reader. What write writes, both bank readers must
// read.
inline std::string WriteBank(std::string_view input, bool json) {
    std::string_view body = input.substr(0, 3) == "\xEF\xBB\xBF" ? input.substr(3) : input;
    std::size_t first = body.find_first_not_of(" \t\r\n");
    if ((first != std::string_view::npos && body[first] == '{') != json) return {};
    std::filesystem::path in = Scratch::Write(json ? "in.json" : "in.csv", input);
    std::filesystem::path out = Scratch::Dir() / "out.xml";
    std::error_code ec;
    std::filesystem::remove(out, ec);
    std::ostringstream said, complained;
    int code = bank::Run({"write", in.string(), out.string()}, said, complained);
    if (code != 0 && code != 1) return "write ended with " + std::to_string(code) + " on a file it could read";
    if (code == 1) {
        const std::string& message = complained.str();
        if (message.empty()) return "write failed without a word";
        if (message.find('\n') != message.size() - 1) return "write's complaint is not one line: " + message;
        if (std::filesystem::exists(out, ec)) return "write failed and still wrote the bank";
        return {};
    }
    std::ifstream written(out, std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    for (bool controller : {true, false}) {
        core::Log log;
        Zevrana::BankReadResult r = Zevrana::ReadQuestionBank(xml, {controller, 4, nullptr}, log);
        if (!r.Ok()) return std::string("the ") + (controller ? "quiz's" : "category's") + " reader refuses what write wrote: " + r.error;
    }
    return {};
}

inline std::string WriteBankFromCsv(std::string_view input) { return WriteBank(input, false); }
inline std::string WriteBankFromJson(std::string_view input) { return WriteBank(input, true); }

// bijak-bank import on a file of another program's questions into a fresh folder of pictures:
// Moodle XML (the text starts with '<', after a byte order mark and blanks) or GIFT (any other;
// the tool may take it as CSV, as it does such a file), each target keeping to its own. Exit 0
// says nothing but notes, 3 lists what it left out, 1 refuses and writes nothing; every line
// names the file and stays short. The bank written holds as many questions as the summary says, both bank
// readers read it, every picture it names is in the folder (but for CSV, which names packaged
// ones), and the folder holds nothing but pictures under safe names.
inline std::string ImportQuestions(std::string_view input, bool xml) {
    std::string_view body = input.substr(0, 3) == "\xEF\xBB\xBF" ? input.substr(3) : input;
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    const bool looksXml = (first != std::string_view::npos && body[first] == '<') || body.substr(0, 2) == "\xFF\xFE" ||
                          body.substr(0, 2) == "\xFE\xFF";
    if (looksXml != xml) return {};
    const std::filesystem::path in = Scratch::Write(xml ? "import.xml" : "import.gift", input);
    const std::filesystem::path out = Scratch::Dir() / "imported.xml", folder = Scratch::Dir() / "pictures";
    std::error_code ec;
    std::filesystem::remove(out, ec);
    std::filesystem::remove_all(folder, ec);
    std::ostringstream said, complained;
    const int code = bank::Run({"import", in.string(), out.string(), "--pictures", folder.string()}, said, complained);
    if (code != 0 && code != 1 && code != 3) return "import ended with " + std::to_string(code);
    const std::string& lines = complained.str();
    const std::string prefix = "bijak-bank: " + in.string() + ": ";
    bool lost = false;  // a line that is no note: something not carried over
    for (std::size_t at = 0; at < lines.size();) {
        std::size_t end = lines.find('\n', at);
        if (end == std::string::npos) return "import's last line has no line break: " + lines.substr(at);
        if (lines.compare(at, prefix.size(), prefix) != 0) return "a line does not name the file: " + lines.substr(at, end - at);
        if (end - at > 2048) return "a line is not short: " + lines.substr(at, 200);
        lost = lost || lines.compare(at + prefix.size(), 6, "note: ") != 0;
        at = end + 1;
    }
    if ((code == 0) == lost) return "import ended with " + std::to_string(code) + " and said: " + lines.substr(0, 2000);
    if (code == 1) {
        if (std::filesystem::exists(out, ec) || std::filesystem::exists(folder, ec)) return "import refused and still wrote";
        return {};
    }
    core::Resources pictures;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string stem = entry.path().stem().string();
        const bool safe = !stem.empty() && entry.path().extension() == ".png" &&
                          stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos;
        if (!safe || !entry.is_regular_file()) return "the pictures folder holds " + name;
        pictures.Add(core::AssetKind::Picture, "Images/" + stem, {entry.path()});
    }
    std::ifstream written(out, std::ios::binary);
    std::string xmlOut((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    const std::string summary = said.str();
    const std::size_t count = std::strtoul(summary.c_str() + std::min<std::size_t>(summary.size(), 9), nullptr, 10);
    for (bool controller : {true, false}) {
        core::Log log;
        Zevrana::BankReadResult r = Zevrana::ReadQuestionBank(xmlOut, {controller, 4, &pictures}, log);
        if (!r.Ok()) return std::string("the ") + (controller ? "quiz's" : "category's") + " reader refuses what import wrote: " + r.error;
        if (summary.rfind("imported ", 0) != 0 || static_cast<std::size_t>(r.records) != count) {
            return "the bank holds " + std::to_string(r.records) + " questions, and import said: " + summary;
        }
        // A CSV file names packaged pictures; the others' pictures are the folder's.
        const bool fromCsv = summary.find(" (CSV)") != std::string::npos;
        if (!fromCsv && !r.missingPictures.empty()) {
            return "the bank names a picture that is not in the folder: " + r.missingPictures.front();
        }
        if (controller && !log.Lines().empty()) return "the bank has more answers than the quiz shows: " + log.Lines().front().text;
    }
    return {};
}

inline std::string ImportMoodleXml(std::string_view input) { return ImportQuestions(input, true); }
inline std::string ImportGift(std::string_view input) { return ImportQuestions(input, false); }

// The targets by name: fuzz/run.sh runs build-fuzz/fuzz/fuzz_NAME, past findings lie in
// tests/fixtures/fuzz/NAME/, seeds in fuzz/corpus/NAME/.
struct Target {
    std::string_view name;
    Entry entry;
};
inline constexpr Target kTargets[] = {
    {"bank", &ReadBank},        {"scene", &LoadScene},           {"prefs", &LoadPreferences},
    {"input", &ParseInputScript}, {"bank_csv", &WriteBankFromCsv}, {"bank_json", &WriteBankFromJson},
    {"bank_moodle", &ImportMoodleXml}, {"bank_gift", &ImportGift},
    {"profiles", &LoadProfiles},
};

inline Entry EntryNamed(std::string_view name) {
    for (const Target& t : kTargets) {
        if (t.name == name) return t.entry;
    }
    return nullptr;
}

// One input through one entry, and the descriptors it left open.
inline std::string Run(Entry entry, std::string_view input) {
    const int before = LowestFreeDescriptor();
    std::string broken = entry(input);
    if (broken.empty() && LowestFreeDescriptor() != before) broken = "a file was left open";
    return broken;
}

}  // namespace fuzz
