// GIFT: questions as plain text, one after another with blank lines between them, each with
// its answers in braces: "::title:: text {=right ~wrong}", "text {T}".
#include <charconv>
#include <cmath>

#include "core/Reflect.hpp"
#include "tools/bank/HtmlText.hpp"
#include "tools/bank/Import.hpp"

namespace bank {

namespace {

// Splits a GIFT text into questions and turns each into a Draft for the Importer, or into a skip
// with its reason. ReadGift gathers lines up to a blank one and hands them to ReadItem, which
// takes title, format, answers and feedback off one after another as views of the same text.
// Escapes stay in place while FindUnescaped looks for markers and are replaced only in texts ready
// to be kept, mostly through TextIn; replaced earlier, an escaped brace would count as a real one.
// What a bank cannot hold is noted in the draft's lost list.
constexpr std::string_view kGiftSpace = " \t\r\n\f\v";

// Returns a view into the caller's text, valid only as long as that is. Empty or blank input gives
// an empty view.
std::string_view TrimGift(std::string_view s) {
    const std::size_t first = s.find_first_not_of(kGiftSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kGiftSpace) - first + 1);
}

// Where `pattern` first stands in `s` from `from` on, outside the escapes "\x"; npos when nowhere.
std::size_t FindUnescaped(std::string_view s, std::string_view pattern, std::size_t from = 0) {
    // A backslash takes the next character with it: in a\{b{ the search for a brace skips index 2
    // and returns 4. The start must not lie between a backslash and its character, or an escaped
    // marker would count.
    for (std::size_t i = from; i < s.size(); ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s.compare(i, pattern.size(), pattern) == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// GIFT's escapes replaced: "\~ \= \# \{ \} \: \\" by the character, "\n" by a line break. A
// backslash before anything else is text.
std::string Unescaped(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays as text.
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char next = s[i + 1];
            // Each pair is consumed whole, so two backslashes followed by n give one backslash and
            // the letter n, not a line break.
            if (std::string_view("~=#{}:\\").find(next) != std::string_view::npos) {
                out += next;
                ++i;
                continue;
            }
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// A text of a question in its format: [html] read as HTML, any other as plain text whose line
// breaks are spaces.
std::string TextIn(std::string_view raw, const std::string& format, const std::string& what,
                   std::vector<std::string>& lost) {
    // Space is collapsed before the escapes are replaced; the other way round, a line break
    // written as \n would be collapsed into a space.
    if (format != "html") return Unescaped(CollapseSpace(raw));
    HtmlText html = TextOfHtml(Unescaped(raw));
    if (!html.lostTags.Empty()) lost.push_back("the formatting of " + what + ": " + html.lostTags.Joined());
    if (!html.unknownNames.Empty()) {
        lost.push_back("the characters " + html.unknownNames.Joined() + " in " + what +
                       ", kept as written: this tool does not know them");
    }
    for (const std::string& src : html.pictures) {
        lost.push_back("the picture " + core::QuoteText(src) + " in " + what + ": a GIFT file holds no pictures");
    }
    // The move is needed because a member of a local is otherwise copied on return.
    return std::move(html.text);
}

// True only when the whole text is one finite number: "50x" and "inf" both fail. The output may
// have been set even then, so callers go by the result.
bool ReadWeight(std::string_view text, double& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

// Takes the ASCII letters at the start, in lower case, so "TRUE#ok" gives "true". The result is as
// long as the letters it was read from, which ReadItem uses to step past them.
std::string LowerWord(std::string_view s) {
    std::string word;
    for (char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) break;
        word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return word;
}

// One question: its title, format, text and the answers in its braces.
void ReadItem(std::string_view item, std::size_t number, std::size_t line, Importer& into) {
    Draft d;
    d.label = "question " + std::to_string(number) + ", line " + std::to_string(line);
    std::string_view s = TrimGift(item);
    std::string title;
    if (s.substr(0, 2) == "::") {
        // Searching from 2 keeps the opening colons from closing the title. For "::T1:: text" this
        // finds 4, the title is the two characters from 2, and the rest starts at 6.
        const std::size_t end = FindUnescaped(s, "::", 2);
        if (end == std::string_view::npos) {
            into.Skip(d.label, Unescaped(CollapseSpace(s)), "its title, which starts with \"::\", is never closed");
            return;
        }
        title = Unescaped(CollapseSpace(s.substr(2, end - 2)));
        s = TrimGift(s.substr(end + 2));
    }
    std::string format;
    if (!s.empty() && s.front() == '[') {
        const std::size_t end = s.find(']');
        const std::string word = end == std::string_view::npos ? "" : LowerWord(s.substr(1, end - 1));
        // The word must fill the brackets: in "[html]" the bracket closes at 5 = 4 + 1, while
        // "[html5]" closes at 6 and stays part of the question's text, as does any unknown word.
        if (end != std::string_view::npos && end == word.size() + 1 &&
            (word == "html" || word == "moodle" || word == "plain" || word == "markdown")) {
            format = word;
            s = TrimGift(s.substr(end + 1));
        }
    }
    // What messages call it: its title, or its text as the bank would hold it.
    d.name = title;
    if (d.name.empty()) {
        const std::string_view text = s.substr(0, FindUnescaped(s, "{"));
        d.name = format == "html" ? TextOfHtml(Unescaped(text)).text : Unescaped(CollapseSpace(text));
    }
    const std::size_t open = FindUnescaped(s, "{");
    if (open == std::string_view::npos) {
        into.Skip(d.label, d.name, "a description, which asks nothing: it has no answers in { }");
        return;
    }
    // Takes the first unescaped closing brace, so braces nested in the answers show up as an
    // opening one inside the block and are refused below.
    const std::size_t close = FindUnescaped(s, "}", open + 1);
    if (close == std::string_view::npos) {
        into.Skip(d.label, d.name, "its answers, which start with \"{\", are never closed with \"}\"");
        return;
    }
    std::string_view block = s.substr(open + 1, close - open - 1);
    if (FindUnescaped(block, "{") != std::string_view::npos) {
        into.Skip(d.label, d.name, "a \"{\" inside its answers; write \\{ for a brace in a text");
        return;
    }
    const std::string_view after = TrimGift(s.substr(close + 1));
    if (FindUnescaped(after, "{") != std::string_view::npos) {
        into.Skip(d.label, d.name,
                  "more than one set of answers in { }, as an embedded-answers question has; a bank's question has one");
        return;
    }
    // Text after the answers makes a question with a blank to fill, where the answers stood.
    std::string question(TrimGift(s.substr(0, open)));
    if (!after.empty()) {
        // "Gajah {=besar ~kecil} sekali." becomes "Gajah _____ sekali."; punctuation right after
        // the braces follows the blank without a space.
        question += question.empty() ? "_____" : " _____";
        if (std::string_view(".,;:!?)").find(after.front()) == std::string_view::npos) question += ' ';
        question += after;
    }
    if (format == "markdown") d.lost.push_back("the Markdown formatting of its texts, kept as written");
    d.question = TextIn(question, format, "the question text", d.lost);

    // The general feedback, after "####", is the follow-up.
    const std::size_t general = FindUnescaped(block, "####");
    if (general != std::string_view::npos) {
        d.followup = TextIn(block.substr(general + 4), format, "the general feedback", d.lost);
        block = block.substr(0, general);
    }
    block = TrimGift(block);
    const char* kOnly = "; a bank holds multiple-choice and true-false questions";
    if (block.empty()) return into.Skip(d.label, d.name, std::string("an essay question") + kOnly);
    if (block.front() == '#') return into.Skip(d.label, d.name, std::string("a numerical question") + kOnly);
    const std::string word = LowerWord(block);
    const std::string_view rest = TrimGift(block.substr(word.size()));
    // The word must stand alone or be followed by feedback, so an answer block that merely starts
    // with t or f is not taken for true-false.
    if ((word == "t" || word == "true" || word == "f" || word == "false") && (rest.empty() || rest.front() == '#')) {
        const bool right = word.front() == 't';
        // Bare # separators with nothing behind them are no loss worth a message.
        if (rest.find_first_not_of("#" " \t\r\n") != std::string_view::npos) d.lost.push_back("the feedback of its answers");
        // Both answers are added in this order whichever is right: {F} gives Betul 0 and Salah
        // 100.
        d.answers.push_back({"Betul", right ? 100.0 : 0.0, right ? "100" : "0", {}, std::nullopt});
        d.answers.push_back({"Salah", right ? 0.0 : 100.0, right ? "0" : "100", {}, std::nullopt});
        return into.Add(std::move(d));
    }
    // Past this point the block starts with a marker, which the loop relies on when it reads
    // block[at].
    if (block.front() != '=' && block.front() != '~') {
        return into.Skip(d.label, d.name,
                         "its answers in { } start with neither \"=\" (a right one) nor \"~\" (a wrong one)");
    }
    bool anyWrong = false;
    // Each round runs from one marker to the next: "=empat ~%50%lima" splits at 0 and 7 into
    // "empat" and "%50%lima".
    for (std::size_t at = 0; at < block.size();) {
        std::size_t next = at + 1;
        for (; next < block.size(); ++next) {
            if (block[next] == '\\') {
                ++next;
            } else if (block[next] == '=' || block[next] == '~') {
                break;
            }
        }
        // A backslash as the last character carries next one past the end.
        next = std::min(next, block.size());
        const char marker = block[at];
        std::string_view body = TrimGift(block.substr(at + 1, next - at - 1));
        at = next;
        if (FindUnescaped(body, "->") != std::string_view::npos) {
            return into.Skip(d.label, d.name, std::string("a matching question") + kOnly);
        }
        DraftAnswer a;
        const std::string what = "answer " + std::to_string(d.answers.size() + 1);
        a.fraction = marker == '=' ? "100" : "0";
        // A weight between percent signs overrides the marker's own 100 or 0: "%50%lima" leaves
        // "50" and "lima". Without a second percent sign the first one is text.
        if (!body.empty() && body.front() == '%') {
            const std::size_t end = body.find('%', 1);
            if (end != std::string_view::npos) {
                const std::string_view weight = body.substr(1, end - 1);
                double percent = 0;
                if (ReadWeight(weight, percent)) {
                    a.fraction = std::string(weight);
                } else {
                    d.lost.push_back("the marks of " + what + ", " + core::QuoteText(weight) +
                                     ", which are no number; it is imported as a wrong answer");
                    a.fraction = "0";
                }
                body = TrimGift(body.substr(end + 1));
            }
        }
        // Reads back whichever text was settled on, so percent and fraction always agree.
        ReadWeight(a.fraction, a.percent);
        anyWrong = anyWrong || marker == '~';
        const std::size_t feedback = FindUnescaped(body, "#");
        if (feedback != std::string_view::npos) {
            a.feedback = TextIn(body.substr(feedback + 1), format, "its feedback", d.lost);
            body = TrimGift(body.substr(0, feedback));
        }
        a.text = TextIn(body, format, what, d.lost);
        d.answers.push_back(std::move(a));
    }
    // Known only after all answers are read: with no ~ among them, each is an accepted spelling
    // and there is nothing wrong to choose.
    if (!anyWrong) return into.Skip(d.label, d.name, std::string("a short-answer question") + kOnly);
    into.Add(std::move(d));
}

}  // namespace

void ReadGift(std::string_view text, Importer& into) {
    std::string item;
    std::size_t itemLine = 0, line = 0, number = 0;
    // The number rises only for items that hold text, so blank lines in a row do not count, while
    // questions that are skipped later do.
    auto flush = [&] {
        if (item.empty()) return;
        ReadItem(item, ++number, itemLine, into);
        item.clear();
    };
    // Running up to and including the end reads a last line without a line break; empty text gives
    // one blank line and no item.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(pos, end - pos);
        ++line;
        // CR LF counts as one line break, a lone CR or LF as one too, which keeps the line numbers
        // in messages right.
        pos = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        const std::string_view trimmed = TrimGift(raw);
        // Comes before the blank-line check, so a comment in the middle of a question does not end
        // it.
        if (trimmed.substr(0, 2) == "//") continue;  // a comment, wherever it stands
        if (trimmed.empty()) {
            flush();
            continue;
        }
        // Only between questions; inside one, such a line is part of the text.
        if (item.empty() && trimmed.substr(0, 10) == "$CATEGORY:") {
            into.Note("line " + std::to_string(line) + ": " + core::QuoteText(trimmed) +
                      " ignored: a bank has no categories");
            continue;
        }
        if (item.empty()) itemLine = line;
        item.append(raw);
        // Keeps the words of neighbouring lines apart and gives the item the same line ends
        // whatever the file uses.
        item += '\n';
    }
    // The last question need not be followed by a blank line.
    flush();
}

}  // namespace bank
