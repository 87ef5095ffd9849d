// bijak-bank: validate and dump question banks, write them from CSV or from dump's JSON, and
// import them from other quiz programs' files.
#include "tools/bank/BankTool.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/Limits.hpp"
#include "core/Log.hpp"
#include "core/Reflect.hpp"
#include "core/Resources.hpp"
#include "quiz/QuestionBankReader.hpp"
#include "tools/bank/BankRecords.hpp"
#include "tools/bank/Import.hpp"

namespace bank {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const char* kUsage =
    "usage: bijak-bank validate FILE [--answer-objects N] [--images DIR]\n"
    "       bijak-bank dump FILE [--answer-objects N] [--images DIR] [--category]\n"
    "       bijak-bank write IN.csv|IN.json OUT.xml\n"
    "       bijak-bank import FILE OUT.xml [--pictures DIR] [--answer-objects N] [--bonus N] [--time N]\n"
    "  import reads Moodle XML, GIFT or CSV (told by content, the extension breaking a tie); the\n"
    "  PNG pictures inside go to DIR (default: Images beside OUT.xml). Every part it cannot carry\n"
    "  over is listed on the standard error, a line each; exit code 0 when nothing was left out,\n"
    "  3 when the bank was written without some, 1 when nothing could be imported.\n";

struct Command {
    std::string verb;
    std::string file;
    int answerObjects = 4;
    std::string images;
    bool category = false;
    ImportRequest import;
};

// A whole number from the command line, or false.
bool WholeArgument(const std::string& text, long long least, int& out) {
    try {
        std::size_t used = 0;
        const long long v = std::stoll(text, &used);
        if (used != text.size() || v < least || v > std::numeric_limits<std::int32_t>::max()) return false;
        out = static_cast<int>(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseImport(const std::vector<std::string>& args, Command& c, std::string& error) {
    if (args.size() < 3 || args[2].rfind("--", 0) == 0) {
        error = "import needs FILE and OUT.xml";
        return false;
    }
    ImportRequest& r = c.import;
    r.file = args[1];
    r.bank = args[2];
    for (std::size_t i = 3; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (i + 1 >= args.size() ||
            (option != "--pictures" && option != "--answer-objects" && option != "--bonus" && option != "--time")) {
            error = "unknown option \"" + option + "\"" + (i + 1 >= args.size() ? " or no value after it" : "");
            return false;
        }
        const std::string& value = args[++i];
        if (option == "--pictures") {
            r.pictures = value;
        } else if (option == "--answer-objects") {
            if (!WholeArgument(value, 1, r.options.answerObjects)) {
                error = "--answer-objects needs a whole number of 1 or more";
                return false;
            }
        } else {
            int v = 0;
            if (!WholeArgument(value, std::numeric_limits<std::int32_t>::min(), v)) {
                error = option + " needs a whole number";
                return false;
            }
            (option == "--bonus" ? r.options.bonus : r.options.time) = v;
        }
    }
    return true;
}

bool Parse(const std::vector<std::string>& args, Command& c, std::string& error) {
    if (args.size() < 2) {
        error = "a command and a file are needed";
        return false;
    }
    c.verb = args[0];
    c.file = args[1];
    if (c.verb == "import") return ParseImport(args, c, error);
    if (c.verb == "write") {
        if (args.size() != 3) {
            error = "write needs IN and OUT.xml";
            return false;
        }
        c.images = args[2];  // the output file
        return true;
    }
    if (c.verb != "validate" && c.verb != "dump") {
        error = "unknown command \"" + c.verb + "\"";
        return false;
    }
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--category" && c.verb == "dump") {
            c.category = true;
        } else if ((args[i] == "--answer-objects" || args[i] == "--images") && i + 1 < args.size()) {
            if (args[i] == "--images") {
                c.images = args[++i];
                continue;
            }
            try {
                std::size_t used = 0;
                c.answerObjects = std::stoi(args[++i], &used);
                if (used != args[i].size() || c.answerObjects < 0) throw std::invalid_argument("");
            } catch (const std::exception&) {
                error = "--answer-objects needs a whole number of 0 or more";
                return false;
            }
        } else {
            error = "unknown option \"" + args[i] + "\"";
            return false;
        }
    }
    return true;
}

// The pictures a bank may name: the files of a folder, or the app's packaged ones. A bank names
// a picture "Images/NAME" with no slash in NAME, so of the packaged content only the picture
// files right in pictures/Images can match; the rest of the content is not indexed.
void IndexPictures(const Command& c, core::Resources& pictures) {
    std::error_code ec;
    if (c.images.empty()) {
        for (const auto& entry : fs::directory_iterator(fs::path(BIJAK_SOURCE_DIR) / "content" / "pictures" / "Images", ec)) {
            std::string extension = entry.path().extension().string();
            for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if ((extension == ".png" || extension == ".jpg" || extension == ".jpeg") && entry.is_regular_file(ec)) {
                pictures.Add(core::AssetKind::Picture, "Images/" + entry.path().stem().string(), {entry.path()});
            }
        }
        return;
    }
    for (const auto& entry : fs::directory_iterator(c.images, ec)) {
        if (entry.is_regular_file(ec)) {
            pictures.Add(core::AssetKind::Picture, "Images/" + entry.path().stem().string(), {entry.path(), 0.0f});
        }
    }
}


// The bytes of a file; a folder, or a file that cannot be read, is named in the error. A file
// of more than `most` bytes is not read whole: `tooLarge` is set instead.
bool ReadInput(const std::string& file, std::string& text, std::string& error,
               std::size_t most = std::numeric_limits<std::size_t>::max(), bool* tooLarge = nullptr) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        error = "\"" + file + "\" is a folder, not a file";
        return false;
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (in) {
        // Straight into one buffer a byte larger than the file, so that its end is seen without
        // growing it; a file that grows meanwhile is read to its end all the same.
        const std::uintmax_t size = fs::file_size(file, ec);
        std::string bytes(ec ? 0 : static_cast<std::size_t>(std::min<std::uintmax_t>(size, most)) + 1, '\0');
        std::size_t got = 0;
        for (;;) {
            if (got > most) {
                if (tooLarge) *tooLarge = true;
                return false;
            }
            if (got == bytes.size()) bytes.resize(got + (1 << 16));
            in.read(bytes.data() + got, static_cast<std::streamsize>(bytes.size() - got));
            if (in.gcount() <= 0) break;
            got += static_cast<std::size_t>(in.gcount());
        }
        bytes.resize(got);
        if (!in.bad()) {
            text = std::move(bytes);
            return true;
        }
    }
    error = "cannot read \"" + file + "\"" + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
}

int Write(const Command& c, std::string input, std::ostream& out, std::ostream& err) {
    // Spreadsheets often start a UTF-8 file with a byte order mark; it is no part of the first field.
    if (input.rfind("\xEF\xBB\xBF", 0) == 0) input.erase(0, 3);
    std::vector<QuestionRecord> questions;
    std::size_t first = input.find_first_not_of(" \t\r\n");
    try {
        if (first != std::string::npos && input[first] == '{') {
            questions = QuestionsFromJson(core::ParseContentJson(input, c.file));
        } else {
            questions = QuestionsFromCsv(input);
        }
    } catch (const core::LoadError& e) {  // not JSON, or nested too deep: names the file and where
        err << "bijak-bank: " << e.what() << "\n";
        return 1;
    } catch (const Refused& e) {
        err << "bijak-bank: " << c.file << ": " << e.what() << "\n";
        return 1;
    }
    std::string error;
    if (!WriteBank(questions, c.images, error)) {
        err << "bijak-bank: " << error << "\n";
        return 1;
    }
    out << "wrote " << questions.size() << " questions to " << c.images << "\n";
    return 0;
}

// dump's JSON, written as it goes instead of built as a tree and printed: byte for byte what
// nlohmann's dump(2) prints for the tree {"error", "log", "ok", "questions"} with its keys in
// nlohmann's order, invalid UTF-8 replaced.
class DumpWriter {
public:
    explicit DumpWriter(std::ostream& out) : out_(out) {}

    bool Started() const { return started_; }

    // Everything before the questions; an error (not empty) means there will be none.
    void Head(const core::Log& log, const std::string& error) {
        started_ = true;
        Put("{\n  \"error\": ");
        if (error.empty()) {
            Put("null");
        } else {
            Text(error);
        }
        Put(",\n  \"log\": ");
        if (log.Lines().empty()) Put("[]");
        for (std::size_t i = 0; i < log.Lines().size(); ++i) {
            Put(i == 0 ? "[\n    {\n      \"level\": " : ",\n    {\n      \"level\": ");
            Text(core::LogLevelName(log.Lines()[i].level));
            Put(",\n      \"text\": ");
            Text(log.Lines()[i].text);
            Put("\n    }");
            if (i + 1 == log.Lines().size()) Put("\n  ]");
        }
        Put(error.empty() ? ",\n  \"ok\": true,\n  \"questions\": " : ",\n  \"ok\": false,\n  \"questions\": ");
    }

    void Question(const Zevrana::Types::Question& q) {
        Put(questions_++ == 0 ? "[\n    {\n      \"answers\": " : ",\n    {\n      \"answers\": ");
        if (!q.answers || q.answers->empty()) Put("[]");
        if (q.answers) {
            for (std::size_t k = 0; k < q.answers->size(); ++k) {
                const Zevrana::Types::Answer& a = (*q.answers)[k];
                Put(k == 0 ? "[\n        {\n          \"answer\": " : ",\n        {\n          \"answer\": ");
                Text(a.answer);
                Put(",\n          \"image\": ");
                Picture(a.image);
                Put(a.isCorrect ? ",\n          \"isCorrect\": true\n        }" : ",\n          \"isCorrect\": false\n        }");
            }
            if (!q.answers->empty()) Put("\n      ]");
        }
        Put(",\n      \"bonus\": ");
        Number(q.bonus);
        Put(",\n      \"followup\": ");
        Text(q.followup);
        Put(",\n      \"image\": ");
        Picture(q.image);
        Put(",\n      \"question\": ");
        Text(q.question);
        Put(",\n      \"time\": ");
        Number(q.time);
        Put("\n    }");
    }

    void End() {
        Put(questions_ == 0 ? "[]\n}\n" : "\n  ]\n}\n");
        Flush();
    }

private:
    void Put(std::string_view s) {
        buffer_.append(s);
        if (buffer_.size() >= (1 << 16)) Flush();
    }
    void Flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }
    // A JSON string. ASCII, as banks mostly are, is escaped here as nlohmann escapes it; a
    // text with any other byte goes through nlohmann, which checks its UTF-8.
    void Text(std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        const std::size_t start = buffer_.size();
        buffer_ += '"';
        std::size_t plain = 0;  // the first byte not yet written
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto ch = static_cast<unsigned char>(s[i]);
            if (ch >= 0x80) {
                buffer_.resize(start);
                Put(Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace));
                return;
            }
            if (ch >= 0x20 && ch != '"' && ch != '\\') continue;
            buffer_.append(s.substr(plain, i - plain));
            plain = i + 1;
            buffer_ += '\\';
            switch (ch) {
                case '"':
                case '\\':
                    buffer_ += static_cast<char>(ch);
                    break;
                case '\b':
                    buffer_ += 'b';
                    break;
                case '\t':
                    buffer_ += 't';
                    break;
                case '\n':
                    buffer_ += 'n';
                    break;
                case '\f':
                    buffer_ += 'f';
                    break;
                case '\r':
                    buffer_ += 'r';
                    break;
                default:
                    buffer_ += "u00";
                    buffer_ += kHex[ch >> 4];
                    buffer_ += kHex[ch & 0xF];
            }
        }
        buffer_.append(s.substr(plain));
        Put("\"");
    }
    // A bonus or a time: a whole number, which nlohmann prints as a double with ".0".
    void Number(float v) {
        const double d = v;
        if (std::floor(d) != d || std::fabs(d) >= 1e15 || (d == 0 && std::signbit(d))) {
            Put(Json(d).dump());
            return;
        }
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(d)).ptr;
        Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        Put(".0");
    }
    void Picture(const core::PictureRef& p) {
        if (!p) {
            Put("null");
            return;
        }
        const std::string_view prefix = "Images/";
        std::string_view key = p.key;
        Text(key.substr(0, prefix.size()) == prefix ? key.substr(prefix.size()) : key);
    }

    std::ostream& out_;
    std::string buffer_;
    bool started_ = false;
    std::size_t questions_ = 0;
};

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Command c;
    std::string error;
    if (!Parse(args, c, error)) {
        err << "bijak-bank: " << error << "\n" << kUsage;
        return 2;
    }
    std::string text;
    if (c.verb == "import") {
        // Files from other programs: a size cap first, so that none is read whole past it.
        bool tooLarge = false;
        if (!ReadInput(c.file, text, error, core::limits::kMaxImportBytes, &tooLarge)) {
            if (!tooLarge) {
                err << "bijak-bank: " << error << "\n";
                return 2;
            }
            err << "bijak-bank: " << c.file << ": larger than the " << (core::limits::kMaxImportBytes >> 20)
                << " MiB an imported file may be; nothing was written\n";
            return 1;
        }
        return RunImport(c.import, std::move(text), out, err);
    }
    if (!ReadInput(c.file, text, error)) {
        err << "bijak-bank: " << error << "\n";
        return 2;
    }
    if (c.verb == "write") return Write(c, std::move(text), out, err);
    core::Resources pictures;
    IndexPictures(c, pictures);
    core::Log log;
    const Zevrana::BankReadOptions options{!c.category, c.answerObjects, &pictures};
    if (c.verb == "validate") {
        Zevrana::BankReadResult r = Zevrana::VisitQuestionBank(text, options, log);
        for (const auto& line : log.Lines()) out << core::LogLevelName(line.level) << ": " << line.text << "\n";
        // The game shows no picture for these; a designer wants to know.
        for (const auto& missing : r.missingPictures) out << "warning: " << missing << ": no such picture\n";
        if (r.Ok()) {
            out << "ok: " << r.records << " questions\n";
        } else {
            out << "error: " << r.error << "\n";
        }
        return r.Ok() ? 0 : 1;
    }
    // The bank is checked before its first question is printed: what the check said comes first.
    DumpWriter dump(out);
    Zevrana::BankReadResult r = Zevrana::VisitQuestionBank(text, options, log, [&](const Zevrana::Types::Question& q) {
        if (!dump.Started()) dump.Head(log, "");
        dump.Question(q);
    });
    if (!dump.Started()) dump.Head(log, r.error);
    dump.End();
    return r.Ok() ? 0 : 1;
}

}  // namespace bank
