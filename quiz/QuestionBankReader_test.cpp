// The XML question format as both readers read it: records at any depth, answer slots, whole
// numbers and booleans, pictures by name, the warnings, and reads that fail naming the record;
// hostile banks (deep nesting, characters XML forbids, huge texts) refused with a short message.
#include <gtest/gtest.h>

#include "core/Limits.hpp"
#include "quiz/QuestionBankReader.hpp"

namespace Zevrana {
namespace {

std::string Bank(const std::string& records) { return "<bank>" + records + "</bank>"; }

const char* kOne = R"(<record><Question>Kucing ada empat kaki.</Question><Followup>Kucing berjalan dengan empat kaki.</Followup>
<Image>kucing</Image><Bonus>100</Bonus><Time> 10 </Time>
<Answers><Answer correct="TRUE" picture="">Betul</Answer><Answer correct=" false " picture="tiada">Salah</Answer></Answers></record>)";

class ReaderTest : public ::testing::Test {
protected:
    ReaderTest() { pictures.Add(core::AssetKind::Picture, "Images/kucing"); }
    BankReadResult Read(const std::string& xml, bool controller = true, int answerObjects = 2) {
        return ReadQuestionBank(xml, {controller, answerObjects, &pictures}, log);
    }
    core::Resources pictures;
    core::Log log;
};

TEST_F(ReaderTest, AWholeRecordFillsEveryField) {
    BankReadResult r = Read(Bank(kOne));
    ASSERT_TRUE(r.Ok()) << r.error;
    ASSERT_EQ(r.questions->size(), 1u);
    const Types::Question& q = *r.questions->at(0);
    EXPECT_EQ(q.question, "Kucing ada empat kaki.");
    EXPECT_EQ(q.followup, "Kucing berjalan dengan empat kaki.");
    EXPECT_EQ(q.image.key, "Images/kucing");
    EXPECT_EQ(q.bonus, 100.0f);
    EXPECT_EQ(q.time, 10.0f);
    ASSERT_EQ(q.answers->size(), 2u);
    EXPECT_EQ(q.answers->at(0).answer, "Betul");
    EXPECT_TRUE(q.answers->at(0).isCorrect);
    EXPECT_FALSE(q.answers->at(1).isCorrect);
    EXPECT_FALSE(q.answers->at(1).image);  // no such picture: none, silently
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ReaderTest, RecordsAtAnyDepthInDocumentOrderAndSlotsForEveryKeptChild) {
    BankReadResult r = Read(R"(<a><record><Question>A</Question><Answers/>
        <record><Question>B</Question><Answers/></record></record>
        <x><record><Question>C</Question>
        <Answers><Answer c="true" p="">1</Answer><!-- nota --><Answer c="false" p="">2</Answer></Answers>
        </record></x></a>)", true, 3);
    ASSERT_TRUE(r.Ok()) << r.error;
    ASSERT_EQ(r.questions->size(), 3u);
    EXPECT_EQ(r.questions->at(0)->question, "A");  // the nested record is not part of the outer one
    EXPECT_EQ(r.questions->at(1)->question, "B");
    const auto& answers = *r.questions->at(2)->answers;
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1].answer, "");  // the comment takes a blank slot
    EXPECT_FALSE(answers[1].isCorrect);
    EXPECT_EQ(answers[2].answer, "2");

    // Text beside the answers takes a slot too, before the first of them as after.
    BankReadResult text = Read(Bank("<record><Answers>teks<Answer c=\"true\" p=\"\">1</Answer>lagi</Answers></record>"), true, 3);
    ASSERT_TRUE(text.Ok()) << text.error;
    const auto& slots = *text.questions->at(0)->answers;
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].answer, "");
    EXPECT_FALSE(slots[0].isCorrect);
    EXPECT_EQ(slots[1].answer, "1");
    EXPECT_TRUE(slots[1].isCorrect);
}

TEST_F(ReaderTest, ReadsThatFailNameTheRecordAndLeaveNoBank) {
    struct Case {
        std::string xml;
        bool controller;
        std::string fragment;
    } cases[] = {
        {"", true, "not well-formed XML"},
        {"<bank><record>", true, "not well-formed XML"},
        {Bank("<record><Question>Q</Question><Bonus>10.5</Bonus><Answers/></record>"), true,
         "record 1 (\"Q\"): \"Bonus\" is not a whole number: \"10.5\""},
        {Bank(kOne) + "", true, ""},
        {Bank(std::string(kOne) + "<record><Time>2147483648</Time><Answers/></record>"), true,
         "record 2: \"Time\" is not a whole number"},
        {Bank("<record><Answers><Answer c=\"yes\" p=\"\">A</Answer></Answers></record>"), true, "is not true or false"},
        {Bank("<record><Answers><Answer c=\"1\" p=\"\">A</Answer></Answers></record>"), true, "is not true or false"},
        {Bank("<record><Answers><Answer c=\"\" p=\"\">A</Answer></Answers></record>"), true, "is not true or false"},
        {Bank("<record><Answers><Answer>A</Answer></Answers></record>"), false, "no correctness attribute"},
        {Bank("<record><Answers><Answer c=\"true\">A</Answer></Answers></record>"), true, "no second attribute"},
        {Bank("<record><Question>Tanpa jawapan</Question></record>"), true, "record 1 (\"Tanpa jawapan\"): has no \"Answers\""},
    };
    for (const auto& c : cases) {
        BankReadResult r = Read(c.xml, c.controller);
        if (c.fragment.empty()) {
            EXPECT_TRUE(r.Ok()) << r.error;
            continue;
        }
        EXPECT_FALSE(r.Ok()) << c.xml;
        EXPECT_EQ(r.questions, nullptr);
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << r.error;
    }
}

TEST_F(ReaderTest, WholeNumbersAndBooleansFollowTheirParsers) {
    struct Case {
        const char* bonus;
        bool ok;
        float value;
    } numbers[] = {{"10", true, 10}, {"9", true, 9}, {"900", true, 900}, {" -7 ", true, -7}, {"+3", true, 3}, {"\t42\n", true, 42},
                   {"-2147483648", true, -2147483648.0f}, {"1e3", false, 0}, {"", false, 0}, {"- 1", false, 0}};
    for (const auto& n : numbers) {
        BankReadResult r = Read(Bank(std::string("<record><Bonus>") + n.bonus + "</Bonus><Answers/></record>"));
        EXPECT_EQ(r.Ok(), n.ok) << "\"" << n.bonus << "\" " << r.error;
        if (n.ok && r.Ok()) {
            EXPECT_EQ(r.questions->at(0)->bonus, n.value);
        }
    }
}

TEST_F(ReaderTest, TheCategoryReaderIgnoresFollowupsAndAnswerPictures) {
    BankReadResult r = Read(Bank(R"(<record><Followup>Sebab</Followup>
        <Answers><Answer ok="true">Ya</Answer><Answer ok="false" pic="kucing">Tidak</Answer></Answers></record>)"),
                            false, 0);
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.questions->at(0)->followup, "");
    EXPECT_FALSE(r.questions->at(0)->answers->at(1).image);
    EXPECT_TRUE(log.Lines().empty());  // no count check either
}

TEST_F(ReaderTest, TheCountWarningNamesTheAnswerButtonsNeeded) {
    auto withSlots = [](int n) {
        std::string answers;
        for (int i = 0; i < n; ++i) answers += "<Answer c=\"false\" p=\"\">x</Answer>";
        return Bank("<record><Answers>" + answers + "</Answers></record><record><Answers>" + answers +
                    "</Answers></record>");
    };
    struct Case {
        int answerObjects;
        int slots;
        const char* needed;  // nullptr: no warning
    } cases[] = {{3, 4, "4"}, {3, 5, "5"}, {3, 3, nullptr}, {0, 2, "2"}, {0, 1, nullptr}};
    for (const auto& c : cases) {
        log.Clear();
        ASSERT_TRUE(Read(withSlots(c.slots), true, c.answerObjects).Ok());
        if (!c.needed) {
            EXPECT_TRUE(log.Lines().empty()) << c.slots;
            continue;
        }
        ASSERT_EQ(log.Lines().size(), 1u) << c.slots;  // once per read
        EXPECT_EQ(log.Lines()[0].text, AnswerCountWarning(std::stoi(c.needed) - 1));
        EXPECT_NE(log.Lines()[0].text.find(std::string("Answer Objects to ") + c.needed + " to accomodate"),
                  std::string::npos);
    }
}

TEST_F(ReaderTest, AVideoIsWarnedAboutAndNotStored) {
    ASSERT_TRUE(Read(Bank("<record><Video>v.mp4</Video><Question>Q</Question><Video></Video>"
                          "<Video>w.mp4</Video><Answers/></record>")).Ok());
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, VideoWarning(""));  // the question came after the first video
    EXPECT_EQ(log.Lines()[1].text,
              "You have imported a question that contains a video while using a mobile platform. Corvane does not "
              "support videos on mobile platforms. The question is 'Q'");
}

// Elements inside one another, `depth` in all, with a record as deep as it can be.
std::string Nested(std::size_t depth) {
    std::string xml;
    for (std::size_t i = 2; i < depth; ++i) xml += "<a>";
    xml += "<record><Answers/></record>";
    for (std::size_t i = 2; i < depth; ++i) xml += "</a>";
    return xml;
}

TEST_F(ReaderTest, NestingDeeperThanABankMayIsRefusedWithItsDepth) {
    BankReadResult limit = Read(Nested(core::limits::kMaxNesting));
    ASSERT_TRUE(limit.Ok()) << limit.error;
    EXPECT_EQ(limit.questions->size(), 1u);

    BankReadResult over = Read(Nested(core::limits::kMaxNesting + 1));
    EXPECT_EQ(over.error, "elements nested 257 deep in the bank, deeper than the 256 a bank may nest");
    EXPECT_EQ(over.questions, nullptr);

    // As downloaded: about 87,000 deep, far under the download cap. The record is at the
    // bottom, so a walk that recursed would have to reach it.
    std::string deep = Nested(87'000);
    ASSERT_GT(deep.size(), 600'000u);
    BankReadResult r = Read(deep);
    EXPECT_EQ(r.error, "elements nested 87000 deep in the bank, deeper than the 256 a bank may nest");

    // Deep text inside a question of a bank that is not too deep overall takes the same walk.
    std::string text = "<record><Question>";
    for (int i = 0; i < 250; ++i) text += "<b>" + std::to_string(i % 10);
    for (int i = 0; i < 250; ++i) text += "</b>";
    BankReadResult inner = Read(Bank(text + "</Question><Answers/></record>"));
    ASSERT_TRUE(inner.Ok()) << inner.error;
    EXPECT_EQ(inner.questions->at(0)->question.size(), 250u);
    EXPECT_EQ(inner.questions->at(0)->question.substr(0, 12), "012345678901");
}

// A character XML does not allow, written as a reference or as it is, fails the read naming
// the record and what holds it: the parser would have ended the text at a "&#0;", leaving a
// child half a question, and a designer cannot see a control character in an editor.
TEST_F(ReaderTest, CharactersXmlForbidsFailTheReadNamingWhereTheyAre) {
    auto record = [](const std::string& question, const std::string& answer, const std::string& extra = "") {
        return Bank("<record><Question>Q</Question><Answers><Answer c=\"true\" p=\"\">A</Answer></Answers></record>"
                    "<record>" + question + extra +
                    "<Answers><Answer c=\"true\" p=\"\">" + answer + "</Answer></Answers></record>");
    };
    struct Case {
        std::string xml;
        bool controller;
        std::string error;  // empty: the read succeeds
    } cases[] = {
        {record("<Question>&#0;Apa?</Question>", "Ya"), true,
         "record 2: \"Question\" holds \"&#0;\", a character XML does not allow in a text"},
        {record("<Question>Apa?&#x0000;</Question>", "Ya"), true,
         "record 2: \"Question\" holds \"&#x0000;\", a character XML does not allow in a text"},
        {record("<Question>Apa?</Question>", "Y&#1;a"), true,
         "record 2 (\"Apa?\"): answer 1 holds \"&#1;\", a character XML does not allow in a text"},
        {record("<Question>Apa?</Question><Followup>&#xD800;</Followup>", "Ya"), true,
         "record 2 (\"Apa?\"): \"Followup\" holds \"&#xD800;\""},
        {record("<Image>&#x110000;</Image>", "Ya"), true, "record 2: \"Image\" holds \"&#x110000;\""},
        {record("<Image>&#99999999999999999999;</Image>", "Ya"), true, "record 2: \"Image\" holds \"&#99999999999999999999;\""},
        {record("<Question>&#xFFFE;</Question>", "Ya"), true, "record 2: \"Question\" holds \"&#xFFFE;\""},
        {record("<Bonus>10&#0;5</Bonus>", "Ya"), true, "record 2: \"Bonus\" holds \"&#0;\""},  // was read as 10
        {record("<Video>&#0;</Video>", "Ya"), true, "record 2: \"Video\" holds \"&#0;\""},
        {record("<Question>A\x01</Question>", "Ya"), true, "record 2: \"Question\" holds U+0001"},
        {record("<Question>A\xED\xA0\x80</Question>", "Ya"), true, "record 2: \"Question\" holds U+D800"},
        {record("<Question>A\xEF\xBF\xBF</Question>", "Ya"), true, "record 2: \"Question\" holds U+FFFF"},
        {Bank("<record><Answers><Answer c=\"tr&#0;ue\" p=\"\">A</Answer></Answers></record>"), true,
         "record 1: answer 1: correctness holds \"&#0;\""},
        {Bank("<record><Answers><Answer c=\"true\" p=\"&#27;\">A</Answer></Answers></record>"), true,
         "record 1: answer 1: picture holds \"&#27;\""},
        // Texts the read does not take, and texts where "&#0;" is not a reference, are left alone.
        {Bank("<!-- &#0; --><x>&#0;</x><record><Answers><![CDATA[&#0;]]></Answers></record>"), true, ""},
        {record("<Followup>&#0;</Followup>", "Ya"), false, ""},
        {Bank("<record><Answers><Answer c=\"true\" p=\"&#0;\">A</Answer></Answers></record>"), false, ""},
        {record("<Question>&#9;&#10;&#13;&#xD7FF;&#xE000;&#x10FFFF;</Question>", "Ya"), true, ""},
    };
    for (const auto& c : cases) {
        BankReadResult r = Read(c.xml, c.controller);
        if (c.error.empty()) {
            EXPECT_TRUE(r.Ok()) << c.xml << ": " << r.error;
            continue;
        }
        EXPECT_EQ(r.questions, nullptr) << c.xml;
        EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.xml;
    }
}

// The read replaces references itself (to tell "&#0;" apart); everything else reads as before.
TEST_F(ReaderTest, ReferencesReadAsTheParserWouldReadThem) {
    struct Case {
        const char* written;
        std::string read;
    } cases[] = {
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&#65;&#x42;&#x6a;&#0067;&#xe9;&#x1F600;", "ABjC\xC3\xA9\xF0\x9F\x98\x80"},
        {"&#9;&#10;&#13;", "\t\n\r"},
        {"&amp;lt;", "&lt;"},
        // Not references: kept as written.
        {"&#X42; &#; &#x; &#12 &nbsp; &ampx & &#x4g;", "&#X42; &#; &#x; &#12 &nbsp; &ampx & &#x4g;"},
        {"a&&#65;", "a&A"},
    };
    for (const auto& c : cases) {
        BankReadResult r = Read(Bank(std::string("<record><Question>") + c.written + "</Question><Answers><Answer c=\"true\" p=\"" +
                                     c.written + "\">x" + c.written + "</Answer></Answers></record>"));
        ASSERT_TRUE(r.Ok()) << c.written << ": " << r.error;
        EXPECT_EQ(r.questions->at(0)->question, c.read) << c.written;
        EXPECT_EQ(r.questions->at(0)->answers->at(0).answer, "x" + c.read) << c.written;
    }
    // In an attribute too: the correctness is read after its references.
    BankReadResult r = Read(Bank("<record><Answers><Answer c=\"&#116;rue\" p=\"\">A</Answer></Answers></record>"));
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_TRUE(r.questions->at(0)->answers->at(0).isCorrect);
}

// A message quotes at most a short piece of a text, on one line, whatever the bank holds.
TEST_F(ReaderTest, MessagesQuoteAShortOneLinePieceOfAText) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    std::string long64k;
    while (long64k.size() < 64 * 1024) long64k += e;
    BankReadResult r = Read(Bank("<record><Question>" + long64k + "</Question><Bonus>" + long64k + "</Bonus><Answers/></record>"));
    std::string sixty;
    for (std::size_t i = 0; i < core::limits::kMaxQuotedChars; ++i) sixty += e;
    EXPECT_EQ(r.error, "record 1 (\"" + sixty + "...\"): \"Bonus\" is not a whole number: \"" + sixty + "...\"");

    log.Clear();
    ASSERT_TRUE(Read(Bank("<record><Question>Baris satu\nbaris dua" + long64k + "</Question><Video>v</Video><Answers/></record>")).Ok());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text.find('\n'), std::string::npos);
    EXPECT_NE(log.Lines()[0].text.find("The question is 'Baris satu\\nbaris dua" + e), std::string::npos);
    EXPECT_LT(log.Lines()[0].text.size(), 300u);

    // A picture name is a text like the others: a newline in it stays on the line of its note.
    BankReadResult missing = Read(Bank("<record><Image>gaj\nah</Image><Answers><Answer c=\"true\" p=\"a&#10;b\">x</Answer>"
                                       "</Answers></record>"));
    ASSERT_TRUE(missing.Ok()) << missing.error;
    EXPECT_EQ(missing.missingPictures, (std::vector<std::string>{"record 1: \"gaj\\nah\"", "record 1: \"a\\nb\""}));
}

// A read that keeps no bank says what a read that keeps one says, and shows the same questions:
// each record's fields written again over the question the one before it left, answers of
// every slot count, and a visitor that keeps a question keeps its answers.
TEST_F(ReaderTest, AVisitSeesWhatAReadKeeps) {
    const std::string three = R"(<record><Question>Tiga</Question><Image>kucing</Image><Followup>Ya</Followup>
        <Bonus>-5</Bonus><Time>7</Time><Answers><Answer c="true" p="kucing">A</Answer><Answer c="true" p="tiada">B</Answer>
        <Answer c="false" p="">C</Answer></Answers></record>)";
    const std::string blanks = R"(<record><Question>Kosong</Question><Answers>teks<Answer c="false" p="">D</Answer>
        <!-- nota --><Answer c="TRUE" p="kucing">E&amp;F</Answer></Answers></record>)";
    const std::string bare = "<record><Answers><Answer c=\"false\" p=\"\">G</Answer></Answers></record>";
    const std::string banks[] = {
        Bank(kOne),
        Bank(three + blanks + bare + three + "<x>" + bare + "</x>" + "<record><Video>v</Video><Answers/></record>"),
        Bank(three + "<record><Question>Q</Question><Bonus>x</Bonus><Answers/></record>" + bare),
        Bank(three + "<record><Question>&#0;</Question></record>"),
        Bank(""),
        Nested(core::limits::kMaxNesting + 1),
        // Broken at the very end, where a parse in place and a parse of a copy could differ.
        "<bank>", "<bank><", "<bank></", "<bank></bank", "<", "", "<b", Bank(bare) + "<", Bank(bare) + "<!",
        // Encodings that pugixml converts: UTF-16 and Latin-1 (whole, and broken at the end),
        // and a declaration that never ends.
        std::string("\xFF\xFE<\0b\0>\0<\0/\0b\0>\0", 16), std::string("\xFF\xFE<\0b\0>\0<\0/\0b\0>", 15),
        "<?xml version=\"1.0\" encoding=\"latin1\"?>" + Bank(bare) + "<",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><bank><record><Question>\xE9</Question><Answers/></record></bank>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><bank>\xE9<", "<?xml version", "<?xm",
    };
    auto sameQuestion = [](const Types::Question& a, const Types::Question& b) {
        ASSERT_TRUE(a.answers && b.answers);
        EXPECT_EQ(a.question, b.question);
        EXPECT_EQ(a.image, b.image);
        EXPECT_EQ(a.followup, b.followup);
        EXPECT_EQ(a.bonus, b.bonus);
        EXPECT_EQ(a.time, b.time);
        ASSERT_EQ(a.answers->size(), b.answers->size()) << a.question;
        for (std::size_t k = 0; k < a.answers->size(); ++k) {
            EXPECT_EQ((*a.answers)[k].answer, (*b.answers)[k].answer) << a.question << " " << k;
            EXPECT_EQ((*a.answers)[k].image, (*b.answers)[k].image) << a.question << " " << k;
            EXPECT_EQ((*a.answers)[k].isCorrect, (*b.answers)[k].isCorrect) << a.question << " " << k;
        }
    };
    for (const std::string& xml : banks) {
        SCOPED_TRACE(xml.substr(0, 160));
        for (bool controller : {true, false}) {
            core::Log keptLog;
            BankReadResult kept = ReadQuestionBank(xml, {controller, 2, &pictures}, keptLog);
            // One visitor copies what it sees, so that the reader fills the same answers again;
            // the other keeps the question it is given, answers and all.
            for (bool keep : {false, true}) {
                std::vector<Types::Question> seen;
                std::string text = xml;
                core::Log seenLog;
                BankReadResult visited =
                    VisitQuestionBank(text, {controller, 2, &pictures}, seenLog, [&](const Types::Question& q) {
                        seen.push_back(q);
                        if (!keep) seen.back().answers = std::make_shared<std::vector<Types::Answer>>(*q.answers);
                    });
                EXPECT_EQ(visited.questions, nullptr);
                EXPECT_EQ(visited.records, kept.records);
                EXPECT_EQ(visited.error, kept.error);
                EXPECT_EQ(visited.missingPictures, kept.missingPictures);
                ASSERT_EQ(seenLog.Lines().size(), keptLog.Lines().size());
                for (std::size_t i = 0; i < keptLog.Lines().size(); ++i) {
                    EXPECT_EQ(seenLog.Lines()[i].level, keptLog.Lines()[i].level);
                    EXPECT_EQ(seenLog.Lines()[i].text, keptLog.Lines()[i].text);
                }
                if (!kept.Ok()) {
                    EXPECT_TRUE(seen.empty());  // a bank that fails is never visited
                    continue;
                }
                ASSERT_EQ(seen.size(), kept.questions->size());
                for (std::size_t i = 0; i < seen.size(); ++i) sameQuestion(seen[i], *(*kept.questions)[i]);
            }
            if (!kept.Ok()) continue;
            // Without a visitor the bank is only checked.
            std::string text = xml;
            core::Log checkLog;
            BankReadResult checked = VisitQuestionBank(text, {controller, 2, &pictures}, checkLog);
            EXPECT_TRUE(checked.Ok());
            EXPECT_EQ(checked.records, kept.records);
            EXPECT_EQ(checkLog.Lines().size(), keptLog.Lines().size());
        }
    }
}

TEST(MessageTextTest, CutsOnACharacterAndEscapesControls) {
    const std::string sixty(core::limits::kMaxQuotedChars, 'x');
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"", ""},
        {"Kucing", "Kucing"},
        {sixty, sixty},
        {sixty + "y", sixty + "..."},
        {std::string(59, 'x') + "\xE2\x82\xAC" + "z", std::string(59, 'x') + "\xE2\x82\xAC..."},  // € kept whole
        {"a\nb\r\tc\\d", "a\\nb\\r\\tc\\\\d"},
        {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageText(c.text), c.message) << c.text;
}

TEST(CharacterXmlForbidsTest, NamesTheFirstForbiddenCharacter) {
    struct Case {
        std::string text;
        std::string forbidden;
    } cases[] = {
        {"Kucing\t\n\r", ""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\x9F\xBF\xEF\xBF\xBD", ""},  // é € 😀 U+D7FF U+FFFD
        {"\xE9t\xE9", ""},                                                      // no character at all: not ours to judge
        {std::string("a\0b", 3), "U+0000"},
        {"a\x1b", "U+001B"},
        {"\xED\xA0\x80", "U+D800"},
        {"\xED\xBF\xBF", "U+DFFF"},
        {"\xEF\xBF\xBE", "U+FFFE"},
    };
    for (const auto& c : cases) EXPECT_EQ(CharacterXmlForbids(c.text), c.forbidden) << MessageText(c.text);
}

TEST(PackagedPictureTest, ANameIsAKeyNeverAPath) {
    core::Resources pictures;
    pictures.Add(core::AssetKind::Picture, "Images/kucing");
    pictures.Add(core::AssetKind::Picture, "Images/a/b");
    pictures.Add(core::AssetKind::Picture, "x");
    EXPECT_EQ(PackagedPicture(&pictures, "kucing").key, "Images/kucing");
    const std::string bad[] = {"../x", "/etc/passwd", "a/b", "a\\b", std::string("kucing\0x", 8), "..", ".", "", "Kucing"};
    for (const std::string& name : bad) {
        EXPECT_FALSE(PackagedPicture(&pictures, name)) << name;
    }
    EXPECT_FALSE(PackagedPicture(nullptr, "kucing"));
}

}  // namespace
}  // namespace Zevrana
