// The quiz question banks as shipped: every bank read through the quiz's own reader and held to
// the editor's rules that a program can check (no sentence that begins with a digit, no question
// that holds its right answer, pictures that are packaged, no question asked twice across the
// banks, a category of at least twelve questions), and the rules themselves proven on small
// broken banks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/Log.hpp"
#include "core/Resources.hpp"
#include "quiz/QuestionBankReader.hpp"
#include "tests/Process.hpp"

namespace {

namespace fs = std::filesystem;
using Zevrana::Types::QuestionArray;

// The source tree's content/, known before any test runs (the banks are the suite's parameters).
const std::string kContent = std::string(BIJAK_SOURCE_DIR) + "/content";

// A category of the wheel is played from its own bank; fewer questions than this repeat too soon.
constexpr std::size_t kLeastCategoryQuestions = 12;

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, and char may be signed, so
    // bytes are passed as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool WordCharacter(char c) {
    // The hyphen joins reduplicated words such as kura-kura into one. A byte with its high bit set
    // is part of a multi-byte UTF-8 character and counts as a letter, so an accented letter does
    // not end a word.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' ||
           (static_cast<unsigned char>(c) & 0x80);
}

// The text holds the phrase as whole words ("kura" is not in "kura-kura", "2" is not in "29").
bool HoldsWords(const std::string& text, const std::string& phrase) {
    const std::string t = Lower(text), p = Lower(phrase);
    // An empty phrase would be found at position 0 of any text, so it is ruled out first.
    if (p.empty()) return false;
    // A match inside a longer word does not end the search. In "29 dan 2" the phrase "2" is
    // refused at 0, where 9 follows, and accepted at 7.
    for (std::size_t at = t.find(p); at != std::string::npos; at = t.find(p, at + 1)) {
        const bool startsWord = at == 0 || !WordCharacter(t[at - 1]);
        const bool endsWord = at + p.size() == t.size() || !WordCharacter(t[at + p.size()]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

// The sentences of a text that begin with a digit: the text's start and every start after a
// full stop, question or exclamation mark and a space.
std::vector<std::string> SentencesStartingWithADigit(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start;
        // A mark ends a sentence only before a space or at the end of the text, so the point in
        // 3.5 does not split it. Text without a closing mark runs to the end.
        while (end < text.size() && !((text[end] == '.' || text[end] == '?' || text[end] == '!') &&
                                      (end + 1 == text.size() || text[end + 1] == ' '))) {
            ++end;
        }
        if (std::isdigit(static_cast<unsigned char>(text[start])))
            out.push_back(text.substr(start, end + 1 - start));
        // In "Betul. 7 datang selepas 3." the first sentence ends at 5, so start becomes 6 and the
        // space loop moves it to 7, the digit. After an unclosed last sentence start is one past
        // the size, which both loop conditions stop on.
        start = end + 1;
        while (start < text.size() && text[start] == ' ') ++start;
    }
    return out;
}

// The questions stay null when the bank could not be read; an empty problems list means that it
// kept the rules checked.
struct Read {
    QuestionArray questions;
    std::vector<std::string> problems;
};

// A bank read as the quiz reads it, and what is wrong with it, each problem naming its record.
Read Check(const std::string& xml, bool category, const core::Resources& pictures) {
    core::Log log;
    Zevrana::BankReadResult r = Zevrana::ReadQuestionBank(xml, {true, 4, &pictures}, log);
    Read out;
    if (!r.Ok()) {
        out.problems.push_back("not read: " + r.error);
        return out;
    }
    // The questions are handed over even if rules are broken below, so the search for repeats can
    // still use them.
    out.questions = r.questions;
    for (const auto& missing : r.missingPictures)
        out.problems.push_back(missing + " is not a packaged picture");
    for (std::size_t i = 0; i < r.questions->size(); ++i) {
        const auto& q = *(*r.questions)[i];
        // Records are numbered from 1 in messages, while i counts from 0.
        const std::string record = "record " + std::to_string(i + 1) + ": ";
        for (const auto* text : {&q.question, &q.followup}) {
            for (const auto& s : SentencesStartingWithADigit(*text)) {
                out.problems.push_back(record + "\"" + s + "\" begins with a digit");
            }
        }
        for (const auto& a : *q.answers) {
            // Only right answers are tested, since a wrong one may well stand in the question.
            // Betul and Salah are exempt: they judge the statement, and a question like "Jawapan
            // ini betul." would otherwise fail.
            if (a.isCorrect && a.answer != "Betul" && a.answer != "Salah" &&
                HoldsWords(q.question, a.answer)) {
                out.problems.push_back(record + "\"" + q.question + "\" holds its answer \"" +
                                       a.answer + "\"");
            }
        }
    }
    if (category && r.questions->size() < kLeastCategoryQuestions) {
        out.problems.push_back("a category of " + std::to_string(r.questions->size()) +
                               " questions, fewer than 12");
    }
    return out;
}

// Questions asked in more than one place (the same text with the same picture), with where.
std::vector<std::string> AskedTwice(const std::map<std::string, QuestionArray>& banks) {
    // The key joins text and picture key, so "Haiwan apakah ini?" may be asked once with gajah and
    // once with zirafah. Ordered maps make the output come out in the same order on each run. Two
    // places in one bank count as well.
    std::map<std::string, std::vector<std::string>> where;
    for (const auto& [name, questions] : banks) {
        for (std::size_t i = 0; i < questions->size(); ++i) {
            const auto& q = *(*questions)[i];
            where[q.question + " [" + q.image.key + "]"].push_back(name + " record " +
                                                                   std::to_string(i + 1));
        }
    }
    std::vector<std::string> out;
    for (const auto& [question, places] : where) {
        if (places.size() < 2) continue;
        std::string line = "\"" + question + "\" in ";
        for (std::size_t i = 0; i < places.size(); ++i) line += (i ? ", " : "") + places[i];
        out.push_back(line);
    }
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n  " + l;
    return out;
}

const core::Resources& Pictures() {
    // The folder is indexed on the first call only, and later calls share the result, so checking
    // many banks does not scan it again.
    static const core::Resources pictures = [] {
        core::Resources r;
        r.IndexFolder(kContent);
        return r;
    }();
    return pictures;
}

// ---- the rules on small banks ----

std::string Record(const std::string& question, const std::string& followup,
                   const std::string& picture,
                   const std::vector<std::pair<std::string, bool>>& answers) {
    // The texts go into the XML unescaped, so a case must not use characters such as & or < in
    // them. Bonus and time are fixed, as no rule in Check looks at them.
    std::string xml = "<record><Question>" + question + "</Question><Image>" + picture +
                      "</Image><Followup>" + followup +
                      "</Followup><Bonus>100</Bonus><Time>10</Time><Answers>";
    for (const auto& [text, right] : answers) {
        xml += std::string("<Answer correct=\"") + (right ? "true" : "false") + "\" picture=\"\">" +
               text + "</Answer>";
    }
    return xml + "</Answers></record>";
}

// Betul is marked right whatever the statement says, even for "3 + 4 = 8": the rules look at the
// wording and not at the truth.
std::string TrueOrFalse(const std::string& question, const std::string& followup,
                        const std::string& picture = "") {
    return Record(question, followup, picture, {{"Betul", true}, {"Salah", false}});
}

std::string Bank(const std::vector<std::string>& records) {
    std::string xml = "<questions>";
    for (const auto& r : records) xml += r;
    return xml + "</questions>";
}

TEST(BankContentRulesTest, EachRuleNamesTheRecordThatBreaksItAndLetsTheRestBe) {
    // Its picture must exist in the shipped content, because these cases are checked against the
    // real picture index.
    const std::string fine =
        TrueOrFalse("Kucing mengiau.", "Anak kucing mengiau untuk memanggil ibunya.", "kucing");
    struct Case {
        const char* name;
        std::vector<std::string> records;
        bool category;
        std::vector<std::string> problems;
    } cases[] = {
        {"a clean bank", {fine}, false, {}},
        {"a question that begins with a digit",
         {fine, TrueOrFalse("3 + 4 = 8", "Jumlahnya 7.")},
         false,
         {"record 2: \"3 + 4 = 8\" begins with a digit"}},
        {"a later sentence of a follow-up that begins with a digit",
         {TrueOrFalse("Nombor 7 lebih besar daripada nombor 3.", "Betul. 7 datang selepas 3.")},
         false,
         {"record 1: \"7 datang selepas 3.\" begins with a digit"}},
        {"digits inside a sentence and after a colon",
         {TrueOrFalse("Hasil tambah 6 dan 6 ialah 12.",
                      "Kira: 6 + 4 = 10, kemudian 10 + 2 = 12. Semak 3.5 juga.")},
         false,
         {}},
        {"a question that holds its right answer",
         {Record("Apakah yang terjadi kepada air apabila ia membeku dan menjadi ais?",
                 "Air menjadi ais.", "", {{"Menjadi wap", false}, {"Menjadi ais", true}})},
         false,
         {"record 1: \"Apakah yang terjadi kepada air apabila ia membeku dan menjadi ais?\" holds "
          "its answer \"Menjadi ais\""}},
        {"the right answer only inside a longer number, a wrong answer in the question",
         {Record("Apakah digit puluh bagi nombor 29?", "Nombor 29 ialah dua puluh dan sembilan.",
                 "", {{"2", true}, {"9", false}}),
          Record("Bukan kucing, tetapi haiwan apakah yang menyalak?", "Anjing menyalak.", "anjing",
                 {{"Kucing", false}, {"Anjing", true}})},
         false,
         {}},
        {"Betul and Salah are never taken for words of the question",
         {TrueOrFalse("Jawapan ini betul.", "Ya, jawapan ini betul.")},
         false,
         {}},
        {"a picture that is not packaged",
         {TrueOrFalse("Ini seekor gajah.", "Gajah mempunyai belalai.", "gajahx")},
         false,
         {"record 1: \"gajahx\" is not a packaged picture"}},
        {"a category of eleven questions",
         std::vector<std::string>(11, fine),
         true,
         {"a category of 11 questions, fewer than 12"}},
        {"a category of twelve questions", std::vector<std::string>(12, fine), true, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The whole list is compared in order, so a case fails on a missing problem, an extra one
        // or a changed message.
        EXPECT_EQ(Check(Bank(k.records), k.category, Pictures()).problems, k.problems);
    }
}

TEST(BankContentRulesTest, AQuestionAskedTwiceIsTheSameTextWithTheSamePicture) {
    auto read = [](const std::vector<std::string>& records) {
        return Check(Bank(records), false, Pictures()).questions;
    };
    // Banks A and B share both texts, but the animal question has different pictures, so only the
    // other pair, with no picture, is a repeat.
    std::map<std::string, QuestionArray> banks{
        {"A", read({TrueOrFalse("Haiwan apakah ini?", "Ini gajah.", "gajah"),
                    TrueOrFalse("Kucing mengiau.", "Ya.")})},
        {"B", read({TrueOrFalse("Haiwan apakah ini?", "Ini zirafah.", "zirafah"),
                    TrueOrFalse("Kucing mengiau.", "Ya.")})},
    };
    EXPECT_EQ(AskedTwice(banks),
              (std::vector<std::string>{"\"Kucing mengiau. []\" in A record 2, B record 2"}));
}

// ---- the shipped banks ----

std::vector<std::string> ShippedBanks() {
    std::vector<std::string> names;
    const fs::path root = fs::path(kContent) / "data" / "Banks";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Names are paths below Banks without the extension, so a file Kategori/X.xml becomes
        // Kategori/X, which ReadBank turns back into a path.
        if (entry.path().extension() == ".xml")
            names.push_back(fs::relative(entry.path(), root).replace_extension().string());
    }
    // Directory iteration has no specified order; sorting keeps the parameters and their tests in
    // a stable order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBank(const std::string& name) {
    return e2e::ReadFile((fs::path(kContent) / "data" / "Banks" / (name + ".xml")).string());
}

bool IsCategory(const std::string& name) {
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the rest.
    return name.rfind("Kategori/", 0) == 0;
}

class ShippedBankTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedBankTest, KeepsTheEditorsRules) {
    const Read read = Check(ReadBank(GetParam()), IsCategory(GetParam()), Pictures());
    EXPECT_TRUE(read.problems.empty()) << GetParam() << ":" << Joined(read.problems);
}

INSTANTIATE_TEST_SUITE_P(Banks, ShippedBankTest, ::testing::ValuesIn(ShippedBanks()),
                         [](const auto& info) {
                             std::string name = info.param;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so Kategori/X is shown as Kategori_X.
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

TEST(ShippedBanksTest, NoQuestionIsAskedTwiceAcrossTheBanksAndEveryCategoryIsABank) {
    std::map<std::string, QuestionArray> banks;
    int categories = 0;
    for (const auto& name : ShippedBanks()) {
        Read read = Check(ReadBank(name), IsCategory(name), Pictures());
        // AskedTwice dereferences each entry, so an unread bank has to stop the test here before
        // its null list is stored.
        ASSERT_TRUE(read.questions) << name << ":" << Joined(read.problems);
        banks[name] = read.questions;
        categories += IsCategory(name);
    }
    EXPECT_EQ(categories, 5);  // the five slices of the category wheel
    EXPECT_TRUE(AskedTwice(banks).empty()) << Joined(AskedTwice(banks));
}

}  // namespace
