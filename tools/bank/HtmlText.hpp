// The text of the HTML in which other quiz programs keep their question texts, as a bank holds
// text: tags left out, references replaced by their characters, white space as a browser shows
// it. One pass over the text, with no tree: a text of any size or nesting costs one walk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "quiz/QuestionBankReader.hpp"

namespace bank {

// Items named each once, in the order first seen; a message shows the first few and counts the
// rest, so that it stays one short line however many a text holds.
class Distinct {
public:
    void Add(std::string_view item);
    bool Empty() const { return shown_.empty(); }
    // "<b>, <i>", or "<b>, <i>, ... and 3 more".
    std::string Joined() const;

private:
    std::vector<std::string> shown_;
    std::unordered_set<std::string> seen_;
};

struct HtmlText {
    std::string text;                   // paragraphs and line breaks as "\n"
    std::vector<std::string> pictures;  // the src of each <img>, in order, references replaced
    Distinct lostTags;                  // "<b>", "<table>": formatting the text no longer has
    Distinct unknownNames;              // "&foo;": named references kept as written
};

// Block elements (p, div, li, headings...) and <br> end a line; <script> and <style> are left
// out with what they hold; comments are dropped. Every tag that shapes the text beyond lines
// (bold, lists, tables, links, media...) is named in lostTags. A named reference that this
// reader does not know is kept as written and named in unknownNames; a numeric one to no
// character reads as U+FFFD, as a browser shows it.
HtmlText TextOfHtml(std::string_view html);

// Text of an XML document as its parser left it (references not replaced), with XML's
// references replaced: the five named ones, "&#" decimal ";" and "&#x" hexadecimal ";". One to
// no character that XML allows is kept as written, so that nothing ends a text early.
void AppendXmlText(std::string& out, std::string_view raw);

// `text` with every run of white space made one space and none at either end.
std::string CollapseSpace(std::string_view text);

// The bank reader's UTF-8 writer.
using Zevrana::AppendUtf8;

}  // namespace bank
