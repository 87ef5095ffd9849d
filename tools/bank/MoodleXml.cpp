// Moodle XML: a <quiz> of <question type="..."> elements, their texts in HTML with the pictures
// they show inside them as base64 <file> elements.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <unordered_map>
#include <unordered_set>

#include "core/Limits.hpp"
#include "core/Reflect.hpp"
#include "quiz/QuestionBankReader.hpp"
#include "tools/bank/HtmlText.hpp"
#include "tools/bank/Import.hpp"

namespace bank {

namespace {

// References are replaced here, not by the parser, which would end a text at a "&#0;".
constexpr unsigned kMoodleParse = pugi::parse_default & ~pugi::parse_escapes;

// A missing attribute reads as an empty string, the same as one written empty, so callers test for
// empty. Attribute values have to be read through here, because the parser leaves their references
// as written.
std::string AttributeOf(const pugi::xml_node& node, const char* name) {
    std::string out;
    AppendXmlText(out, node.attribute(name).value());
    return out;
}

// The text right inside an element, its references replaced; `nested` says whether elements sat
// among it (HTML written as XML, which Moodle never writes: its text is not read).
std::string TextOf(const pugi::xml_node& node, bool* nested = nullptr) {
    // Pieces are joined in document order, since plain text and CDATA sections may alternate
    // inside one element. `nested` is only ever set to true, so the caller must start it as false.
    std::string out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata) {
            AppendXmlText(out, c.value());
        } else if (c.type() == pugi::node_cdata) {
            // CDATA is taken as it stands: an "&amp;" inside it is five literal characters to XML,
            // and replacing it here would change HTML that has yet to be read.
            out += c.value();
        } else if (c.type() == pugi::node_element && nested) {
            *nested = true;
        }
    }
    return out;
}

// Turns "%20" into the one byte 2 * 16 + 0 = 32, a space. A "%" without two hex digits after it,
// as in "100%" or "%zz", stays as written.
std::string PercentDecoded(std::string_view s) {
    auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            // With the loop's own step this passes all three characters, so a decoded "%" is not
            // decoded again: "%2541" gives "%41", not "A".
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A text of a question as Moodle keeps it: an element with a format, its <text> and the
// <file> elements of the pictures that the text shows.
struct Formatted {
    std::string text;
    std::optional<PictureFile> picture;  // the first PNG picture the text shows
    std::vector<std::string> more;       // the names of the other PNG pictures it shows
};

// Reads one text and adds to `lost` a line for what could not be carried over; `what` names the
// text in those lines. Question texts, answers and feedback all come through here, and callers
// that want no report pass a list they drop.
Formatted ReadFormatted(const pugi::xml_node& holder, const std::string& what, std::vector<std::string>& lost) {
    Formatted f;
    // Callers pass the result of child() unchecked. An element that is absent gives an empty text
    // with nothing lost.
    if (!holder) return f;
    bool nested = false;
    const std::string raw = TextOf(holder.child("text"), &nested);
    if (nested) lost.push_back("the parts of " + what + " written as XML elements inside its <text>");
    const std::string format = AttributeOf(holder, "format");
    // Only these two formats are kept as characters, and they return before pictures are looked
    // for. Any other format, a missing one included, is read as HTML.
    if (format == "plain_text" || format == "markdown") {
        f.text = CollapseSpace(raw);
        if (format == "markdown") lost.push_back("the Markdown formatting of " + what + ", kept as written");
        return f;
    }
    HtmlText html = TextOfHtml(raw);
    f.text = std::move(html.text);
    if (!html.lostTags.Empty()) lost.push_back("the formatting of " + what + ": " + html.lostTags.Joined());
    if (!html.unknownNames.Empty()) {
        lost.push_back("the characters " + html.unknownNames.Joined() + " in " + what +
                       ", kept as written: this tool does not know them");
    }
    if (html.pictures.empty()) return f;
    // The files by their path: a text may hold many and show one many times.
    std::unordered_map<std::string, pugi::xml_node> files;
    for (pugi::xml_node file : holder.children("file")) {
        // A key is always an absolute path: "img" as folder gives "img/", "/img/" stays, and none
        // at all gives "/", so "a.png" is filed as "/a.png". When two files share a path, emplace
        // keeps the first.
        std::string folder = AttributeOf(file, "path");
        if (folder.empty()) folder = "/";
        if (folder.back() != '/') folder += '/';
        files.emplace(folder + AttributeOf(file, "name"), file);
    }
    std::unordered_set<std::string> seen;  // the same file again is said once, kept once
    for (const std::string& src : html.pictures) {
        const std::string_view prefix = "@@PLUGINFILE@@/";
        if (src.compare(0, prefix.size(), prefix) != 0) {
            lost.push_back("the picture " + core::QuoteText(src) + " in " + what + ": it is not inside the file");
            continue;
        }
        // The view points into `src`, which outlives it. For "@@PLUGINFILE@@/my%20cat.png?time=1"
        // the steps leave "my%20cat.png", then "/my cat.png", the form of the keys in `files`. The
        // "?" is cut before decoding so that a "%3F" belonging to the name survives.
        std::string_view path = std::string_view(src).substr(prefix.size());
        path = path.substr(0, path.find('?'));  // what an address adds after the name
        const std::string wanted = "/" + PercentDecoded(path);
        // The path is marked as seen before the lookup, so a picture that is missing or refused is
        // also reported just once.
        if (!seen.insert(wanted).second) continue;
        const std::string quoted = core::QuoteText(wanted.substr(1));
        const auto found = files.find(wanted);
        if (found == files.end()) {
            lost.push_back("the picture " + quoted + " in " + what + ": the file holds no picture of that name");
            continue;
        }
        const std::string fileName = AttributeOf(found->second, "name");
        const std::string encoding = AttributeOf(found->second, "encoding");
        if (encoding != "base64") {
            lost.push_back("the picture " + quoted + " in " + what + ": it is kept as " +
                           (encoding.empty() ? std::string("no encoding named") : core::QuoteText(encoding)) +
                           ", not base64");
            continue;
        }
        std::string why;
        // A picture that is refused does not take the first place: the next one accepted becomes
        // f.picture, and only those after it go to f.more, by name alone.
        std::optional<PictureFile> picture = TakePicture(fileName, TextOf(found->second), why);
        if (!picture) {
            lost.push_back("the picture " + quoted + " in " + what + ": " + why);
        } else if (!f.picture) {
            f.picture = std::move(picture);
        } else {
            f.more.push_back(fileName);
        }
    }
    return f;
}

// The first picture for a text that shows one; the others said.
std::optional<PictureFile> OnePicture(Formatted& f, const std::string& what, std::vector<std::string>& lost) {
    for (const std::string& name : f.more) {
        lost.push_back("the picture " + core::QuoteText(name) + " in " + what + ": " + what + " shows one picture");
    }
    // This moves the picture out but leaves the optional set, so f.picture must not be read once
    // this has been called.
    return std::move(f.picture);
}

std::string KindOf(const std::string& type) {
    static const std::pair<std::string_view, std::string_view> kKinds[] = {
        {"essay", "an essay question"},
        {"matching", "a matching question"},
        {"randomsamatch", "a random short-answer matching question"},
        {"numerical", "a numerical question"},
        {"shortanswer", "a short-answer question"},
        {"multianswer", "an embedded-answers (cloze) question"},
        {"cloze", "an embedded-answers (cloze) question"},
        {"description", "a description, which asks nothing"},
        {"calculated", "a calculated question"},
        {"calculatedsimple", "a calculated question"},
        {"calculatedmulti", "a calculated question"},
        {"ddwtos", "a drag-and-drop into text question"},
        {"ddimageortext", "a drag-and-drop onto image question"},
        {"ddmarker", "a drag-and-drop markers question"},
        {"gapselect", "a select-missing-words question"},
        {"random", "a random question"},
    };
    // The match is exact, case included. A type that is not listed is quoted in the answer, so the
    // reason for a skip still names it.
    for (const auto& [name, words] : kKinds) {
        if (type == name) return std::string(words);
    }
    return type.empty() ? "a question with no type" : "a question of type " + core::QuoteText(type);
}

// Marks as Moodle writes them: a percentage, "100", "0", "33.33333", "-50".
bool ReadPercent(const std::string& text, double& out) {
    // The whole text must be one finite number. from_chars alone would accept the "50" of "50%"
    // and also "inf" and "nan"; the checks on `ptr` and isfinite turn those down. It takes no
    // leading space or "+", and fails on an empty text.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The elements of a question that hold settings of Moodle's own: a bank's question has none of
// them, and what they set (grades, shuffling, numbering) the quiz does its own way.
bool IsSetting(std::string_view name) {
    static constexpr std::string_view kSettings[] = {
        "defaultgrade", "penalty",         "hidden",       "idnumber",     "single",
        "shuffleanswers", "answernumbering", "showstandardinstruction", "shownumcorrect"};
    return std::find(std::begin(kSettings), std::end(kSettings), name) != std::end(kSettings);
}

// Walks the children once, in document order, which becomes the order of the answers. An element
// that no branch knows ends up in d.lost, so one that is read elsewhere has to be named in the
// test that skips it.
void ReadChoices(const pugi::xml_node& q, const std::string& type, Draft& d) {
    bool trueFalse = type == "truefalse";
    std::size_t hints = 0;
    Distinct tags;
    for (pugi::xml_node child = q.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view name = child.name();
        if (name == "name" || name == "questiontext" || name == "generalfeedback" || IsSetting(name)) continue;
        if (name == "answer") {
            DraftAnswer a;
            // Counted before the answer is pushed, so the first is "answer 1".
            const std::string what = "answer " + std::to_string(d.answers.size() + 1);
            a.fraction = CollapseSpace(AttributeOf(child, "fraction"));
            if (!ReadPercent(a.fraction, a.percent)) {
                d.lost.push_back("the marks of " + what + ", " + core::QuoteText(a.fraction) +
                                 ", which are no number; it is imported as a wrong answer");
                // The reset is needed because a failed read may already have written a value:
                // "50%" leaves 50 in a.percent.
                a.percent = 0;
            }
            Formatted text = ReadFormatted(child, what, d.lost);
            a.text = std::move(text.text);
            a.picture = OnePicture(text, what, d.lost);
            // Only the exact lower-case words of a true-false question are replaced, by their
            // Malay counterparts. Any other wording, and "true" as a choice in a multichoice
            // question, stays as it is.
            if (trueFalse && (a.text == "true" || a.text == "false")) a.text = a.text == "true" ? "Betul" : "Salah";
            std::vector<std::string> ignored;
            Formatted feedback = ReadFormatted(child.child("feedback"), "its feedback", ignored);
            a.feedback = feedback.text;
            // Feedback made of pictures alone has no text; the placeholder keeps it from looking
            // like no feedback.
            if (a.feedback.empty() && (feedback.picture || !feedback.more.empty())) a.feedback = "(a picture)";
            d.answers.push_back(std::move(a));
        } else if (name == "correctfeedback" || name == "partiallycorrectfeedback" || name == "incorrectfeedback") {
            std::vector<std::string> ignored;
            Formatted f = ReadFormatted(child, "", ignored);
            // Empty feedback elements are passed over, so that only feedback which says or shows
            // something is reported.
            if (!f.text.empty() || f.picture || !f.more.empty()) {
                d.lost.push_back(std::string("the feedback for ") +
                                 (name == "correctfeedback"            ? "a right answer"
                                  : name == "incorrectfeedback"        ? "a wrong answer"
                                                                       : "a partly right answer") +
                                 " (" + core::QuoteText(f.text) + ")");
            }
        } else if (name == "hint") {
            std::vector<std::string> ignored;
            Formatted f = ReadFormatted(child, "", ignored);
            if (!f.text.empty() || f.picture || !f.more.empty()) ++hints;
        } else if (name == "tags") {
            for (pugi::xml_node tag : child.children("tag")) tags.Add(CollapseSpace(TextOf(tag.child("text"))));
        } else {
            d.lost.push_back("its <" + Zevrana::MessageText(name) + ">, which a bank has no place for");
        }
    }
    // Hints and tags are gathered over the loop and reported here in one line each, however many
    // elements held them.
    if (hints) d.lost.push_back("the hints (" + std::to_string(hints) + ")");
    if (!tags.Empty()) d.lost.push_back("the tags " + tags.Joined());
}

// The deepest nesting of elements, found without recursion; it stops once past the limit.
std::size_t Deepest(const pugi::xml_document& doc) {
    // `depth` is the level of `n`, with the root at 1: a <name> in a <question> in a <quiz> gives
    // 3. Text nodes are visited too but do not count.
    std::size_t depth = 1, deepest = 0;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (n.type() == pugi::node_element) deepest = std::max(deepest, depth);
        // Levels are entered one at a time, so the value returned here is the limit plus one,
        // which is what the caller's comparison looks for.
        if (deepest > core::limits::kMaxNesting) return deepest;
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        // Climbs until a node has a next sibling. From the last node this goes through the
        // document itself to a null node, which ends the outer loop; `depth` is not read after
        // that.
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n) n = n.next_sibling();
    }
    return deepest;
}

}  // namespace

// The file is refused as a whole, by throwing, for bad XML, deep nesting or a wrong root, all
// before anything is handed to `into`. After that each question stands alone: it is added, skipped
// or noted, and the loop goes on.
void ReadMoodleXml(std::string_view xml, Importer& into) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), kMoodleParse);
    if (!parsed) {
        throw Refused(std::string("not well-formed XML: ") + parsed.description() + " at character " +
                      std::to_string(parsed.offset));
    }
    if (Deepest(doc) > core::limits::kMaxNesting) {
        throw Refused("elements nested more than " + std::to_string(core::limits::kMaxNesting) +
                      " deep; a question file nests a few");
    }
    const pugi::xml_node quiz = doc.document_element();
    if (std::string_view(quiz.name()) != "quiz") {
        const std::string_view root = quiz.name();
        throw Refused("expected Moodle XML, whose root is <quiz>; found <" + Zevrana::MessageText(root) + ">" +
                      (root == "bank" || root == "questions" ? ", which looks like a bank: validate and dump read those"
                                                             : ""));
    }
    std::size_t number = 0;
    for (pugi::xml_node q = quiz.first_child(); q; q = q.next_sibling()) {
        if (q.type() != pugi::node_element) continue;
        if (std::string_view(q.name()) != "question") {
            into.Note("<" + Zevrana::MessageText(q.name()) + "> ignored: it is no question");
            continue;
        }
        const std::string type = AttributeOf(q, "type");
        // Tested before the number is taken, so categories do not count. A category, an essay and
        // a multichoice give "question 1", skipped, and "question 2", added.
        if (type == "category") {
            into.Note("category " + core::QuoteText(CollapseSpace(TextOf(q.child("category").child("text")))) +
                      " ignored: a bank has no categories");
            continue;
        }
        Draft d;
        d.label = "question " + std::to_string(++number);
        d.name = CollapseSpace(TextOf(q.child("name").child("text")));
        // Skipped before its texts are read, so such a question reports only its kind and not a
        // list of lost parts.
        if (type != "multichoice" && type != "truefalse") {
            into.Skip(d.label, d.name, KindOf(type) + "; a bank holds multiple-choice and true-false questions");
            continue;
        }
        Formatted text = ReadFormatted(q.child("questiontext"), "the question text", d.lost);
        d.question = std::move(text.text);
        // Must follow the reading of the question text, which stands in for a missing name.
        if (d.name.empty()) d.name = d.question;
        d.picture = OnePicture(text, "the question text", d.lost);
        Formatted feedback = ReadFormatted(q.child("generalfeedback"), "the general feedback", d.lost);
        d.followup = std::move(feedback.text);
        // A follow-up has no place for even the first picture, so its name goes back in front of
        // the others. With a.png and b.png shown, both are reported, in that order.
        if (feedback.picture) feedback.more.insert(feedback.more.begin(), feedback.picture->fileName);
        for (const std::string& name : feedback.more) {
            d.lost.push_back("the picture " + core::QuoteText(name) + " in the general feedback: a follow-up shows none");
        }
        // Comes last so that d.lost runs from the question text through the general feedback to
        // the answers.
        ReadChoices(q, type, d);
        into.Add(std::move(d));
    }
}

}  // namespace bank
