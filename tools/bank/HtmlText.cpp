// The text of HTML and of XML as their parsers leave it. Written here rather than taken from an
// HTML parser: the ones Debian ships build a tree that they free by recursion (a question text
// nested a hundred thousand deep would end the tool), or bring ICU into a tool that is linked
// static; a question text needs its characters and lines, which one pass gives.
#include "tools/bank/HtmlText.hpp"

#include <algorithm>
#include <array>

#include "quiz/QuestionBankReader.hpp"

namespace bank {

namespace {

// HTML's names for U+00A0 to U+00FF, in that order.
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct NamedCharacter {
    std::string_view name;
    std::uint32_t code;
};

// The rest of the names that editors write into question texts: punctuation, spaces, arrows
// and the few signs of arithmetic a children's quiz uses.
constexpr NamedCharacter kOtherNames[] = {
    {"quot", 0x22},     {"amp", 0x26},      {"apos", 0x27},     {"lt", 0x3C},       {"gt", 0x3E},
    {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},  {"Yuml", 0x178},
    {"fnof", 0x192},    {"circ", 0x2C6},    {"tilde", 0x2DC},   {"ensp", 0x2002},   {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},    {"lrm", 0x200E},    {"rlm", 0x200F},
    {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021},
    {"bull", 0x2022},   {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032},  {"Prime", 0x2033},
    {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"oline", 0x203E},  {"frasl", 0x2044},  {"euro", 0x20AC},
    {"trade", 0x2122},  {"larr", 0x2190},   {"uarr", 0x2191},   {"rarr", 0x2192},   {"darr", 0x2193},
    {"harr", 0x2194},   {"minus", 0x2212},  {"radic", 0x221A},  {"infin", 0x221E},  {"asymp", 0x2248},
    {"ne", 0x2260},     {"le", 0x2264},     {"ge", 0x2265},     {"pi", 0x3C0},
};

// What a browser shows for the references &#128; to &#159;: the characters of Windows-1252.
constexpr std::array<std::uint16_t, 32> kWindows1252 = {
    0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021, 0x2C6, 0x2030, 0x160,
    0x2039, 0x152,  0x8D,   0x17D,  0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178,
};

constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsXmlCharacter(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The numeric reference at the start of `s` ("&#" digits ";" or "&#x" hex digits ";"): the bytes
// it takes and its number, held at 0x110000 once past the last character; 0 when it is none.
std::size_t NumericReference(std::string_view s, std::uint32_t& code) {
    if (s.substr(0, 2) != "&#") return 0;
    const bool hex = s.size() > 2 && (s[2] == 'x' || s[2] == 'X');
    std::size_t k = hex ? 3 : 2;
    const std::size_t first = k;
    code = 0;
    for (; k < s.size(); ++k) {
        const char c = s[k];
        const int digit = IsAsciiDigit(c)                       ? c - '0'
                          : hex && c >= 'a' && c <= 'f'         ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F'         ? c - 'A' + 10
                                                                : -1;
        if (digit < 0) break;
        code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit), 0x110000);
    }
    if (k == first || k >= s.size() || s[k] != ';') return 0;
    return k + 1;
}

// The named reference at the start of `s` ("&name;"): the bytes it takes, 0 when `s` starts with
// no such form. `code` is 0 when the form is there but this reader does not know the name.
std::size_t NamedReference(std::string_view s, std::uint32_t& code) {
    code = 0;
    std::size_t k = 1;
    while (k < s.size() && k <= 32 && (IsAsciiLetter(s[k]) || IsAsciiDigit(s[k]))) ++k;
    if (k == 1 || k >= s.size() || s[k] != ';') return 0;
    const std::string_view name = s.substr(1, k - 1);
    for (std::size_t i = 0; i < kLatin1Names.size(); ++i) {
        if (kLatin1Names[i] == name) code = 0xA0 + static_cast<std::uint32_t>(i);
    }
    for (const NamedCharacter& n : kOtherNames) {
        if (n.name == name) code = n.code;
    }
    return k + 1;
}

// The character a browser shows for a numeric reference.
std::uint32_t HtmlCharacter(std::uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
    if (code >= 0x80 && code <= 0x9F) return kWindows1252[code - 0x80];
    return code;
}

// An attribute's value with its references replaced, white space kept.
std::string AttributeText(std::string_view raw, Distinct& unknown) {
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        std::uint32_t code = 0;
        std::size_t used = raw[i] == '&' ? NumericReference(raw.substr(i), code) : 0;
        if (used) {
            AppendUtf8(out, HtmlCharacter(code));
        } else if (raw[i] == '&' && (used = NamedReference(raw.substr(i), code)) != 0) {
            if (code) {
                AppendUtf8(out, code);
            } else {
                out.append(raw.substr(i, used));
                unknown.Add(raw.substr(i, used));
            }
        } else {
            out += raw[i];
            used = 1;
        }
        i += used;
    }
    return out;
}

// Elements that end a line and shape nothing else.
bool EndsLine(std::string_view tag) {
    static constexpr std::string_view kBlocks[] = {"p", "div", "section", "article", "header", "footer", "address"};
    return std::find(std::begin(kBlocks), std::end(kBlocks), tag) != std::end(kBlocks);
}

// Elements that end a line and have a form of their own the text loses (a list's bullets, a
// table's cells, a heading's size).
bool EndsLineAndShapes(std::string_view tag) {
    static constexpr std::string_view kShaped[] = {"li", "ul", "ol", "dl", "dt", "dd", "table", "tr", "td", "th",
                                                   "caption", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote",
                                                   "pre", "hr", "center", "figure", "figcaption"};
    return std::find(std::begin(kShaped), std::end(kShaped), tag) != std::end(kShaped);
}

// Elements that carry nothing of the text's form: a span as editors wrap words in it, and the
// parts of a whole page.
bool ShapesNothing(std::string_view tag) {
    static constexpr std::string_view kPlain[] = {"span", "html", "body", "head", "meta", "tbody", "thead", "tfoot",
                                                  "colgroup", "col", "wbr"};
    return std::find(std::begin(kPlain), std::end(kPlain), tag) != std::end(kPlain);
}

// The text as it is built: white space and line ends wait until the next character shows
// whether they fall between two parts of the text.
class TextBuilder {
public:
    void Put(std::string_view s) {
        if (!out_.empty()) {
            if (breaks_ > 0) {
                out_.append(static_cast<std::size_t>(breaks_), '\n');
            } else if (space_) {
                out_ += ' ';
            }
        }
        breaks_ = 0;
        space_ = false;
        out_.append(s);
    }
    void Space() { space_ = true; }
    void EndBlock() { breaks_ = std::max(breaks_, 1); }
    void LineBreak() { breaks_ = std::min(breaks_ + 1, 2); }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
    bool space_ = false;
    int breaks_ = 0;
};

// Where the element whose start tag ends before `from` ends: past its end tag "</name ...>", or
// the end of the text.
std::size_t PastEndTag(std::string_view html, std::size_t from, std::string_view name) {
    for (std::size_t k = html.find("</", from); k != std::string_view::npos; k = html.find("</", k + 2)) {
        const std::string_view rest = html.substr(k + 2);
        if (rest.size() < name.size()) break;
        bool same = true;
        for (std::size_t c = 0; c < name.size(); ++c) same = same && AsciiLower(rest[c]) == name[c];
        if (same && (rest.size() == name.size() || !IsAsciiLetter(rest[name.size()]))) {
            const std::size_t close = html.find('>', k);
            return close == std::string_view::npos ? html.size() : close + 1;
        }
    }
    return html.size();
}

}  // namespace

void Distinct::Add(std::string_view item) {
    if (!seen_.emplace(item).second) return;
    constexpr std::size_t kShown = 8;
    if (shown_.size() < kShown) shown_.push_back(Zevrana::MessageText(item));
}

std::string Distinct::Joined() const {
    std::string out;
    for (const std::string& item : shown_) out += (out.empty() ? "" : ", ") + item;
    if (seen_.size() > shown_.size()) out += ", ... and " + std::to_string(seen_.size() - shown_.size()) + " more";
    return out;
}

HtmlText TextOfHtml(std::string_view html) {
    HtmlText result;
    TextBuilder text;
    const std::size_t n = html.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = html[i];
        if (IsHtmlSpace(c)) {
            text.Space();
            ++i;
            continue;
        }
        if (c == '&') {
            std::uint32_t code = 0;
            std::size_t used = NumericReference(html.substr(i), code);
            if (used) {
                code = HtmlCharacter(code);
            } else if ((used = NamedReference(html.substr(i), code)) != 0 && !code) {
                text.Put(html.substr(i, used));
                result.unknownNames.Add(html.substr(i, used));
                i += used;
                continue;
            }
            if (!used) {
                text.Put("&");
                ++i;
            } else if (code == 0xA0) {
                text.Space();  // a space that an editor kept from being folded; the bank's text folds it
                i += used;
            } else {
                std::string ch;
                AppendUtf8(ch, code);
                text.Put(ch);
                i += used;
            }
            continue;
        }
        if (c != '<') {
            std::size_t end = i;
            while (end < n && html[end] != '<' && html[end] != '&' && !IsHtmlSpace(html[end])) ++end;
            text.Put(html.substr(i, end - i));
            i = end;
            continue;
        }
        // A comment, a declaration or an instruction: nothing of it is text.
        if (html.substr(i, 4) == "<!--") {
            const std::size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? n : end + 3;
            continue;
        }
        if (i + 1 < n && (html[i + 1] == '!' || html[i + 1] == '?')) {
            const std::size_t end = html.find('>', i);
            i = end == std::string_view::npos ? n : end + 1;
            continue;
        }
        const bool closing = i + 1 < n && html[i + 1] == '/';
        std::size_t k = i + 1 + (closing ? 1 : 0);
        if (k >= n || !IsAsciiLetter(html[k])) {
            text.Put("<");  // "3 < 5": no tag
            ++i;
            continue;
        }
        std::string name;
        while (k < n && (IsAsciiLetter(html[k]) || IsAsciiDigit(html[k]) || html[k] == '-' || html[k] == ':')) {
            name += AsciiLower(html[k++]);
        }
        std::string src;
        while (k < n && html[k] != '>') {
            if (IsHtmlSpace(html[k]) || html[k] == '/') {
                ++k;
                continue;
            }
            std::string attribute;
            while (k < n && !IsHtmlSpace(html[k]) && html[k] != '=' && html[k] != '>' && html[k] != '/') {
                attribute += AsciiLower(html[k++]);
            }
            while (k < n && IsHtmlSpace(html[k])) ++k;
            if (k >= n || html[k] != '=') continue;
            ++k;
            while (k < n && IsHtmlSpace(html[k])) ++k;
            std::string_view value;
            if (k < n && (html[k] == '"' || html[k] == '\'')) {
                const std::size_t end = html.find(html[k], k + 1);
                const std::size_t stop = end == std::string_view::npos ? n : end;
                value = html.substr(k + 1, stop - k - 1);
                k = end == std::string_view::npos ? n : end + 1;
            } else {
                const std::size_t start = k;
                while (k < n && !IsHtmlSpace(html[k]) && html[k] != '>') ++k;
                value = html.substr(start, k - start);
            }
            if (attribute == "src") src = AttributeText(value, result.unknownNames);
        }
        if (k >= n) break;  // a tag never closed: what is left is inside it, as a browser reads it
        i = k + 1;
        if (name == "br") {
            text.LineBreak();
        } else if (name == "img") {
            if (!closing) result.pictures.push_back(src);
        } else if (name == "script" || name == "style") {
            if (!closing) {
                result.lostTags.Add("<" + name + ">");
                i = PastEndTag(html, i, name);
            }
        } else if (EndsLine(name)) {
            text.EndBlock();
        } else if (EndsLineAndShapes(name)) {
            text.EndBlock();
            if (!closing) result.lostTags.Add("<" + name + ">");
        } else if (!ShapesNothing(name) && !closing) {
            result.lostTags.Add("<" + name + ">");
        }
    }
    result.text = text.Take();
    return result;
}

void AppendXmlText(std::string& out, std::string_view raw) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&apos;", '\''}, {"&gt;", '>'}, {"&lt;", '<'}, {"&quot;", '"'}};
    while (!raw.empty()) {
        const std::size_t amp = raw.find('&');
        out.append(raw.substr(0, amp));
        if (amp == std::string_view::npos) return;
        raw.remove_prefix(amp);
        std::size_t used = 0;
        for (const auto& [name, ch] : kNamed) {
            if (raw.substr(0, name.size()) == name) {
                out += ch;
                used = name.size();
                break;
            }
        }
        std::uint32_t code = 0;
        if (!used && (used = NumericReference(raw, code)) != 0) {
            if (IsXmlCharacter(code)) {
                AppendUtf8(out, code);
            } else {
                out.append(raw.substr(0, used));
            }
        }
        if (!used) {
            out += '&';
            used = 1;
        }
        raw.remove_prefix(used);
    }
}

std::string CollapseSpace(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (IsHtmlSpace(c) || c == '\v') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

}  // namespace bank
