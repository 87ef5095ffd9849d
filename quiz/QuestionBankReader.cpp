// Reading the XML question format.
#include "quiz/QuestionBankReader.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <pugixml.hpp>

#include "core/Limits.hpp"

namespace Zevrana {

namespace {

class ReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The references in texts are replaced by AppendText, which can tell a "&#0;" apart. A text
// that starts an element is kept in the element instead of a node of its own: a bank is
// mostly elements holding one text each, and this leaves a third of the nodes unmade.
constexpr unsigned kParseFlags = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_comments |
                                 pugi::parse_pi | pugi::parse_embed_pcdata;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Signed 32-bit decimal: optional white space, an optional sign, digits, optional white space.
bool ParseWhole(std::string_view text, float& out) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) return false;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return false;
    out = static_cast<float>(value);
    return true;
}

// "true" or "false" in any case, with white space around it.
bool ParseBoolean(std::string_view text, bool& out) {
    std::string_view s = Trim(text);
    auto is = [&](std::string_view word) {
        return std::equal(s.begin(), s.end(), word.begin(), word.end(), [](char c, char w) {
            return std::tolower(static_cast<unsigned char>(c)) == w;
        });
    };
    if (is("true")) {
        out = true;
        return true;
    }
    if (is("false")) {
        out = false;
        return true;
    }
    return false;
}

std::string Quote(std::string_view s) { return "\"" + MessageText(s) + "\""; }

// Where a text of a record is read from: one of its elements, or an answer and the part of
// it. Put into words only when a message needs it.
struct Place {
    std::string_view element;    // the record's element, when no answer
    std::size_t answer = 0;      // counted from 1
    const char* part = nullptr;  // of the answer: "correctness", "picture"

    std::string Name() const {
        if (answer == 0) return Quote(element);
        std::string name = "answer " + std::to_string(answer);
        if (part) name += std::string(": ") + part;
        return name;
    }
};

// Calls visit(node, depth) for every node below root in document order, root's children at
// depth 1, and goes into a node's children only when visit returns true. It climbs back by
// the parent links, so however deep a document nests, the walk takes no stack.
template <class Visit>
void Walk(const pugi::xml_node& root, Visit&& visit) {
    std::size_t depth = 1;
    pugi::xml_node n = root.first_child();
    while (n) {
        if (visit(n, depth) && n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        while (!n.next_sibling()) {
            n = n.parent();
            --depth;
            if (n == root) return;
        }
        n = n.next_sibling();
    }
}

bool IsXmlCharacter(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}


// The reference at the start of `rest` (which starts with "&") appended to out as its
// character; returns the bytes it took. Anything that is no reference is an "&" as written.
std::size_t AppendReference(std::string& out, std::string_view rest, const Place& where) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'}};
    for (const auto& [name, ch] : kNamed) {
        if (rest.substr(0, name.size()) == name) {
            out += ch;
            return name.size();
        }
    }
    bool hex = rest.substr(0, 3) == "&#x";
    std::size_t k = rest.substr(0, 2) == "&#" ? (hex ? 3 : 2) : rest.size();
    std::size_t first = k;
    std::uint32_t code = 0;  // held at 0x110000 once past the last character
    for (; k < rest.size(); ++k) {
        char c = rest[k];
        int digit = c >= '0' && c <= '9'          ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (digit < 0) break;
        code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit), 0x110000);
    }
    if (k == first || k >= rest.size() || rest[k] != ';') {
        out += '&';  // not a reference: the text as written
        return 1;
    }
    if (!IsXmlCharacter(code)) {
        throw ReadFailure(where.Name() + " holds " + Quote(rest.substr(0, k + 1)) +
                          ", a character XML does not allow in a text");
    }
    AppendUtf8(out, code);
    return k + 1;
}

// Text as the parser left it, appended to out with its references replaced by their
// characters as the parser would replace them: the five named ones, "&#" decimal ";" and
// "&#x" hexadecimal ";"; anything else that starts with "&" stays as written. The parser is
// not left to do it because it writes "&#0;" as a NUL that ends the text there, so a question
// would lose the rest of its text without a word; here a reference to a character XML does
// not allow fails the read, naming what holds it. The runs between references are copied whole.
void AppendText(std::string& out, std::string_view raw, const Place& where) {
    while (!raw.empty()) {
        const void* amp = std::memchr(raw.data(), '&', raw.size());
        std::size_t run = amp ? static_cast<std::size_t>(static_cast<const char*>(amp) - raw.data()) : raw.size();
        out.append(raw.data(), run);
        raw.remove_prefix(run);
        if (!raw.empty()) raw.remove_prefix(AppendReference(out, raw, where));
    }
}

constexpr std::uint32_t kNoCharacter = 0xFFFFFFFF;

// The first character of `text` that XML does not allow (see CharacterXmlForbids), or
// kNoCharacter. Eight bytes at a time while they are all printable ASCII, as most of a bank is.
std::uint32_t FirstForbidden(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    auto at = [&](std::size_t i) { return i < n ? p[i] : 0u; };
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL, kSpace = 0x6060606060606060ULL;
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            // No byte from 0x80 up, and none under 0x20: with the top bits clear, adding 0x60
            // to a byte carries into its top bit exactly when the byte is 0x20 or more.
            if ((w & kHigh) == 0 && ((w + kSpace) & kHigh) == kHigh) {
                i += 8;
                continue;
            }
        }
        unsigned byte = p[i];
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return byte;
        // Three-byte forms of the surrogates (ED A0..BF xx) and of U+FFFE, U+FFFF (EF BF BE/BF).
        if (byte == 0xED && at(i + 1) >= 0xA0 && at(i + 1) <= 0xBF && (at(i + 2) & 0xC0) == 0x80) {
            return 0xD000 | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
        }
        if (byte == 0xEF && at(i + 1) == 0xBF && (at(i + 2) == 0xBE || at(i + 2) == 0xBF)) {
            return 0xFFC0 | (at(i + 2) & 0x3F);
        }
        ++i;
    }
    return kNoCharacter;
}

std::string CharacterName(std::uint32_t c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) digits += kHex[(c >> shift) & 0xF];
    return "U+" + digits;
}

// A text the read uses is checked after its references: the characters XML does not allow,
// which a child could not be shown, fail the read as a document that is not XML would.
void Check(std::string_view text, const Place& where) {
    std::uint32_t bad = FirstForbidden(text);
    if (bad != kNoCharacter) {
        throw ReadFailure(where.Name() + " holds " + CharacterName(bad) + ", a character XML does not allow in a text");
    }
}

void ReadAttribute(const pugi::xml_attribute& a, const Place& where, std::string& out) {
    out.clear();
    AppendText(out, a.value(), where);
    Check(out, where);
}

// All the text inside an element, nested elements included, into out. An element's first
// text is its value (see kParseFlags), the rest are nodes among its children.
void ReadInnerText(const pugi::xml_node& node, const Place& where, std::string& out) {
    out.clear();
    AppendText(out, node.value(), where);
    if (node.first_child()) {
        Walk(node, [&](const pugi::xml_node& n, std::size_t) {
            switch (n.type()) {
                case pugi::node_element:
                    AppendText(out, n.value(), where);
                    return true;
                case pugi::node_pcdata:
                    AppendText(out, n.value(), where);
                    return false;
                case pugi::node_cdata:
                    out += n.value();
                    return false;
                default:
                    return false;
            }
        });
    }
    Check(out, where);
}

// The key of the packaged picture `name` into key, or an empty key (see PackagedPicture).
void FindPicture(const core::Resources* pictures, std::string_view name, std::string& key) {
    key.clear();
    if (!pictures || name.empty() || name == "." || name == "..") return;
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return;
    key.append("Images/").append(name);
    if (!pictures->Has(core::AssetKind::Picture, key)) key.clear();
}

// One read of a parsed bank, record by record. What it holds between records is only kept
// to be used again: a read allocates nothing for a record like the one before it.
class Reader {
public:
    Reader(const BankReadOptions& options, core::Log& log, BankReadResult& result)
        : options_(options), log_(log), result_(result) {}

    // Reads record r into q, which may hold an earlier record: every field is written again,
    // and the answers' array is used again when no one else holds it.
    void Record(const pugi::xml_node& record, std::size_t r, Types::Question& q) {
        q.question.clear();
        q.image.key.clear();
        q.followup.clear();
        q.bonus = q.time = 0.0f;
        bool sawAnswers = false;
        for (pugi::xml_node child = record.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = child.name();
            const Place where{name};
            if (name == "Question") {
                ReadInnerText(child, where, text_);  // kept aside: a failure names the question read before
                q.question.assign(text_);
            } else if (name == "Followup") {
                if (options_.controllerReader) ReadInnerText(child, where, q.followup);
            } else if (name == "Image") {
                ReadInnerText(child, where, text_);
                Picture(text_, q.image.key);
                NoteMissing(r, text_, q.image);
            } else if (name == "Video") {
                ReadInnerText(child, where, text_);
                if (!text_.empty()) log_.Warning(VideoWarning(q.question));
            } else if (name == "Bonus" || name == "Time") {
                ReadInnerText(child, where, text_);
                float& target = name == "Bonus" ? q.bonus : q.time;
                if (!ParseWhole(text_, target)) {
                    throw ReadFailure(Quote(name) + " is not a whole number: " + Quote(text_));
                }
            } else if (name == "Answers") {
                sawAnswers = true;
                ReadAnswers(child, r, q);
            }
        }
        // The question cycle cannot show a question without answers: refuse it here, where
        // the author can be told which record it is.
        if (!sawAnswers) throw ReadFailure("has no \"Answers\"");
    }

    // After the last record of a read that succeeded.
    void Finish() {
        if (options_.controllerReader && largestSlot_ >= 1) log_.Warning(AnswerCountWarning(largestSlot_));
    }

private:
    // FindPicture, with what the packaged pictures said of each name kept for the rest of the
    // read: a bank names the same few pictures again and again.
    void Picture(const std::string& name, std::string& key) {
        auto known = pictures_.find(name);
        if (known == pictures_.end()) {
            FindPicture(options_.pictures, name, key);
            pictures_.emplace(name, key);
            return;
        }
        key.assign(known->second);
    }

    void ReadAnswers(const pugi::xml_node& node, std::size_t r, Types::Question& q) {
        // What the parser keeps takes a slot: elements, comments, text that is not only white
        // space (that never reaches here), instructions. Text before the first of them is the
        // value of "Answers" itself, and takes the first slot.
        slots_.clear();
        if (*node.value()) slots_.push_back(pugi::xml_node());
        for (pugi::xml_node a = node.first_child(); a; a = a.next_sibling()) {
            if (a.type() == pugi::node_element || a.type() == pugi::node_comment || a.type() == pugi::node_pcdata ||
                a.type() == pugi::node_cdata || a.type() == pugi::node_pi) {
                slots_.push_back(a);
            }
        }
        if (!q.answers || q.answers.use_count() != 1) q.answers = std::make_shared<std::vector<Types::Answer>>();
        std::vector<Types::Answer>& answers = *q.answers;
        answers.resize(slots_.size());
        for (std::size_t k = 0; k < slots_.size(); ++k) {
            Types::Answer& answer = answers[k];
            answer.answer.clear();
            answer.image.key.clear();
            answer.isCorrect = false;
            const pugi::xml_node& a = slots_[k];
            if (a.type() != pugi::node_element || std::strcmp(a.name(), "Answer") != 0) continue;
            const Place where{{}, k + 1};
            ReadInnerText(a, where, answer.answer);
            pugi::xml_attribute first = a.first_attribute();
            if (!first) throw ReadFailure(where.Name() + " has no correctness attribute");
            ReadAttribute(first, {{}, k + 1, "correctness"}, text_);
            if (!ParseBoolean(text_, answer.isCorrect)) {
                throw ReadFailure(where.Name() + ": correctness " + Quote(text_) + " is not true or false");
            }
            if (options_.controllerReader) {
                pugi::xml_attribute second = first.next_attribute();
                if (!second) throw ReadFailure(where.Name() + " has no second attribute with its picture name");
                ReadAttribute(second, {{}, k + 1, "picture"}, text_);
                Picture(text_, answer.image.key);
                NoteMissing(r, text_, answer.image);
                int slot = static_cast<int>(k);
                if (slot > largestSlot_ && slot >= options_.answerObjects) largestSlot_ = slot;
            }
        }
    }

    void NoteMissing(std::size_t record, std::string_view name, const core::PictureRef& found) {
        if (!name.empty() && !found) {
            result_.missingPictures.push_back("record " + std::to_string(record + 1) + ": " + Quote(name));
        }
    }

    const BankReadOptions& options_;
    core::Log& log_;
    BankReadResult& result_;
    std::string text_;  // the text in hand: a number, a correctness, a picture name
    std::vector<pugi::xml_node> slots_;
    std::unordered_map<std::string, std::string> pictures_;  // picture name: its key, empty when none
    int largestSlot_ = 0;
};

// The parsed bank's records in document order, or false with the error in result: a document
// that is not XML, or elements nested deeper than a bank may. No bank nests like that, and a
// walk or a caller that recursed would not survive it.
// Whether pugixml reads `xml` as UTF-8. It tells by the first four bytes and, after "<?xm",
// by the declaration up to its first "?" after them: only those bytes are handed to it to find
// out. False too when the declaration has no such "?", and pugixml would look through it all.
bool ReadsAsUtf8(std::string_view xml) {
    if (xml.size() < 4) return true;
    std::size_t told = 4;
    if (xml.substr(0, 4) == "<?xm") {
        std::size_t mark = xml.find('?', 6);
        if (mark == std::string_view::npos) return false;
        told = mark + 1;
    }
    pugi::xml_document probe;
    return probe.load_buffer(xml.data(), told, kParseFlags).encoding == pugi::encoding_utf8;
}

// Parses `xml` where it lies when that reads as a copy would. pugixml reads a copy of UTF-8
// text as the text and a NUL it adds, and checks the last byte of a buffer it reads in place
// apart: with the NUL added here, the two read alike, every error message included. Text in
// another encoding is converted, from a copy.
pugi::xml_parse_result LoadInPlace(pugi::xml_document& doc, std::string& xml) {
    if (!ReadsAsUtf8(xml)) return doc.load_buffer(xml.data(), xml.size(), kParseFlags);
    xml.push_back('\0');
    return doc.load_buffer_inplace(xml.data(), xml.size(), kParseFlags, pugi::encoding_utf8);
}

// Reads every record: into(r) gives the question record r is read into, done(question) is
// called when it is read. False, with the error in result naming the record, when one fails.
// Finds every record, at any depth, and reads each as the walk reaches it, while its nodes are
// still in the cache: into(r) gives the question record r is read into, done(question) is called
// when it is read; `records` (if given) gets every record found. It says what a read of all the
// records after a walk that found them would say: a bank nested past the limit fails with its
// deepest nesting and nothing else (no record's warning, no missing picture), a failing record
// names itself, and every record is counted, the failing one and those after it included.
template <class Into, class Done>
bool ReadBank(const pugi::xml_parse_result& parsed, const pugi::xml_document& doc, const BankReadOptions& options,
              core::Log& log, BankReadResult& result, std::vector<pugi::xml_node>* records, Into into, Done done) {
    if (!parsed) {
        result.error = std::string("not well-formed XML: ") + parsed.description() + " at character " +
                       std::to_string(parsed.offset);
        return false;
    }
    core::Log said;  // the records' warnings, for the log once the whole bank has been walked
    Reader reader(options, said, result);
    std::size_t deepest = 0, found = 0;
    std::string failure;
    Walk(doc, [&](const pugi::xml_node& n, std::size_t depth) {
        if (n.type() != pugi::node_element) return false;
        deepest = std::max(deepest, depth);
        if (std::strcmp(n.name(), "record") != 0) return true;
        if (records) records->push_back(n);
        const std::size_t r = found++;
        if (!failure.empty() || deepest > core::limits::kMaxNesting) return true;
        Types::Question& q = into(r);
        try {
            reader.Record(n, r, q);
            done(q);
        } catch (const ReadFailure& e) {
            failure = "record " + std::to_string(r + 1) + (q.question.empty() ? "" : " (" + Quote(q.question) + ")") +
                      ": " + e.what();
        }
        return true;
    });
    if (deepest > core::limits::kMaxNesting) {
        result.error = "elements nested " + std::to_string(deepest) + " deep in the bank, deeper than the " +
                       std::to_string(core::limits::kMaxNesting) + " a bank may nest";
        result.missingPictures.clear();
        return false;
    }
    result.records = static_cast<int>(found);
    if (failure.empty()) reader.Finish();
    for (const core::LogLine& line : said.Lines()) log.Write(line.level, line.text);
    result.error = failure;
    return failure.empty();
}

}  // namespace

void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

BankReadResult ReadQuestionBank(std::string_view xml, const BankReadOptions& options, core::Log& log) {
    BankReadResult result;
    pugi::xml_document doc;
    auto bank = std::make_shared<std::vector<std::shared_ptr<Types::Question>>>();
    auto into = [&](std::size_t) -> Types::Question& { return *bank->emplace_back(std::make_shared<Types::Question>()); };
    if (ReadBank(doc.load_buffer(xml.data(), xml.size(), kParseFlags), doc, options, log, result, nullptr, into,
                 [](const Types::Question&) {})) {
        result.questions = std::move(bank);
    }
    return result;
}

BankReadResult VisitQuestionBank(std::string& xml, const BankReadOptions& options, core::Log& log,
                                 const QuestionVisitor& visit) {
    BankReadResult result;
    pugi::xml_document doc;
    std::vector<pugi::xml_node> records;
    Types::Question question;
    auto into = [&](std::size_t) -> Types::Question& { return question; };
    const pugi::xml_parse_result parsed = LoadInPlace(doc, xml);
    if (!ReadBank(parsed, doc, options, log, result, visit ? &records : nullptr, into, [](const Types::Question&) {}) ||
        !visit) {
        return result;
    }
    // The whole bank reads: read it again, handing on each question. What this read would
    // say was said by the first.
    core::Log again;
    BankReadResult seen;
    Reader reader(options, again, seen);
    try {
        for (std::size_t r = 0; r < records.size(); ++r) {
            reader.Record(records[r], r, question);
            visit(question);
        }
    } catch (const ReadFailure&) {
        // Not reached: the same records read the same way the first time.
    }
    return result;
}

std::string AnswerCountWarning(int largestSlot) {
    return "Some of the questions in the Xml file have more answers than the maximum number of Answer "
           "Objects you have in the game. Increase the number of Answer Objects to " +
           std::to_string(largestSlot + 1) +
           " to accomodate the extra answers. Read more about it in the documentation file.";
}

std::string VideoWarning(const std::string& questionSoFar) {
    return "You have imported a question that contains a video while using a mobile platform. Corvane does "
           "not support videos on mobile platforms. The question is '" +
           MessageText(questionSoFar) + "'";
}

std::string MessageText(std::string_view text) {
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        bool starts = (byte & 0xC0) != 0x80;  // a byte that begins a UTF-8 character
        if (starts && characters++ == core::limits::kMaxQuotedChars) {
            out += "...";
            break;
        }
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string CharacterXmlForbids(std::string_view text) {
    std::uint32_t bad = FirstForbidden(text);
    return bad == kNoCharacter ? std::string() : CharacterName(bad);
}

core::PictureRef PackagedPicture(const core::Resources* pictures, std::string_view name) {
    core::PictureRef found;
    FindPicture(pictures, name, found.key);
    return found;
}

}  // namespace Zevrana
