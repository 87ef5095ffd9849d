// Reading the XML question format.
#include "quiz/QuestionBankReader.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <pugixml.hpp>

#include "core/Limits.hpp"

namespace Zevrana {

namespace {

class ReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

bool ParseBoolean(std::string_view text, bool& out) {
    std::string lower(Trim(text));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") {
        out = true;
        return true;
    }
    if (lower == "false") {
        out = false;
        return true;
    }
    return false;
}

std::string Quote(std::string_view s) { return "\"" + MessageText(s) + "\""; }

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

// The references of XML text replaced by their characters, as the parser would replace them:
// the five named ones, "&#" decimal ";" and "&#x" hexadecimal ";"; anything else that starts
// with "&" stays as written. The parser is not left to do it because it writes "&#0;" as a NUL
// that ends the text there, so a question would lose the rest of its text without a word;
// here a reference to a character XML does not allow fails the read, naming what holds it.
std::string Unescape(std::string_view raw, const std::string& what) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        std::string_view rest = raw.substr(i);
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"&amp;", '&'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'}};
        bool named = false;
        for (const auto& [name, ch] : kNamed) {
            if (rest.substr(0, name.size()) == name) {
                out += ch;
                i += name.size() - 1;
                named = true;
                break;
            }
        }
        if (named) continue;
        bool hex = rest.substr(0, 3) == "&#x";
        std::size_t k = rest.substr(0, 2) == "&#" ? (hex ? 3 : 2) : rest.size();
        std::size_t first = k;
        std::uint32_t code = 0;  // held at 0x110000 once past the last character
        for (; k < rest.size(); ++k) {
            char c = rest[k];
            int digit = c >= '0' && c <= '9'                    ? c - '0'
                        : hex && c >= 'a' && c <= 'f'           ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F'           ? c - 'A' + 10
                                                                : -1;
            if (digit < 0) break;
            code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit), 0x110000);
        }
        if (k == first || k >= rest.size() || rest[k] != ';') {
            out += '&';  // not a reference: the text as written
            continue;
        }
        if (!IsXmlCharacter(code)) {
            throw ReadFailure(what + " holds " + Quote(rest.substr(0, k + 1)) +
                              ", a character XML does not allow in a text");
        }
        AppendUtf8(out, code);
        i += k;
    }
    return out;
}

// A text the read uses, unescaped and checked: the characters XML does not allow, which a
// child could not be shown, fail the read as a document that is not XML would.
std::string Checked(std::string text, const std::string& what) {
    std::string bad = CharacterXmlForbids(text);
    if (!bad.empty()) throw ReadFailure(what + " holds " + bad + ", a character XML does not allow in a text");
    return text;
}

std::string AttributeText(const pugi::xml_attribute& a, const std::string& what) {
    return Checked(Unescape(a.value(), what), what);
}

// All the text inside an element, nested elements included.
std::string InnerText(const pugi::xml_node& node, const std::string& what) {
    std::string text;
    Walk(node, [&](const pugi::xml_node& n, std::size_t) {
        if (n.type() == pugi::node_pcdata) {
            text += Unescape(n.value(), what);
        } else if (n.type() == pugi::node_cdata) {
            text += n.value();
        }
        return n.type() == pugi::node_element;
    });
    return Checked(std::move(text), what);
}

}  // namespace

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
    auto name = [](std::uint32_t c) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string digits;
        for (int shift = c > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) digits += kHex[(c >> shift) & 0xF];
        return "U+" + digits;
    };
    auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned byte = at(i);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return name(byte);
        // Three-byte forms of the surrogates (ED A0..BF xx) and of U+FFFE, U+FFFF (EF BF BE/BF).
        if (byte == 0xED && at(i + 1) >= 0xA0 && at(i + 1) <= 0xBF && (at(i + 2) & 0xC0) == 0x80) {
            return name(0xD000 | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F));
        }
        if (byte == 0xEF && at(i + 1) == 0xBF && (at(i + 2) == 0xBE || at(i + 2) == 0xBF)) {
            return name(0xFFC0 | (at(i + 2) & 0x3F));
        }
    }
    return {};
}

core::PictureRef PackagedPicture(const core::Resources* pictures, std::string_view name) {
    if (!pictures || name.empty() || name == "." || name == "..") return {};
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return {};
    std::string key = "Images/" + std::string(name);
    if (!pictures->Has(core::AssetKind::Picture, key)) return {};
    return {key};
}

namespace {

void NoteMissing(BankReadResult& result, std::size_t record, std::string_view name, const core::PictureRef& found) {
    if (!name.empty() && !found) {
        result.missingPictures.push_back("record " + std::to_string(record + 1) + ": " + Quote(name));
    }
}

// Every "record" element in document order, or the depth of elements, when they nest deeper
// than a bank may: no bank nests like that, and a walk or a caller that recursed would not
// survive it.
std::size_t FindRecords(const pugi::xml_document& doc, std::vector<pugi::xml_node>& records) {
    std::size_t deepest = 0;
    Walk(doc, [&](const pugi::xml_node& n, std::size_t depth) {
        if (n.type() != pugi::node_element) return false;
        deepest = std::max(deepest, depth);
        if (std::string_view(n.name()) == "record") records.push_back(n);
        return true;
    });
    return deepest;
}

}  // namespace

BankReadResult ReadQuestionBank(std::string_view xml, const BankReadOptions& options, core::Log& log) {
    BankReadResult result;
    pugi::xml_document doc;
    // The references in texts are replaced by Unescape, which can tell a "&#0;" apart.
    unsigned flags = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_comments | pugi::parse_pi;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), flags);
    if (!parsed) {
        result.error = std::string("not well-formed XML: ") + parsed.description() + " at character " +
                       std::to_string(parsed.offset);
        return result;
    }
    std::vector<pugi::xml_node> records;
    std::size_t depth = FindRecords(doc, records);
    if (depth > core::limits::kMaxNesting) {
        result.error = "elements nested " + std::to_string(depth) + " deep in the bank, deeper than the " +
                       std::to_string(core::limits::kMaxNesting) + " a bank may nest";
        return result;
    }
    result.records = static_cast<int>(records.size());
    auto bank = std::make_shared<std::vector<std::shared_ptr<Types::Question>>>();
    for (std::size_t i = 0; i < records.size(); ++i) bank->push_back(std::make_shared<Types::Question>());

    int largestSlot = 0;
    std::size_t r = 0;
    try {
        for (; r < records.size(); ++r) {
            Types::Question& q = *(*bank)[r];
            bool sawAnswers = false;
            for (pugi::xml_node child = records[r].first_child(); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element) continue;
                std::string_view name = child.name();
                const std::string what = Quote(name);
                if (name == "Question") {
                    q.question = InnerText(child, what);
                } else if (name == "Followup") {
                    if (options.controllerReader) q.followup = InnerText(child, what);
                } else if (name == "Image") {
                    std::string picture = InnerText(child, what);
                    q.image = PackagedPicture(options.pictures, picture);
                    NoteMissing(result, r, picture, q.image);
                } else if (name == "Video") {
                    if (!InnerText(child, what).empty()) log.Warning(VideoWarning(q.question));
                } else if (name == "Bonus" || name == "Time") {
                    std::string text = InnerText(child, what);
                    float& target = name == "Bonus" ? q.bonus : q.time;
                    if (!ParseWhole(text, target)) {
                        throw ReadFailure(Quote(name) + " is not a whole number: " + Quote(text));
                    }
                } else if (name == "Answers") {
                    sawAnswers = true;
                    auto answers = std::make_shared<std::vector<Types::Answer>>();
                    std::vector<pugi::xml_node> slots;
                    for (pugi::xml_node a = child.first_child(); a; a = a.next_sibling()) {
                        // What the parser keeps takes a slot: elements, comments, text that is
                        // not only white space (that never reaches here), instructions.
                        if (a.type() == pugi::node_element || a.type() == pugi::node_comment ||
                            a.type() == pugi::node_pcdata || a.type() == pugi::node_cdata ||
                            a.type() == pugi::node_pi) {
                            slots.push_back(a);
                        }
                    }
                    answers->resize(slots.size());
                    q.answers = answers;
                    for (std::size_t k = 0; k < slots.size(); ++k) {
                        const pugi::xml_node& a = slots[k];
                        if (a.type() != pugi::node_element || std::string_view(a.name()) != "Answer") continue;
                        Types::Answer& answer = (*answers)[k];
                        const std::string which = "answer " + std::to_string(k + 1);
                        answer.answer = InnerText(a, which);
                        pugi::xml_attribute first = a.first_attribute();
                        if (!first) throw ReadFailure(which + " has no correctness attribute");
                        std::string correct = AttributeText(first, which + ": correctness");
                        if (!ParseBoolean(correct, answer.isCorrect)) {
                            throw ReadFailure(which + ": correctness " + Quote(correct) + " is not true or false");
                        }
                        if (options.controllerReader) {
                            pugi::xml_attribute second = first.next_attribute();
                            if (!second) throw ReadFailure(which + " has no second attribute with its picture name");
                            std::string picture = AttributeText(second, which + ": picture");
                            answer.image = PackagedPicture(options.pictures, picture);
                            NoteMissing(result, r, picture, answer.image);
                            int slot = static_cast<int>(k);
                            if (slot > largestSlot && slot >= options.answerObjects) largestSlot = slot;
                        }
                    }
                }
            }
            // The question cycle cannot show a question without answers: refuse it here, where
            // the author can be told which record it is.
            if (!sawAnswers) throw ReadFailure("has no \"Answers\"");
        }
    } catch (const ReadFailure& e) {
        const std::string& text = (*bank)[r]->question;
        result.error = "record " + std::to_string(r + 1) + (text.empty() ? "" : " (" + Quote(text) + ")") + ": " +
                       e.what();
        return result;
    }
    if (options.controllerReader && largestSlot >= 1) log.Warning(AnswerCountWarning(largestSlot));
    result.questions = std::move(bank);
    return result;
}

}  // namespace Zevrana
