// bijak-bank: validate and dump question banks, and write them from CSV or from dump's JSON.
#include "tools/bank/BankTool.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "core/Log.hpp"
#include "core/Reflect.hpp"
#include "core/Resources.hpp"
#include "quiz/QuestionBankReader.hpp"

namespace bank {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const char* kUsage =
    "usage: bijak-bank validate FILE [--answer-objects N] [--images DIR]\n"
    "       bijak-bank dump FILE [--answer-objects N] [--images DIR] [--category]\n"
    "       bijak-bank write IN.csv|IN.json OUT.xml\n";

struct Command {
    std::string verb;
    std::string file;
    int answerObjects = 4;
    std::string images;
    bool category = false;
};

bool Parse(const std::vector<std::string>& args, Command& c, std::string& error) {
    if (args.size() < 2) {
        error = "a command and a file are needed";
        return false;
    }
    c.verb = args[0];
    c.file = args[1];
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

// What write refuses: the message names the record and the field, and says what was expected.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A question as write takes it from a CSV line or from dump's JSON, checked, before any XML.
struct AnswerRecord {
    std::string answer;
    bool isCorrect = false;
    std::string picture;
};

struct QuestionRecord {
    std::string question;
    std::optional<std::string> picture;  // none: no Image element
    std::string followup;
    std::int32_t bonus = 0;
    std::int32_t time = 0;
    std::vector<AnswerRecord> answers;
};

// The whole numbers a bank's Bonus and Time may hold, as the reader reads them.
std::string WholeRange() {
    return "a whole number from " + std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
           std::to_string(std::numeric_limits<std::int32_t>::max());
}

bool ToWhole(double v, std::int32_t& out) {
    // NaN fails the first test, the infinities the second.
    if (std::floor(v) != v || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
}

// The reader refuses a bank holding a character that XML does not allow: write does not make one.
std::string Checked(std::string text, const std::string& where, const std::string& field) {
    std::string bad = Zevrana::CharacterXmlForbids(text);
    if (!bad.empty()) {
        throw Refused(where + ": " + field + " holds " + bad + ", a character XML does not allow in a text");
    }
    return text;
}

// "question 3 (\"Gajah besar.\")": a record by its number and, when it has one, its text cut short.
std::string RecordName(const std::string& number, const std::string* question) {
    return question && !question->empty() ? number + " (" + core::QuoteText(*question) + ")" : number;
}

// --- CSV --------------------------------------------------------------------------------------

struct CsvRecord {
    std::size_t line = 1;  // where the record starts
    std::vector<std::string> fields;
};

// RFC 4180 records: fields split by commas, a record per line (LF, CRLF or CR). A field that
// starts with a quote runs to its closing quote and may hold commas, line breaks and quotes,
// each written twice (""). A quote anywhere else, text after a closing quote and a quoted field
// never closed are refused naming the line, the column and the field. Empty lines are skipped.
std::vector<CsvRecord> ReadCsv(std::string_view text) {
    enum class State { FieldStart, Plain, Quoted, AfterQuote };
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    State state = State::FieldStart;
    bool blank = true;             // nothing on the record's line yet
    std::size_t line = 1, column = 0;  // of the character in hand, columns counted in characters
    std::size_t openLine = 0, openColumn = 0;  // of the quote that opened a quoted field
    auto where = [&](std::size_t l, std::size_t c) {
        return "line " + std::to_string(l) + ", column " + std::to_string(c) + " (field " +
               std::to_string(record.fields.size() + 1) + ")";
    };
    auto endRecord = [&] {
        if (!blank) {
            record.fields.push_back(std::move(field));
            records.push_back(std::move(record));
        }
        record = CsvRecord{};
        field.clear();
        blank = true;
        state = State::FieldStart;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\n' || ch == '\r') {
            const std::size_t length = ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            if (state == State::Quoted) {
                field.append(text.substr(i, length));
            } else {
                endRecord();
            }
            i += length - 1;
            ++line;
            column = 0;
            if (state == State::FieldStart && blank) record.line = line;
            continue;
        }
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++column;
        switch (state) {
            case State::Quoted:
                if (ch != '"') {
                    field += ch;
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                    ++column;
                } else {
                    state = State::AfterQuote;
                }
                break;
            case State::FieldStart:
            case State::Plain:
            case State::AfterQuote:
                if (ch == ',') {
                    record.fields.push_back(std::move(field));
                    field.clear();
                    state = State::FieldStart;
                } else if (state == State::AfterQuote) {
                    throw Refused(where(line, column) +
                                  ": text after the closing quote of a field; a quoted field ends at its "
                                  "closing quote, and a quote inside it is written twice (\"\")");
                } else if (ch == '"' && state == State::Plain) {
                    throw Refused(where(line, column) +
                                  ": a quote inside a field that does not start with one; put the whole field in "
                                  "quotes and write each quote inside it twice (\"\")");
                } else if (ch == '"') {
                    state = State::Quoted;
                    openLine = line;
                    openColumn = column;
                } else {
                    field += ch;
                    state = State::Plain;
                }
                blank = false;
                break;
        }
    }
    if (state == State::Quoted) {
        throw Refused(where(openLine, openColumn) + ": the quoted field that starts here is never closed");
    }
    endRecord();
    return records;
}

// The questions of a CSV file: question, picture, bonus, time, follow-up, then answer, correct,
// picture for each answer.
std::vector<QuestionRecord> QuestionsFromCsv(std::string_view text) {
    std::vector<QuestionRecord> questions;
    for (const CsvRecord& row : ReadCsv(text)) {
        const std::string line = "line " + std::to_string(row.line);
        const auto& f = row.fields;
        if (f.size() < 5 || (f.size() - 5) % 3 != 0) {
            throw Refused(line + ": expected question, picture, bonus, time, follow-up, then answer, correct, picture "
                                 "for each answer; found " +
                          std::to_string(f.size()) + (f.size() == 1 ? " field" : " fields"));
        }
        const std::string where = RecordName(line, &f[0]);
        auto whole = [&](const std::string& s, const char* what) {
            std::int32_t v = 0;
            try {
                std::size_t used = 0;
                double d = std::stod(s, &used);
                if (used == s.size() && ToWhole(d, v)) return v;
            } catch (const std::exception&) {  // not a number, or none a double holds
            }
            throw Refused(where + ": " + what + " must be " + WholeRange() + ", found " + core::QuoteText(s));
        };
        QuestionRecord q;
        q.question = Checked(f[0], where, "question");
        if (!f[1].empty()) q.picture = Checked(f[1], where, "picture");
        q.bonus = whole(f[2], "bonus");
        q.time = whole(f[3], "time");
        q.followup = Checked(f[4], where, "follow-up");
        for (std::size_t i = 5; i < f.size(); i += 3) {
            const std::string which = where + ": answer " + std::to_string((i - 5) / 3 + 1);
            std::string correct = f[i + 1];
            for (char& ch : correct) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (correct != "true" && correct != "false") {
                throw Refused(which + ": correct must be true or false, found " + core::QuoteText(f[i + 1]));
            }
            q.answers.push_back({Checked(f[i], which, "answer"), correct == "true", Checked(f[i + 2], which, "picture")});
        }
        questions.push_back(std::move(q));
    }
    return questions;
}

// --- JSON, as dump prints it ------------------------------------------------------------------

// The fields of one JSON object, each read as one type; a field left out takes its default.
class JsonFields {
public:
    JsonFields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {}

    std::string Text(const char* key) const {
        const Json* v = Find(key);
        if (!v) return {};
        if (!v->is_string()) Expected(key, "a text", *v);
        return Checked(v->get<std::string>(), where_, Quoted(key));
    }
    std::optional<std::string> Picture(const char* key) const {
        const Json* v = Find(key);
        if (!v || v->is_null()) return std::nullopt;
        if (!v->is_string()) Expected(key, "the name of a picture or null", *v);
        return Checked(v->get<std::string>(), where_, Quoted(key));
    }
    std::int32_t Whole(const char* key) const {
        const Json* v = Find(key);
        std::int32_t out = 0;
        if (v && !(v->is_number() && ToWhole(v->get<double>(), out))) Expected(key, WholeRange(), *v);
        return out;
    }
    bool Boolean(const char* key) const {
        const Json* v = Find(key);
        if (v && !v->is_boolean()) Expected(key, "true or false", *v);
        return v && v->get<bool>();
    }
    const Json* List(const char* key, const char* of) const {
        const Json* v = Find(key);
        if (v && !v->is_array()) Expected(key, of, *v);
        return v;
    }
    const std::string& Where() const { return where_; }

private:
    static std::string Quoted(const char* key) { return std::string("\"") + key + "\""; }
    const Json* Find(const char* key) const {
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    [[noreturn]] void Expected(const char* key, const std::string& what, const Json& found) const {
        throw Refused(where_ + ": " + Quoted(key) + " must be " + what + ", found " + core::DescribeJson(found));
    }
    const Json& object_;
    std::string where_;
};

std::vector<QuestionRecord> QuestionsFromJson(const Json& doc) {
    auto it = doc.is_object() ? doc.find("questions") : doc.end();
    if (!doc.is_object() || it == doc.end() || !it->is_array()) {
        throw Refused("expected an object whose \"questions\" is a list of questions, as dump prints it; found " +
                      (doc.is_object() && it != doc.end() ? "\"questions\": " + core::DescribeJson(*it)
                                                          : core::DescribeJson(doc)));
    }
    std::vector<QuestionRecord> questions;
    std::size_t n = 0;
    for (const Json& q : *it) {
        const std::string number = "question " + std::to_string(++n);
        if (!q.is_object()) {
            throw Refused(number + ": expected an object with \"question\", \"answers\" and the rest, found " +
                          core::DescribeJson(q));
        }
        auto text = q.find("question");
        const std::string* known = text != q.end() ? text->get_ptr<const std::string*>() : nullptr;
        JsonFields fields(q, RecordName(number, known));
        QuestionRecord record;
        record.question = fields.Text("question");
        record.picture = fields.Picture("image");
        record.followup = fields.Text("followup");
        record.bonus = fields.Whole("bonus");
        record.time = fields.Whole("time");
        if (const Json* answers = fields.List("answers", "a list of answers")) {
            std::size_t k = 0;
            for (const Json& a : *answers) {
                const std::string which = fields.Where() + ": answer " + std::to_string(++k);
                if (!a.is_object()) {
                    throw Refused(which + ": expected an object with \"answer\", \"isCorrect\" and \"image\", found " +
                                  core::DescribeJson(a));
                }
                JsonFields af(a, which);
                record.answers.push_back({af.Text("answer"), af.Boolean("isCorrect"), af.Picture("image").value_or("")});
            }
        }
        questions.push_back(std::move(record));
    }
    return questions;
}

// --- writing ----------------------------------------------------------------------------------

// Writes a bank in the XML format: correctness first and the picture second on every answer.
// Every question was checked before: a refused input leaves the output file as it was.
bool WriteBank(const std::vector<QuestionRecord>& questions, const std::string& file, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_node bankNode = doc.append_child("bank");
    for (const QuestionRecord& q : questions) {
        pugi::xml_node record = bankNode.append_child("record");
        record.append_child("Question").text() = q.question.c_str();
        if (q.picture) record.append_child("Image").text() = q.picture->c_str();
        if (!q.followup.empty()) record.append_child("Followup").text() = q.followup.c_str();
        record.append_child("Bonus").text() = std::to_string(q.bonus).c_str();
        record.append_child("Time").text() = std::to_string(q.time).c_str();
        pugi::xml_node answers = record.append_child("Answers");
        for (const AnswerRecord& a : q.answers) {
            pugi::xml_node answer = answers.append_child("Answer");
            answer.append_attribute("correct") = a.isCorrect ? "true" : "false";
            answer.append_attribute("picture") = a.picture.c_str();
            answer.text() = a.answer.c_str();
        }
    }
    errno = 0;
    if (!doc.save_file(file.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
        error = "cannot write \"" + file + "\"" + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

// The bytes of a file; a folder, or a file that cannot be read, is named in the error.
bool ReadInput(const std::string& file, std::string& text, std::string& error) {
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
        std::string bytes(ec ? 0 : static_cast<std::size_t>(size) + 1, '\0');
        std::size_t got = 0;
        for (;;) {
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
