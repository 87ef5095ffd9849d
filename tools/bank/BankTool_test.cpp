// bijak-bank from its command line: validate's lines and exit codes, dump's JSON, and write,
// whose banks read back as they were written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <sstream>

#include "core/Limits.hpp"
#include "tools/bank/BankTool.hpp"

namespace bank {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Drives the tool inside the test process: a test writes its input into a folder of its own, calls
// Run with a command line, then compares exit code, printed text or the files left behind. The
// fixture owns that folder and both streams, and Write returns a path that goes straight into Run.
// Since Run empties the streams first, a test that compares two outputs copies the earlier one
// before running again. Refused inputs are tables of Refusal, which ExpectRefused holds to the
// same promises for JSON and CSV. What write produces is checked by dumping it, so those tests
// rely on dump too.
class BankToolTest : public ::testing::Test {
public:
    // The process id and the test's name together make the folder unique, so tests running in
    // parallel processes do not see each other's files.
    BankToolTest() {
        dir = fs::temp_directory_path() / ("bijak-bank-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Creates dir on the way to images, so a later Write can open its file without making a
        // folder.
        fs::create_directories(dir / "images");
        // Only the name counts here: the tests expect "gajah" to be found as a picture although
        // the file's content is no PNG.
        std::ofstream(dir / "images" / "gajah.png") << "not read";
    }
    // Runs after a failed ASSERT as well, which leaves only the test body, so the folder goes away
    // either way.
    ~BankToolTest() override { fs::remove_all(dir); }
    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the path is handed to the tool. An existing file of the same name is replaced, which lets
    // the table tests reuse one name for case after case.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // Emptying both streams first makes out and err hold the last command's output alone. The call
    // is written bank::Run because the plain name would find this method again.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return bank::Run(args, out, err);
    }
    std::string Images() const { return (dir / "images").string(); }

    // Members are public because ExpectRefused, a free function, works on the fixture from
    // outside.
    fs::path dir;
    std::ostringstream out, err;
};

// One question with three answers: more than an --answer-objects of 2, fewer than the default of
// four, so the same bank gives a warning or none. The first answer and the question both name the
// picture "gajah", and the empty p attributes stand for no picture.
const char* kThreeSlots = R"(<bank><record><Question>Gajah besar.</Question><Image>gajah</Image><Bonus>100</Bonus>
<Time>10</Time><Followup>Gajah haiwan darat terbesar.</Followup><Answers><Answer c="true" p="gajah">Betul</Answer>
<Answer c="false" p="">Salah</Answer><Answer c="false" p="">Entah</Answer></Answers></record></bank>)";

// Exit codes as these cases fix them: 0 for a bank that reads, even with warnings; 1 for one that
// does not; 2 for a command line that makes no sense.
TEST_F(BankToolTest, ValidatePrintsTheLogOfTheReadAndTheVerdict) {
    std::string bank = Write("bank.xml", kThreeSlots);
    // Three answers against two answer objects: the warning names 3, the number that would be
    // enough, and the verdict stays ok.
    EXPECT_EQ(Run({"validate", bank, "--answer-objects", "2", "--images", Images()}), 0);
    EXPECT_EQ(out.str(),
              "warning: Some of the questions in the Xml file have more answers than the maximum number of Answer "
              "Objects you have in the game. Increase the number of Answer Objects to 3 to accomodate the extra "
              "answers. Read more about it in the documentation file.\nok: 1 questions\n");
    EXPECT_EQ(Run({"validate", bank, "--images", Images()}), 0);  // four buttons by default
    EXPECT_EQ(out.str(), "ok: 1 questions\n");
    // A name that is no picture: the game shows none, the designer is told.
    std::string typo = Write("typo.xml", std::string(kThreeSlots).replace(std::string(kThreeSlots).find("<Image>gajah"), 12, "<Image>gajahh"));
    EXPECT_EQ(Run({"validate", typo, "--images", Images()}), 0);
    EXPECT_EQ(out.str(), "warning: record 1: \"gajahh\": no such picture\nok: 1 questions\n");
    // The first record, with an empty Answers, passes without a message; the error has to count it
    // all the same and name record 2.
    std::string broken = Write("broken.xml", "<bank><record><Answers/></record><record><Bonus>x</Bonus></record></bank>");
    EXPECT_EQ(Run({"validate", broken}), 1);
    EXPECT_EQ(out.str(), "error: record 2: \"Bonus\" is not a whole number: \"x\"\n");
    // Three ways to get the command line wrong: no file, a count that is no number, and an unknown
    // command.
    EXPECT_EQ(Run({"validate"}), 2);
    EXPECT_EQ(Run({"validate", bank, "--answer-objects", "many"}), 2);
    EXPECT_EQ(Run({"check", bank}), 2);
}

TEST_F(BankToolTest, DumpShowsTheReadAsJsonWithPictureNames) {
    std::string bank = Write("bank.xml", kThreeSlots);
    // An ASSERT, since parsing the output of a failed run would only bury the real message; err is
    // printed with the failure.
    ASSERT_EQ(Run({"dump", bank, "--images", Images()}), 0) << err.str();
    Json d = Json::parse(out.str());
    EXPECT_EQ(d["ok"], true);
    EXPECT_TRUE(d["error"].is_null());
    // A reference into d, so d has to outlive it; the second dump is parsed into its own variable.
    const Json& q = d["questions"][0];
    EXPECT_EQ(q["image"], "gajah");
    EXPECT_EQ(q["answers"][0]["image"], "gajah");
    // An empty p attribute comes out as null, not as an empty name.
    EXPECT_TRUE(q["answers"][1]["image"].is_null());
    EXPECT_EQ(q["followup"], "Gajah haiwan darat terbesar.");
    EXPECT_EQ(q["bonus"], 100);
    // The category's reader leaves follow-ups and answer pictures out.
    ASSERT_EQ(Run({"dump", bank, "--images", Images(), "--category"}), 0);
    Json c = Json::parse(out.str());
    EXPECT_EQ(c["questions"][0]["followup"], "");
    EXPECT_TRUE(c["questions"][0]["answers"][0]["image"].is_null());
    // A bank that cannot be read still gives JSON on stdout, with ok false and the reason in
    // error, next to exit code 1. Scripts can parse the output either way.
    std::string broken = Write("broken.xml", "<bank>");
    EXPECT_EQ(Run({"dump", broken}), 1);
    Json b = Json::parse(out.str());
    EXPECT_EQ(b["ok"], false);
    EXPECT_NE(b["error"].get<std::string>().find("not well-formed XML"), std::string::npos);
}

// Two round trips: dump's own JSON back through write, and CSV through write into a dump.
TEST_F(BankToolTest, WrittenBanksDumpBackAsTheyWereGiven) {
    ASSERT_EQ(Run({"dump", Write("bank.xml", kThreeSlots), "--images", Images()}), 0);
    // A copy, because the next Run empties out.
    std::string dumped = out.str();
    std::string json = Write("bank.json", dumped);
    ASSERT_EQ(Run({"write", json, (dir / "again.xml").string()}), 0) << err.str();
    ASSERT_EQ(Run({"dump", (dir / "again.xml").string(), "--images", Images()}), 0);
    // Compares the whole text and not chosen fields, so a change in any value, in the log or in
    // the layout between the two dumps fails here.
    EXPECT_EQ(out.str(), dumped);

    // Five fields come first (question, picture, bonus, time, follow-up), then three for each
    // answer (text, correct, picture). The first row has 5 + 2 * 3 = 11 fields. Quoted commas stay
    // in their field, FALSE in capitals is accepted, and the blank line makes no question.
    std::string csv = Write("bank.csv",
                            "\"Epal berwarna biru, betul?\",gajah,50,8,\"Epal berwarna merah, hijau atau kuning.\","
                            "Betul,FALSE,,Salah,true,gajah\n\nPisang berwarna kuning.,,20,5,,Betul,true,,Salah,false,\n");
    ASSERT_EQ(Run({"write", csv, (dir / "csv.xml").string()}), 0) << err.str();
    ASSERT_EQ(Run({"dump", (dir / "csv.xml").string(), "--images", Images(), "--answer-objects", "2"}), 0);
    Json d = Json::parse(out.str());
    // An ASSERT, as the lines below index both questions.
    ASSERT_EQ(d["questions"].size(), 2u);
    EXPECT_EQ(d["questions"][0]["question"], "Epal berwarna biru, betul?");
    EXPECT_EQ(d["questions"][0]["image"], "gajah");
    EXPECT_EQ(d["questions"][0]["answers"][1]["isCorrect"], true);
    EXPECT_EQ(d["questions"][0]["answers"][1]["image"], "gajah");
    EXPECT_EQ(d["questions"][1]["bonus"], 20);
    // Two answers for two answer objects and a picture that exists: nothing is left to warn about.
    EXPECT_TRUE(d["log"].empty());

    // These two look for a part of the message only; the tables further down compare whole
    // messages.
    EXPECT_EQ(Run({"write", Write("bad.csv", "Soalan,,10.5,5,,A,true,\n"), (dir / "x.xml").string()}), 1);
    EXPECT_NE(err.str().find("bonus must be a whole number"), std::string::npos) << err.str();
    EXPECT_EQ(Run({"write", Write("bad2.csv", "Soalan,,10,5,,A,ya,\n"), (dir / "x.xml").string()}), 1);
    EXPECT_NE(err.str().find("line 1 (\"Soalan\"): answer 1: correct must be true or false"), std::string::npos)
        << err.str();
}

// A refused input: exit code 1, one message naming the file, the record and the field, and the
// output file as it was. `message` follows "bijak-bank: FILE: "; it is the whole message when it
// ends with a line break, its start otherwise.
struct Refusal {
    std::string input;
    std::string message;
};

// Each input is tried against two targets: one that does not exist and must not appear, and one
// with content that must survive. Together they show that a refusal happens before the output file
// is touched. The name's extension decides whether the input is given as JSON or CSV.
void ExpectRefused(BankToolTest& t, const std::string& name, const Refusal& c) {
    // Cut to 200 characters because one input holds 200,000 brackets.
    SCOPED_TRACE(c.input.substr(0, 200));
    const std::string in = t.Write(name, c.input);
    const fs::path fresh = t.dir / "fresh.xml", kept = t.dir / "kept.xml";
    // Written anew on each call, so a case that spoils the file does not fail the cases after it.
    std::ofstream(kept) << "an earlier bank";
    const std::string start = "bijak-bank: " + in + ": " + c.message;
    for (const fs::path& target : {fresh, kept}) {
        EXPECT_EQ(t.Run({"write", in, target.string()}), 1);
        const std::string said = t.err.str();
        // substr stops at the end of a shorter text, so a message that is too short fails the
        // comparison instead of throwing.
        EXPECT_EQ(said.substr(0, start.size()), start);
        // One line break in all: neither the texts quoted from the input nor a second finding may
        // add a line.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(t.out.str(), "");
    }
    EXPECT_FALSE(fs::exists(fresh));
    std::ifstream again(kept);
    // Stream buffer iterators read every byte, white space included, so even an added line break
    // would show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "an earlier bank");
}

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Holds a line break and is longer than a message may quote, so it tests escaping and cutting at
// once. Write's messages cut the quoted form to 60 characters, counting the opening quote, the two
// characters of \n and the three dots, and so end without a closing quote. Validate keeps 60
// characters of the text itself, then adds the dots and the closing quote.
const std::string kLong = "Baris satu\nbaris dua, dan teks yang panjang sekali sehingga dipotong di sini dan tidak lagi";

TEST_F(BankToolTest, WriteRefusesJsonOfEveryWrongShapeNamingTheQuestionAndTheField) {
    // The limits of a 32-bit signed integer; the message ends with the value as it was found.
    const std::string range = "must be a whole number from -2147483648 to 2147483647, found ";
    // Wraps the fields under test in a question that already has a text, so the expected message
    // names it in brackets after its number. Cases whose question text is missing or wrong are
    // written out in full and expect the number alone.
    auto one = [](const std::string& fields) { return R"({"questions": [{"question": "Gajah besar.", )" + fields + "}]}"; };
    // The numbers step just past each edge: 2147483648 and -2147483649 lie one outside the range,
    // 18446744073709551615 is the largest unsigned 64-bit value, and 1e300 fits a double but no
    // integer. 1e400 does not even fit a double, so it is refused as invalid JSON before any field
    // is looked at.
    const std::vector<Refusal> cases = {
        {R"({"questions": [1]})", "question 1: expected an object with \"question\", \"answers\" and the rest, found 1\n"},
        {R"({"questions": [{"question": "A", "answers": []}, null]})",
         "question 2: expected an object with \"question\", \"answers\" and the rest, found null\n"},
        {R"({"questions": {}})",
         "expected an object whose \"questions\" is a list of questions, as dump prints it; found \"questions\": {}\n"},
        {R"({"ok": true})",
         "expected an object whose \"questions\" is a list of questions, as dump prints it; found {\"ok\":true}\n"},
        {R"({"questions": [{"question": 5}]})", "question 1: \"question\" must be a text, found 5\n"},
        {one(R"("followup": null)"), "question 1 (\"Gajah besar.\"): \"followup\" must be a text, found null\n"},
        {one(R"("image": 5)"), "question 1 (\"Gajah besar.\"): \"image\" must be the name of a picture or null, found 5\n"},
        {one(R"("answers": 5)"), "question 1 (\"Gajah besar.\"): \"answers\" must be a list of answers, found 5\n"},
        {one(R"("answers": {"answer": "Betul"})"),
         "question 1 (\"Gajah besar.\"): \"answers\" must be a list of answers, found {\"answer\":\"Betul\"}\n"},
        {one(R"("bonus": "10")"), "question 1 (\"Gajah besar.\"): \"bonus\" " + range + "\"10\"\n"},
        {one(R"("bonus": 10.5)"), "question 1 (\"Gajah besar.\"): \"bonus\" " + range + "10.5\n"},
        {one(R"("bonus": 2147483648)"), "question 1 (\"Gajah besar.\"): \"bonus\" " + range + "2147483648\n"},
        {one(R"("bonus": -2147483649)"), "question 1 (\"Gajah besar.\"): \"bonus\" " + range + "-2147483649\n"},
        {one(R"("bonus": 18446744073709551615)"),
         "question 1 (\"Gajah besar.\"): \"bonus\" " + range + "18446744073709551615\n"},
        {one(R"("time": 1e300)"), "question 1 (\"Gajah besar.\"): \"time\" " + range + "1e+300\n"},
        {one(R"("time": [10])"), "question 1 (\"Gajah besar.\"): \"time\" " + range + "[10]\n"},
        {one(R"("answers": [1])"),
         "question 1 (\"Gajah besar.\"): answer 1: expected an object with \"answer\", \"isCorrect\" and \"image\", "
         "found 1\n"},
        {one(R"("answers": [{"answer": "Betul", "isCorrect": true}, {"answer": null}])"),
         "question 1 (\"Gajah besar.\"): answer 2: \"answer\" must be a text, found null\n"},
        {one(R"("answers": [{"isCorrect": "yes"}])"),
         "question 1 (\"Gajah besar.\"): answer 1: \"isCorrect\" must be true or false, found \"yes\"\n"},
        {one(R"("answers": [{"isCorrect": 1}])"),
         "question 1 (\"Gajah besar.\"): answer 1: \"isCorrect\" must be true or false, found 1\n"},
        {one(R"("answers": [{"image": false}])"),
         "question 1 (\"Gajah besar.\"): answer 1: \"image\" must be the name of a picture or null, found false\n"},
        // The record's text on one short line, however long and whatever it holds.
        {R"({"questions": [{"question": )" + Json(kLong).dump() + R"(, "time": "x"}]})",
         "question 1 (\"Baris satu\\nbaris dua, dan teks yang panjang sekali sehi...): \"time\" " + range +
             "\"x\"\n"},
        // The reader would refuse a bank holding these: write does not make one.
        {one(R"("followup": "a\u0001b")"),
         "question 1 (\"Gajah besar.\"): \"followup\" holds U+0001, a character XML does not allow in a text\n"},
        {R"({"questions": [{"question": "a\u0000b"}]})",
         "question 1 (\"a\\u0000b\"): \"question\" holds U+0000, a character XML does not allow in a text\n"},
        {one(R"("answers": [{"answer": "\uFFFF"}])"),
         "question 1 (\"Gajah besar.\"): answer 1: \"answer\" holds U+FFFF, a character XML does not allow in a text\n"},
        // Not JSON at all, and JSON nested too deep for anything to walk it, named where it went over.
        {R"({"questions": [)", "/: not valid JSON: "},
        {one(R"("bonus": 1e400)"), "/: not valid JSON: "},
        {one(R"("extra": )" + Repeat("[", 100'000) + Repeat("]", 100'000)),
         "/questions/0/extra" + Repeat("/0", core::limits::kMaxNesting - 3) + ": values nest more than " +
             std::to_string(core::limits::kMaxNesting) + " deep\n"},
    };
    // The nested case expects the path of the first value beyond the limit. The outer object, the
    // list, the question and the first bracket of "extra" are levels 1 to 4, so kMaxNesting - 3
    // further steps of /0 reach level kMaxNesting + 1.
    for (const Refusal& c : cases) ExpectRefused(*this, "bank.json", c);
}

TEST_F(BankToolTest, WriteRefusesBrokenCsvNamingTheLineAndTheField) {
    const std::string range = "must be a whole number from -2147483648 to 2147483647, found ";
    const std::vector<Refusal> cases = {
        // Quotes that the usual rules do not allow: nothing of the field is guessed.
        {"Gajah \"besar\",,10,5,,Betul,true,\n",
         "line 1, column 7 (field 1): a quote inside a field that does not start with one; put the whole field in "
         "quotes and write each quote inside it twice (\"\")\n"},
        {"Soalan,,10,5,\"Gajah\" besar,Betul,true,\n",
         "line 1, column 21 (field 5): text after the closing quote of a field; a quoted field ends at its closing "
         "quote, and a quote inside it is written twice (\"\")\n"},
        {"Soalan,,10,5,,Betul,true,\n\nSoalan,\"gajah,10,5,,Betul,true,\n",
         "line 3, column 8 (field 2): the quoted field that starts here is never closed\n"},
        // Lines as the file counts them: blank lines and line breaks inside a field count too.
        {"Soalan,,10,5,\"dua\r\nbaris\",Betul,true,\r\n\r\nGajah besar.,,x,5,,Betul,true,\r\n",
         "line 4 (\"Gajah besar.\"): bonus " + range + "\"x\"\n"},
        {"Soalan,,10\n", "line 1: expected question, picture, bonus, time, follow-up, then answer, correct, picture "
                          "for each answer; found 3 fields\n"},
        {"Soalan,,10,5,,Betul,true\n", "line 1: expected question, picture, bonus, time, follow-up, then answer, "
                                        "correct, picture for each answer; found 7 fields\n"},
        {"Gajah besar.,,10.5,5,,Betul,true,\n", "line 1 (\"Gajah besar.\"): bonus " + range + "\"10.5\"\n"},
        {"Gajah besar.,,1e400,5,,Betul,true,\n", "line 1 (\"Gajah besar.\"): bonus " + range + "\"1e400\"\n"},
        {"Gajah besar.,,10,2147483648,,Betul,true,\n", "line 1 (\"Gajah besar.\"): time " + range + "\"2147483648\"\n"},
        {"Gajah besar.,,10,nan,,Betul,true,\n", "line 1 (\"Gajah besar.\"): time " + range + "\"nan\"\n"},
        {"Gajah besar.,,10,5,,Betul,true,,Salah,ya,\n",
         "line 1 (\"Gajah besar.\"): answer 2: correct must be true or false, found \"ya\"\n"},
        {"\"" + kLong + "\",,10,5,,Betul,salah,\n",
         "line 1 (\"Baris satu\\nbaris dua, dan teks yang panjang sekali sehi...): answer 1: correct must be "
         "true or false, found \"salah\"\n"},
        {"Gajah besar.,,10,5,,Betul,true,gajah\x01\n",
         "line 1 (\"Gajah besar.\"): answer 1: picture holds U+0001, a character XML does not allow in a text\n"},
        {std::string("Gajah\0besar.,,10,5,,Betul,true,\n", 32),
         "line 1 (\"Gajah\\u0000besar.\"): question holds U+0000, a character XML does not allow in a text\n"},
    };
    // The last input is built with an explicit length of 32, because a plain literal would end at
    // its zero byte and the character under test would never reach the tool.
    for (const Refusal& c : cases) ExpectRefused(*this, "bank.csv", c);
}

TEST_F(BankToolTest, CsvQuotesLineBreaksAndByteOrderMarkReadAsASpreadsheetWritesThem) {
    // A byte order mark, CRLF, a lone CR, a blank line, a doubled quote inside a quoted field, a
    // line break and a comma inside one, an empty quoted field.
    const std::string csv =
        "\xEF\xBB\xBF\"Kata \"\"gajah\"\" ada lima huruf.\",,10,5,\"Dua\nbaris, satu koma\",Betul,TRUE,,\"\"\"\",false,\r\n"
        "\r\n"
        "Soalan kedua,gajah,20,8,,\"\",true,\"\"\r"
        "Soalan ketiga,,30,9,,Ya,true,";
    // The last row has no line break after it and ends in a comma: it still counts, with an empty
    // picture as its last field.
    ASSERT_EQ(Run({"write", Write("bank.csv", csv), (dir / "csv.xml").string()}), 0) << err.str();
    // Three, not four: the blank line between the first two rows is no question.
    EXPECT_EQ(out.str(), "wrote 3 questions to " + (dir / "csv.xml").string() + "\n");
    ASSERT_EQ(Run({"dump", (dir / "csv.xml").string(), "--images", Images(), "--answer-objects", "2"}), 0);
    Json d = Json::parse(out.str());
    ASSERT_EQ(d["questions"].size(), 3u);
    EXPECT_EQ(d["questions"][0]["question"], "Kata \"gajah\" ada lima huruf.");
    EXPECT_EQ(d["questions"][0]["followup"], "Dua\nbaris, satu koma");
    // Four quotes in the file: the outer pair encloses the field, the inner pair is one quote.
    EXPECT_EQ(d["questions"][0]["answers"][1]["answer"], "\"");
    EXPECT_EQ(d["questions"][0]["answers"][1]["isCorrect"], false);
    EXPECT_EQ(d["questions"][1]["image"], "gajah");
    // A quoted empty field keeps its place as an answer with an empty text; it is not dropped.
    EXPECT_EQ(d["questions"][1]["answers"][0]["answer"], "");
    EXPECT_EQ(d["questions"][2]["bonus"], 30);
    // Dump's JSON behind a byte order mark reads too.
    std::string dumped = out.str();
    ASSERT_EQ(Run({"write", Write("bank.json", "\xEF\xBB\xBF" + dumped), (dir / "json.xml").string()}), 0) << err.str();
    ASSERT_EQ(Run({"dump", (dir / "json.xml").string(), "--images", Images(), "--answer-objects", "2"}), 0);
    EXPECT_EQ(out.str(), dumped);
}

// Input that cannot be opened gives 2, output that cannot be written gives 1. Messages carry the
// path and the system's own wording, and stdout stays empty.
TEST_F(BankToolTest, FilesThatCannotBeReadOrWrittenAreNamed) {
    // A good bank, so the write cases that use it can fail only at their output.
    const std::string csv = Write("bank.csv", "Soalan,,10,5,,Betul,true,\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    std::vector<Case> cases = {
        {{"validate", dir.string()}, 2, "bijak-bank: \"" + dir.string() + "\" is a folder, not a file\n"},
        {{"write", dir.string(), (dir / "x.xml").string()}, 2,
         "bijak-bank: \"" + dir.string() + "\" is a folder, not a file\n"},
        {{"dump", (dir / "none.xml").string()}, 2,
         "bijak-bank: cannot read \"" + (dir / "none.xml").string() + "\": No such file or directory\n"},
        {{"write", csv, (dir / "none" / "x.xml").string()}, 1,
         "bijak-bank: cannot write \"" + (dir / "none" / "x.xml").string() + "\": No such file or directory\n"},
        {{"write", csv, dir.string()}, 1, "bijak-bank: cannot write \"" + dir.string() + "\": Is a directory\n"},
    };
    // A Linux device that opens normally and fails on writing with a full disk, so this case
    // covers errors that appear only after the file was opened. Systems without it skip the case.
    if (fs::exists("/dev/full")) {
        cases.push_back({{"write", csv, "/dev/full"}, 1, "bijak-bank: cannot write \"/dev/full\": No space left on device\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        EXPECT_EQ(Run(c.args), c.code);
        EXPECT_EQ(err.str(), c.message);
        // No "wrote" line may appear when the writing failed.
        EXPECT_EQ(out.str(), "");
    }
}

// validate prints one finding a line: whatever a bank's texts hold, no finding takes two.
TEST_F(BankToolTest, ValidateKeepsEachFindingOnOneShortLine) {
    struct Case {
        std::string bank;
        std::string printed;
    };
    // Closes the record that the cases open, with one right answer and no picture, so the only
    // finding is the one under test.
    const std::string tail = "<Answers><Answer c=\"true\" p=\"\">Betul</Answer></Answers></record></bank>";
    // Carriage return and attribute line break are written as character references because an XML
    // parser turns a literal CR LF into LF, and a literal line break in an attribute into a space.
    // The long name is 40 times six characters, and the 60 that are kept make ten of them.
    const std::vector<Case> cases = {
        {"<bank><record><Question>Q</Question><Image>ga\njah\tbesar\x7f</Image>" + tail,
         "warning: record 1: \"ga\\njah\\tbesar\\x7f\": no such picture\nok: 1 questions\n"},
        {"<bank><record><Question>Q</Question><Image>ga&#13;&#10;jah</Image>" + tail,
         "warning: record 1: \"ga\\r\\njah\": no such picture\nok: 1 questions\n"},
        {"<bank><record><Question>Q</Question><Answers><Answer c=\"true\" p=\"a&#10;b\">x</Answer></Answers></record></bank>",
         "warning: record 1: \"a\\nb\": no such picture\nok: 1 questions\n"},
        {"<bank><record><Question>Q</Question><Image>" + Repeat("gajah ", 40) + "</Image>" + tail,
         "warning: record 1: \"" + Repeat("gajah ", 10) + "...\": no such picture\nok: 1 questions\n"},
        {"<bank><record><Question>" + kLong + "</Question><Bonus>1\n0</Bonus>" + tail,
         "error: record 1 (\"Baris satu\\nbaris dua, dan teks yang panjang sekali sehingga ...\"): "
         "\"Bonus\" is not a whole number: \"1\\n0\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank.substr(0, 120));
        // The exit code is left unchecked here because the table mixes warnings, which give 0,
        // with an error, which gives 1.
        Run({"validate", Write("bank.xml", c.bank), "--images", Images()});
        EXPECT_EQ(out.str(), c.printed);
    }
}

}  // namespace
}  // namespace bank
