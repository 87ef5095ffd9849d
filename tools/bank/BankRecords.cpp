// The questions bijak-bank writes: checked records from CSV and from dump's JSON, and the writer.
#include "tools/bank/BankRecords.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <pugixml.hpp>

#include "core/Reflect.hpp"
#include "quiz/QuestionBankReader.hpp"

namespace bank {

using Json = nlohmann::json;

namespace {

// The whole numbers a bank's Bonus and Time may hold, as the reader reads them.
std::string WholeRange() {
    // Built from the type's own limits, the same ones ToWhole tests against, so the message and
    // the test cannot drift apart: "from -2147483648 to 2147483647".
    return "a whole number from " + std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
           std::to_string(std::numeric_limits<std::int32_t>::max());
}

// Takes 3.0 as 3 and refuses 2.5. On false `out` keeps its old value. A double holds each 32-bit
// integer exactly, so both range tests are exact at the ends.
bool ToWhole(double v, std::int32_t& out) {
    // NaN fails the first test, the infinities the second.
    if (std::floor(v) != v || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    // The range test has to come first: converting a double outside the target type's range is
    // undefined behaviour.
    out = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace

// Takes the text by value and hands it back, so a caller can check and store in one expression
// without a second copy.
std::string Checked(std::string text, const std::string& where, const std::string& field) {
    std::string bad = Zevrana::CharacterXmlForbids(text);
    if (!bad.empty()) {
        throw Refused(where + ": " + field + " holds " + bad + ", a character XML does not allow in a text");
    }
    return text;
}

std::string RecordName(const std::string& number, const std::string* question) {
    return question && !question->empty() ? number + " (" + core::QuoteText(*question) + ")" : number;
}

namespace {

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
    // FieldStart: nothing of the field read yet. Plain: inside an unquoted field. Quoted: between
    // the quotes. AfterQuote: closing quote seen, so only a comma or the end of the record may
    // follow.
    enum class State { FieldStart, Plain, Quoted, AfterQuote };
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    State state = State::FieldStart;
    // Any character but a line break clears it, even a lone comma or quote. A line holding just
    // "," is therefore a record of two empty fields, not a skipped line.
    bool blank = true;             // nothing on the record's line yet
    std::size_t line = 1, column = 0;  // of the character in hand, columns counted in characters
    std::size_t openLine = 0, openColumn = 0;  // of the quote that opened a quoted field
    // Fields are stored only once finished, so the stored count plus one is the field being read
    // when this is called.
    auto where = [&](std::size_t l, std::size_t c) {
        return "line " + std::to_string(l) + ", column " + std::to_string(c) + " (field " +
               std::to_string(record.fields.size() + 1) + ")";
    };
    // Adds the last field even when it is empty, so "a," gives two fields. It ends the record for
    // a line break and for the end of the text alike.
    auto endRecord = [&] {
        if (!blank) {
            record.fields.push_back(std::move(field));
            records.push_back(std::move(record));
        }
        // Moved-from objects hold unspecified values, so both are reset here. This also puts the
        // record's line back to 1; the line break branch then sets the right one.
        record = CsvRecord{};
        field.clear();
        blank = true;
        state = State::FieldStart;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\n' || ch == '\r') {
            // CRLF counts as one break; taken as two, it would advance the line number twice.
            const std::size_t length = ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            if (state == State::Quoted) {
                // Inside quotes a break is data and is kept byte for byte, CRLF included.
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
        // UTF-8 continuation bytes have the form 10xxxxxx and add no column, so a two-byte letter
        // moves the column by one.
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++column;
        switch (state) {
            case State::Quoted:
                if (ch != '"') {
                    field += ch;
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    // The second quote of the pair is consumed here, so its column has to be
                    // counted here too. The field "a""b" in the file becomes a"b.
                    ++i;
                    ++column;
                } else {
                    state = State::AfterQuote;
                }
                break;
            case State::FieldStart:
            case State::Plain:
            case State::AfterQuote:
                // An unquoted comma ends the field whichever of the three states it is in; two in
                // a row leave an empty field between them.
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
                    // Kept because a missing closing quote is noticed only at the end of the text,
                    // when `line` and `column` have moved far past the place to mend.
                    openLine = line;
                    openColumn = column;
                } else {
                    // Spaces are kept as data. In `a, "b"` the space makes the second field Plain,
                    // so the quote after it is refused.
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
    // Stores a last line that has no line break after it. When the text ended with a break,
    // `blank` is true and nothing is added.
    endRecord();
    return records;
}

}  // namespace

// The questions of a CSV file: question, picture, bonus, time, follow-up, then answer, correct,
// picture for each answer.
std::vector<QuestionRecord> QuestionsFromCsv(std::string_view text) {
    std::vector<QuestionRecord> questions;
    // The whole text is split before the first row is examined, so a quoting error on a late line
    // is reported ahead of a bad value on an early one. No header row is expected: each record is
    // read as a question.
    for (const CsvRecord& row : ReadCsv(text)) {
        const std::string line = "line " + std::to_string(row.line);
        const auto& f = row.fields;
        // The test for fewer than 5 comes first because the unsigned subtraction would wrap. 5, 8
        // and 11 fields pass, for 0, 1 and 2 answers; 6 is refused.
        if (f.size() < 5 || (f.size() - 5) % 3 != 0) {
            throw Refused(line + ": expected question, picture, bonus, time, follow-up, then answer, correct, picture "
                                 "for each answer; found " +
                          std::to_string(f.size()) + (f.size() == 1 ? " field" : " fields"));
        }
        const std::string where = RecordName(line, &f[0]);
        // std::stod reads the longest number it finds at the start, so `used` must reach the end
        // of the cell: "10 s" is refused, while "2.0" gives 2 and "1e3" gives 1000. An empty cell
        // makes it throw, so bonus and time must be filled in.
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
        // An empty cell leaves the optional unset, which WriteBank turns into no Image element.
        if (!f[1].empty()) q.picture = Checked(f[1], where, "picture");
        q.bonus = whole(f[2], "bonus");
        q.time = whole(f[3], "time");
        q.followup = Checked(f[4], where, "follow-up");
        // The field count test above guarantees that f[i + 2] exists. At i = 8 the number is (8 -
        // 5) / 3 + 1, answer 2.
        for (std::size_t i = 5; i < f.size(); i += 3) {
            const std::string which = where + ": answer " + std::to_string((i - 5) / 3 + 1);
            std::string correct = f[i + 1];
            // Lowers a copy, so TRUE and True pass and a refusal still quotes the cell as it was
            // written. Spaces are not trimmed.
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

namespace {

// --- JSON, as dump prints it ------------------------------------------------------------------

// The fields of one JSON object, each read as one type; a field left out takes its default.
class JsonFields {
public:
    // Keeps a reference to the object, not a copy, so the parsed document must outlive this
    // reader.
    JsonFields(const Json& object, std::string where) : object_(object), where_(std::move(where)) {}

    std::string Text(const char* key) const {
        const Json* v = Find(key);
        if (!v) return {};
        if (!v->is_string()) Expected(key, "a text", *v);
        return Checked(v->get<std::string>(), where_, Quoted(key));
    }
    // A missing key and null both mean no picture. An empty string counts as given, unlike an
    // empty picture cell in CSV.
    std::optional<std::string> Picture(const char* key) const {
        const Json* v = Find(key);
        if (!v || v->is_null()) return std::nullopt;
        if (!v->is_string()) Expected(key, "the name of a picture or null", *v);
        return Checked(v->get<std::string>(), where_, Quoted(key));
    }
    std::int32_t Whole(const char* key) const {
        const Json* v = Find(key);
        std::int32_t out = 0;
        // Checks for a number first, since get<double>() on a string would throw the library's own
        // exception instead of Refused. Going through a double lets 10.0 pass, the way dump prints
        // bonus and time.
        if (v && !(v->is_number() && ToWhole(v->get<double>(), out))) Expected(key, WholeRange(), *v);
        return out;
    }
    bool Boolean(const char* key) const {
        const Json* v = Find(key);
        if (v && !v->is_boolean()) Expected(key, "true or false", *v);
        return v && v->get<bool>();
    }
    // Returns null for a missing key, which the caller takes as no answers; otherwise the pointer
    // leads into the document itself.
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
    // Never returns, which is why the readers above can go on to use the value right after their
    // type test.
    [[noreturn]] void Expected(const char* key, const std::string& what, const Json& found) const {
        throw Refused(where_ + ": " + Quoted(key) + " must be " + what + ", found " + core::DescribeJson(found));
    }
    const Json& object_;
    std::string where_;
};

}  // namespace

std::vector<QuestionRecord> QuestionsFromJson(const Json& doc) {
    // For anything but an object the iterator is just a placeholder, and the is_object() tests
    // below keep it from being dereferenced. Only "questions" is looked up; the "error", "log" and
    // "ok" beside it are ignored.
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
        // get_ptr gives null when the value is not a string, so such a question is named by its
        // number alone and Text then refuses it with the proper message.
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
                // Built on the question's own name, so a refusal inside an answer tells both, as
                // in "question 3 (...): answer 2".
                const std::string which = fields.Where() + ": answer " + std::to_string(++k);
                if (!a.is_object()) {
                    throw Refused(which + ": expected an object with \"answer\", \"isCorrect\" and \"image\", found " +
                                  core::DescribeJson(a));
                }
                JsonFields af(a, which);
                // An answer has no "none" for its picture: null, a missing key and "" all become
                // the empty text.
                record.answers.push_back({af.Text("answer"), af.Boolean("isCorrect"), af.Picture("image").value_or("")});
            }
        }
        questions.push_back(std::move(record));
    }
    return questions;
}

// --- writing ----------------------------------------------------------------------------------

// Every question was checked before: a refused input leaves the output file as it was.
bool WriteBank(const std::vector<QuestionRecord>& questions, const std::string& file, std::string& error) {
    // The whole tree is built in memory, and the output file is first touched by save_file at the
    // end.
    pugi::xml_document doc;
    pugi::xml_node bankNode = doc.append_child("bank");
    for (const QuestionRecord& q : questions) {
        pugi::xml_node record = bankNode.append_child("record");
        record.append_child("Question").text() = q.question.c_str();
        // Tests whether a picture is set, not whether its name is empty: a set but empty name
        // still gets an element.
        if (q.picture) record.append_child("Image").text() = q.picture->c_str();
        if (!q.followup.empty()) record.append_child("Followup").text() = q.followup.c_str();
        // pugixml copies the characters, so the temporary string may die at the end of the
        // statement.
        record.append_child("Bonus").text() = std::to_string(q.bonus).c_str();
        record.append_child("Time").text() = std::to_string(q.time).c_str();
        pugi::xml_node answers = record.append_child("Answers");
        for (const AnswerRecord& a : q.answers) {
            pugi::xml_node answer = answers.append_child("Answer");
            // Attributes are saved in the order they are appended, so swapping these two
            // statements would change the format.
            answer.append_attribute("correct") = a.isCorrect ? "true" : "false";
            answer.append_attribute("picture") = a.picture.c_str();
            answer.text() = a.answer.c_str();
        }
    }
    // save_file reports only true or false, so the reason is taken from errno. Without this reset
    // an earlier call's leftover could be printed as the cause; when it stays 0 the message gives
    // no reason.
    errno = 0;
    if (!doc.save_file(file.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
        error = "cannot write \"" + file + "\"" + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

}  // namespace bank
