// The XML question format as both readers read it: records at any depth, answer slots, whole
// numbers and booleans, pictures by name, the warnings, and reads that fail naming the record.
#include <gtest/gtest.h>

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
