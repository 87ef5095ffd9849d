// Reading the XML question format.
#include "quiz/QuestionBankReader.hpp"

#include <charconv>
#include <stdexcept>
#include <cstdint>
#include <pugixml.hpp>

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

// All the text inside an element, nested elements included.
std::string InnerText(const pugi::xml_node& node) {
    std::string text;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            text += n.value();
        } else if (n.type() == pugi::node_element) {
            text += InnerText(n);
        }
    }
    return text;
}

void Records(const pugi::xml_node& node, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        if (std::string_view(n.name()) == "record") out.push_back(n);
        Records(n, out);
    }
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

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
           questionSoFar + "'";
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
        result.missingPictures.push_back("record " + std::to_string(record + 1) + ": \"" + std::string(name) + "\"");
    }
}
}  // namespace

BankReadResult ReadQuestionBank(std::string_view xml, const BankReadOptions& options, core::Log& log) {
    BankReadResult result;
    pugi::xml_document doc;
    unsigned flags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), flags);
    if (!parsed) {
        result.error = std::string("not well-formed XML: ") + parsed.description() + " at character " +
                       std::to_string(parsed.offset);
        return result;
    }
    std::vector<pugi::xml_node> records;
    Records(doc, records);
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
                if (name == "Question") {
                    q.question = InnerText(child);
                } else if (name == "Followup") {
                    if (options.controllerReader) q.followup = InnerText(child);
                } else if (name == "Image") {
                    q.image = PackagedPicture(options.pictures, InnerText(child));
                    NoteMissing(result, r, InnerText(child), q.image);
                } else if (name == "Video") {
                    if (!InnerText(child).empty()) log.Warning(VideoWarning(q.question));
                } else if (name == "Bonus" || name == "Time") {
                    std::string text = InnerText(child);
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
                        answer.answer = InnerText(a);
                        pugi::xml_attribute first = a.first_attribute();
                        if (!first) throw ReadFailure("answer " + std::to_string(k + 1) + " has no correctness attribute");
                        if (!ParseBoolean(first.value(), answer.isCorrect)) {
                            throw ReadFailure("answer " + std::to_string(k + 1) + ": correctness " +
                                              Quote(first.value()) + " is not true or false");
                        }
                        if (options.controllerReader) {
                            pugi::xml_attribute second = first.next_attribute();
                            if (!second) {
                                throw ReadFailure("answer " + std::to_string(k + 1) +
                                                  " has no second attribute with its picture name");
                            }
                            answer.image = PackagedPicture(options.pictures, second.value());
                            NoteMissing(result, r, second.value(), answer.image);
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
