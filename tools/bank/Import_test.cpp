// bijak-bank import from its command line: Moodle XML and GIFT files made into banks that dump
// reads back, their pictures packaged under safe names, and every part a bank cannot hold
// listed by question.
#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/Limits.hpp"
#include "tools/bank/BankTool.hpp"
#include "tools/bank/Import.hpp"

namespace bank {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The environment variable wins; without it the tests have to start from the top of the source
// tree, since the fixtures and the shipped pictures are looked up below this path. The path itself
// is not checked here, so a wrong one first shows where a fixture is opened or imported.
fs::path Source() {
    const char* dir = std::getenv("BIJAK_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::current_path();
}

// Reads raw bytes, so pictures and banks can be compared exactly, NULs and line ends included. A
// file that cannot be opened gives an empty string and no error, as the stream then starts at its
// end.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Base64(const std::string& bytes) {
    // sodium's length macro counts the terminating NUL that sodium_bin2base64 writes, so the
    // buffer has to be that long: 1 byte gives 4 characters with padding plus the NUL, 5 in all.
    // The variant here and in the call below must be the same, or the buffer size and the text
    // would not agree.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // its NUL
    return out;
}

// Every file under `dir`, as paths relative to it.
std::set<std::string> FilesUnder(const fs::path& dir) {
    // A set makes the comparison independent of the order in which the file system lists its
    // entries. Only what is not a directory goes in, so an empty folder leaves no trace in the
    // result.
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_directory()) files.insert(fs::relative(e.path(), dir).string());
    }
    return files;
}

// Gives each test its own scratch folder and a way to run the tool in this process, with its two
// output streams caught in strings. Write puts an input file in the folder, Run starts the command
// line, and then Said reads the errors of that run while Dumped runs the tool again to read the
// bank back. The tests of plain helper functions use it too, though they need no folder.
class ImportTest : public ::testing::Test {
public:
    ImportTest() {
        // The process id keeps test programs that run side by side apart, and the test's name
        // keeps the tests of one program apart. gtest makes a new fixture object for each test
        // while that test is current, so current_test_info is not null here.
        dir = fs::temp_directory_path() / ("bijak-import-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before its destructor may have left a folder under the same process id
        // and name; old files in it would upset the exact listings that FilesUnder is compared
        // with.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~ImportTest() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the path is returned and the tool opens it. A file of
        // the same name is replaced, which the tables below rely on when their cases reuse a name.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    // Both streams are emptied first, so out and err hold the last run alone; whatever a test
    // wants from a run has to be read before the next one. The exit codes seen in these tests are
    // 0 for all carried over, 3 for written with findings, 1 for nothing written and 2 for a wrong
    // command line.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return bank::Run(args, out, err);
    }
    // The lines of the standard error, each without "bijak-bank: FILE: ".
    std::vector<std::string> Said(const std::string& file) const {
        std::vector<std::string> lines;
        std::istringstream in(err.str());
        const std::string prefix = "bijak-bank: " + file + ": ";
        for (std::string line; std::getline(in, line);) {
            // Searching backwards from position 0 can match only at the start of the line, which
            // makes this a prefix test. A line about some other file, or without the prefix, is
            // kept and marked "(elsewhere) ", so it breaks the comparison with the expected lines
            // and does not vanish unnoticed.
            lines.push_back(line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "(elsewhere) " + line);
        }
        return lines;
    }
    // The bank as dump reads it, a line a question: text | picture | follow-up | answers, the
    // right ones marked "*", their pictures after "@".
    std::vector<std::string> Dumped(const fs::path& bank, const fs::path& pictures) {
        // Streams of its own leave the fixture's out and err as the import left them, so Said can
        // still be called after this. The parameter called bank does not hide the namespace in the
        // call below, because a name before "::" is looked up among namespaces and types, not
        // variables.
        std::ostringstream o, e;
        // EXPECT and not ASSERT, since an ASSERT returns without a value and cannot stand in a
        // function that returns one. The work goes on after a failure, so the output of dump is
        // added to the message; Json::parse throws if that output is not JSON.
        EXPECT_EQ(bank::Run({"dump", bank.string(), "--images", pictures.string()}, o, e), 0) << o.str() << e.str();
        std::vector<std::string> lines;
        const Json d = Json::parse(o.str());
        for (const Json& q : d["questions"]) {
            // A picture that is null becomes "-", while an empty follow-up leaves two spaces
            // between its bars: text "T", no picture, no follow-up and a right answer "A" give "T
            // | - |  | A*;". The expected lines in the tests depend on these exact spaces.
            std::string line = q["question"].get<std::string>() + " | " +
                               (q["image"].is_null() ? "-" : q["image"].get<std::string>()) + " | " +
                               q["followup"].get<std::string>() + " |";
            for (const Json& a : q["answers"]) {
                // The star comes before the picture, and an answer that is a picture alone has an
                // empty text, so it reads " *@kucing-comel;" when it is right.
                line += " " + a["answer"].get<std::string>() + (a["isCorrect"].get<bool>() ? "*" : "") +
                        (a["image"].is_null() ? "" : "@" + a["image"].get<std::string>()) + ";";
            }
            lines.push_back(line);
        }
        // The dump's own log has to be empty as well: a bank that can be read but draws remarks
        // from the reader does not pass as a good import.
        EXPECT_TRUE(d["log"].empty()) << d["log"].dump();
        return lines;
    }

    fs::path dir;
    std::ostringstream out, err;
};

using Lines = std::vector<std::string>;

TEST_F(ImportTest, AMoodleQuizReadsBackWithItsPictureAndListsWhatItLeftOut) {
    const fs::path fixture = Source() / "tools" / "bank" / "fixtures" / "kuiz-moodle.xml";
    const fs::path bank = dir / "kuiz.xml";
    // 3 and not 0, because parts were left out although the bank was written. The test stops here
    // on any other code, since all that follows reads that bank.
    ASSERT_EQ(Run({"import", fixture.string(), bank.string()}), 3) << err.str();
    EXPECT_EQ(out.str(), "imported 4 questions to " + bank.string() + ", skipped 1 (Moodle XML; 1 picture in " +
                             (dir / "Images").string() + ")\n");
    // Questions are numbered by their place in the file, skipped ones included: "Warna bendera" is
    // question 5 here yet the fourth line of the dump below. The category belongs to no question,
    // so it is a note and is not counted in "skipped 1".
    EXPECT_EQ(Said(fixture.string()),
              (Lines{"note: category \"$course$/top/Kuiz Tahun 1\" ignored: a bank has no categories",
                     "question 4 (\"Keluarga saya\"): skipped: an essay question; a bank holds multiple-choice and "
                     "true-false questions",
                     "question 5 (\"Warna bendera\"): not carried over: partial marks: answer 2 (\"Merah dan putih\") "
                     "gives 50 % of the marks; it is imported as a wrong answer"}));
    EXPECT_EQ(Dumped(bank, dir / "Images"),
              (Lines{"Ibu negara Malaysia ialah Kuala Lumpur. | - | Kuala Lumpur ialah ibu negara Malaysia. | Betul*; Salah;",
                     "Negeri manakah yang paling utara di Semenanjung Malaysia? | - |  | Perlis*; Kedah; Johor; Melaka;",
                     "Apakah warna titik ini? | titik-merah |  | Biru; Merah*; Hijau; Kuning;",
                     "Apakah warna bendera Malaysia? | - |  | Merah, putih, biru dan kuning*; Merah dan putih; "
                     "Hijau dan hitam; Ungu;"}));
    // The picture as it was inside the file, byte for byte, and nothing else beside the bank.
    EXPECT_EQ(FilesUnder(dir), (std::set<std::string>{"kuiz.xml", "Images/titik-merah.png"}));
    EXPECT_EQ(Bytes(dir / "Images" / "titik-merah.png"), Bytes(fixture.parent_path() / "titik-merah.png"));
}

TEST_F(ImportTest, AGiftQuizReadsBackWithItsEscapesAndListsWhatItLeftOut) {
    const fs::path fixture = Source() / "tools" / "bank" / "fixtures" / "kuiz.gift";
    const fs::path bank = dir / "kuiz.xml";
    ASSERT_EQ(Run({"import", fixture.string(), bank.string()}), 3) << err.str();
    // Without pictures the summary names the format alone; the part with the picture count and the
    // folder, seen in the Moodle test above, is left out.
    EXPECT_EQ(out.str(), "imported 7 questions to " + bank.string() + ", skipped 1 (GIFT)\n");
    EXPECT_EQ(Said(fixture.string()),
              (Lines{"note: line 2: \"$CATEGORY: $course$/Kuiz Tahun 1\" ignored: a bank has no categories",
                     "question 6, line 22 (\"Keluarga saya\"): skipped: an essay question; a bank holds "
                     "multiple-choice and true-false questions",
                     "question 7, line 24 (\"Warna bendera\"): not carried over: partial marks: answer 2 (\"Merah dan "
                     "putih\") gives 50 % of the marks; it is imported as a wrong answer"}));
    EXPECT_EQ(Dumped(bank, dir / "Images"),
              (Lines{"Ibu negara Malaysia ialah Kuala Lumpur. | - |  | Betul*; Salah;",
                     "Negeri manakah yang paling utara di Semenanjung Malaysia? | - | Perlis ialah negeri yang paling "
                     "utara. | Perlis*; Kedah; Johor; Melaka;",
                     "Satu hari ada _____. | - |  | 24 jam*; 12 jam; 60 minit;",
                     "Tanda { dan } ialah tanda kurung kerinting. | - |  | Betul*; Salah;",
                     "2 + 3 = 5 | - |  | Betul*; Salah;",
                     "Apakah warna bendera Malaysia? | - |  | Merah, putih, biru dan kuning*; Merah dan putih; "
                     "Hijau dan hitam; Ungu;",
                     "Matahari terbit di sebelah barat. | - |  | Betul; Salah*;"}));
    EXPECT_EQ(FilesUnder(dir), (std::set<std::string>{"kuiz.xml"}));  // no pictures, no folder for them
}

// --- what is not carried over -------------------------------------------------------------------

std::string Moodle(const std::string& questions) { return "<?xml version=\"1.0\"?>\n<quiz>\n" + questions + "</quiz>\n"; }

// A multiple-choice question whose text is HTML, with the <file> elements of its pictures.
std::string Mc(const std::string& name, const std::string& html, const std::string& inside,
               const std::string& files = "") {
    // CDATA carries the HTML through the XML parser untouched, so its tags and entities are left
    // for the import's own HTML handling; the HTML must not hold "]]>", which would end the
    // section. The name, the answers and the files go in raw and have to be well-formed XML
    // already. The files sit beside the text inside <questiontext>, which makes them the pictures
    // of the question and not of an answer.
    return "<question type=\"multichoice\"><name><text>" + name +
           "</text></name><questiontext format=\"html\"><text><![CDATA[" + html + "]]></text>" + files +
           "</questiontext>" + inside + "</question>\n";
}

std::string A(const std::string& fraction, const std::string& text, const std::string& more = "") {
    return "<answer fraction=\"" + fraction + "\" format=\"html\"><text>" + text + "</text>" + more + "</answer>";
}

// An empty type leaves the attribute out altogether, which is how the "question with no type" case
// is made; it is not the same as type="".
std::string Typed(const std::string& type, const std::string& name) {
    return "<question" + (type.empty() ? std::string() : " type=\"" + type + "\"") + "><name><text>" + name +
           "</text></name><questiontext format=\"html\"><text>Soalan.</text></questiontext></question>\n";
}

std::string File(const std::string& name, const std::string& base64) {
    return "<file name=\"" + name + "\" path=\"/\" encoding=\"base64\">" + base64 + "</file>";
}

// These constants are built from each other while the program starts, and within one source file
// that happens from top to bottom. kRightWrong therefore has to stay above kGood, which copies it.
const std::string kRightWrong = A("100", "Betul") + A("0", "Salah");
// A question that imports without a finding. Put before questions that are all skipped, it keeps
// the bank from being empty, so the run ends with 3 and not 1, and it makes the first reported
// question number 2.
const std::string kGood = Mc("Ibu negara", "Ibu negara Malaysia ialah Kuala Lumpur.", kRightWrong);
const std::string kOnly = "; a bank holds multiple-choice and true-false questions";

// One row of the table below: a file, how its import must end and all it must say. The lines are
// compared as a whole and in order, so a finding too many, one too few or two swapped fail alike.
struct Report {
    const char* what;
    std::string file;  // its name: the extension is a hint only
    std::string text;
    int code;
    Lines lines;  // the standard error, each line after "bijak-bank: FILE: "
};

TEST_F(ImportTest, EveryPartNotCarriedOverIsListedByQuestion) {
    // Encoded from the real files when the test runs, so the cases hold pictures the import
    // accepts. This one becomes a.png in the picture case, the first usable picture, and is the
    // one kept.
    const std::string png = Base64(Bytes(Source() / "tools" / "bank" / "fixtures" / "titik-merah.png"));
    // A second valid picture, used as b.png. It has to be a good PNG too: only then does its line
    // say that the question text shows one picture, and not that the picture is damaged.
    const std::string gajah = Base64(Bytes(Source() / "content" / "pictures" / "Images" / "gajah.png"));
    // The order of lines is part of what is expected, and is not simply that of the answers. In
    // the marks case "banyak" of answer 5 is reported before the partial marks of answer 2, and in
    // the picture case b.png comes last, after the pictures that could not be used. Parts that are
    // empty say nothing: of two hints one has a text, so the line counts 1, and the empty
    // <incorrectfeedback> has no line.
    const std::vector<Report> cases = {
        {"kinds a bank cannot hold",
         "jenis.xml",
         Moodle(kGood + Typed("matching", "Padankan") + Typed("numerical", "Kira") + Typed("shortanswer", "Jawapan pendek") +
                Typed("multianswer", "Isi tempat kosong") + Typed("description", "Arahan") + Typed("ddwtos", "Seret") +
                Typed("", "Tiada jenis") + Typed("kuiz-lain", "Lain")),
         3,
         {"question 2 (\"Padankan\"): skipped: a matching question" + kOnly,
          "question 3 (\"Kira\"): skipped: a numerical question" + kOnly,
          "question 4 (\"Jawapan pendek\"): skipped: a short-answer question" + kOnly,
          "question 5 (\"Isi tempat kosong\"): skipped: an embedded-answers (cloze) question" + kOnly,
          "question 6 (\"Arahan\"): skipped: a description, which asks nothing" + kOnly,
          "question 7 (\"Seret\"): skipped: a drag-and-drop into text question" + kOnly,
          "question 8 (\"Tiada jenis\"): skipped: a question with no type" + kOnly,
          "question 9 (\"Lain\"): skipped: a question of type \"kuiz-lain\"" + kOnly}},
        {"nothing that can be imported", "esei.xml", Moodle(Typed("essay", "Esei")), 1,
         {"question 1 (\"Esei\"): skipped: an essay question" + kOnly,
          "nothing to import: 1 question skipped and none carried over; no bank written"}},
        {"marks, penalties and feedback of answers",
         "markah.xml",
         Moodle(Mc("Negeri", "Negeri manakah di utara?",
                   A("100", "Perlis") + A("50", "Kedah") + A("-33.33333", "Johor") +
                       A("0", "Melaka", "<feedback format=\"html\"><text>Melaka di selatan.</text></feedback>") +
                       A("banyak", "Pahang"))),
         3,
         {"question 1 (\"Negeri\"): not carried over: the marks of answer 5, \"banyak\", which are no number; it is "
          "imported as a wrong answer",
          "question 1 (\"Negeri\"): not carried over: partial marks: answer 2 (\"Kedah\") gives 50 % of the marks; it "
          "is imported as a wrong answer",
          "question 1 (\"Negeri\"): not carried over: the penalty of answer 3 (\"Johor\"), -33.33333 % of the marks; "
          "it is imported as a wrong answer",
          "question 1 (\"Negeri\"): not carried over: the feedback of answer 4 (\"Melaka\")",
          "question 1 (\"Negeri\"): not carried over: answer 5 (\"Pahang\"): the quiz shows 4 answers "
          "(--answer-objects)"}},
        {"feedback of the whole question, hints, tags and an element of no known meaning",
         "maklum.xml",
         Moodle(Mc("Ibu negara", "Ibu negara Malaysia ialah Kuala Lumpur.",
                   kRightWrong +
                       "<correctfeedback><text>Bagus!</text></correctfeedback><incorrectfeedback><text></text>"
                       "</incorrectfeedback><hint><text>Fikir dahulu.</text></hint><hint><text></text></hint>"
                       "<tags><tag><text>geografi</text></tag></tags><usecase>1</usecase>")),
         3,
         {"question 1 (\"Ibu negara\"): not carried over: the feedback for a right answer (\"Bagus!\")",
          "question 1 (\"Ibu negara\"): not carried over: its <usecase>, which a bank has no place for",
          "question 1 (\"Ibu negara\"): not carried over: the hints (1)",
          "question 1 (\"Ibu negara\"): not carried over: the tags geografi"}},
        {"more answers than the quiz shows, the right one last",
         "buah.xml",
         Moodle(Mc("Buah", "Buah manakah berwarna kuning?",
                   A("0", "Epal") + A("0", "Anggur") + A("0", "Tembikai") + A("0", "Ceri") + A("0", "Limau") +
                       A("100", "Pisang"))),
         3,
         {"question 1 (\"Buah\"): not carried over: answer 4 (\"Ceri\"): the quiz shows 4 answers (--answer-objects)",
          "question 1 (\"Buah\"): not carried over: answer 5 (\"Limau\"): the quiz shows 4 answers (--answer-objects)"}},
        {"no right answer, marks shared, no answers",
         "tiada.xml",
         Moodle(kGood + Mc("Salah semua", "Soalan tanpa jawapan betul.", A("0", "Satu") + A("0", "Dua")) +
                Mc("Dikongsi", "Pilih dua negeri di utara.", A("50", "Kedah") + A("50", "Perlis") + A("-100", "Johor")) +
                Mc("Kosong", "Soalan tanpa jawapan.", "")),
         3,
         {"question 2 (\"Salah semua\"): skipped: no answer gives full marks, so none would be right in the quiz",
          "question 3 (\"Dikongsi\"): skipped: no answer gives full marks, so none would be right in the quiz (the "
          "marks are shared: 50 %, 50 %)",
          "question 4 (\"Kosong\"): skipped: it has no answers"}},
        {"formatting, characters this tool does not know, Markdown",
         "format.xml",
         Moodle(Mc("Gajah", "<p>Gajah ialah haiwan <b>terbesar</b> di darat.</p><ul><li>Betul?</li></ul>"
                   "<table><tr><td>x</td></tr></table><p>Simbol &alpha;&nbsp;&amp; &beta;.</p>",
                   kRightWrong) +
                "<question type=\"truefalse\"><name><text>Md</text></name><questiontext format=\"markdown\"><text>"
                "Kucing **suka** ikan.</text></questiontext>" + A("100", "true") + A("0", "false") + "</question>"),
         3,
         {"question 1 (\"Gajah\"): not carried over: the formatting of the question text: <b>, <ul>, <li>, <table>, "
          "<tr>, <td>",
          "question 1 (\"Gajah\"): not carried over: the characters &alpha;, &beta; in the question text, kept as "
          "written: this tool does not know them",
          "question 2 (\"Md\"): not carried over: the Markdown formatting of the question text, kept as written"}},
        {"pictures that are not PNG, damaged, missing, outside the file, one too many",
         "gambar.xml",
         Moodle(Mc("Gambar", "<p>Apakah ini?</p><img src=\"@@PLUGINFILE@@/a.png\"><img src=\"@@PLUGINFILE@@/b.png\">"
                             "<img src=\"@@PLUGINFILE@@/foto.jpg\"><img src=\"@@PLUGINFILE@@/anim.gif\">"
                             "<img src=\"@@PLUGINFILE@@/rosak.png\"><img src=\"@@PLUGINFILE@@/separuh.png\">"
                             "<img src=\"@@PLUGINFILE@@/tiada.png\"><img src=\"https://contoh.my/c.png\">",
                   kRightWrong,
                   File("a.png", png) + File("b.png", gajah) + File("foto.jpg", "/9j/4AAQSkZJRgABAQA=") +
                       File("anim.gif", "R0lGODlhAQABAA==") + File("rosak.png", "iVBORw0K!!!!") +
                       File("separuh.png", "iVBORw0KGgpqdW5ranVuaw=="))),
         3,
         {"question 1 (\"Gambar\"): not carried over: the picture \"foto.jpg\" in the question text: a JPEG picture; "
          "only PNG pictures are packaged",
          "question 1 (\"Gambar\"): not carried over: the picture \"anim.gif\" in the question text: a GIF picture; "
          "only PNG pictures are packaged",
          "question 1 (\"Gambar\"): not carried over: the picture \"rosak.png\" in the question text: its base64 text "
          "is damaged, so it cannot be decoded",
          "question 1 (\"Gambar\"): not carried over: the picture \"separuh.png\" in the question text: a damaged "
          "PNG: it has no header after its signature",
          "question 1 (\"Gambar\"): not carried over: the picture \"tiada.png\" in the question text: the file holds "
          "no picture of that name",
          "question 1 (\"Gambar\"): not carried over: the picture \"https://contoh.my/c.png\" in the question text: "
          "it is not inside the file",
          "question 1 (\"Gambar\"): not carried over: the picture \"b.png\" in the question text: the question text "
          "shows one picture"}},
        {"a character the bank cannot hold", "kawalan.xml",
         Moodle(kGood + Mc("Kawalan", "Soalan&#1;ini.", kRightWrong)), 3,
         {"question 2 (\"Kawalan\"): skipped: the question text holds U+0001, a character XML does not allow in a "
          "text"}},
        {"GIFT questions a bank cannot hold, and GIFT it cannot read",
         "lain.gift",
         "::Padan::Padankan bunyi haiwan. {=kucing -> meow =lembu -> moo}\n\n"
         "::Nombor::Berapakah 2 + 2? {#4}\n\n"
         "Arahan: jawab semua soalan.\n\n"
         "::Terbuka::Soalan {=a ~b\n\n"
         "::Dua::Pilih {=a ~b} dan {=c ~d}\n\n"
         "::Kurung::Soalan {=a {b} ~c}\n\n"
         "::Tanpa penutup Soalan {T}\n\n"
         "::Pendek::Apakah ibu negara Malaysia? {=Kuala Lumpur =KL}\n\n"
         "::Tanda::Soalan {Kuala Lumpur}\n\n"
         "::Ibu negara::Ibu negara Malaysia ialah Kuala Lumpur. {T}\n",
         3,
         {"question 1, line 1 (\"Padan\"): skipped: a matching question" + kOnly,
          "question 2, line 3 (\"Nombor\"): skipped: a numerical question" + kOnly,
          "question 3, line 5 (\"Arahan: jawab semua soalan.\"): skipped: a description, which asks nothing: it has "
          "no answers in { }",
          "question 4, line 7 (\"Terbuka\"): skipped: its answers, which start with \"{\", are never closed with \"}\"",
          "question 5, line 9 (\"Dua\"): skipped: more than one set of answers in { }, as an embedded-answers "
          "question has; a bank's question has one",
          "question 6, line 11 (\"Kurung\"): skipped: a \"{\" inside its answers; write \\{ for a brace in a text",
          "question 7, line 13 (\"::Tanpa penutup Soalan {T}\"): skipped: its title, which starts with \"::\", is "
          "never closed",
          "question 8, line 15 (\"Pendek\"): skipped: a short-answer question" + kOnly,
          "question 9, line 17 (\"Tanda\"): skipped: its answers in { } start with neither \"=\" (a right one) nor "
          "\"~\" (a wrong one)"}},
        {"GIFT in HTML, feedback and marks",
         "html.gift",
         "[html]<p>Ini <b>gajah</b>.<img src=\"gajah.png\"></p>{T}\n\n"
         "::Negeri::Negeri manakah di utara? {=Perlis#Betul! ~%-50%Johor ~Kedah ~%abc%Melaka}\n\n"
         "::Betul salah::Kucing boleh terbang. {F#Kucing tidak bersayap.}\n",
         3,
         {"question 1, line 1 (\"Ini gajah.\"): not carried over: the formatting of the question text: <b>",
          "question 1, line 1 (\"Ini gajah.\"): not carried over: the picture \"gajah.png\" in the question text: a "
          "GIFT file holds no pictures",
          "question 2, line 3 (\"Negeri\"): not carried over: the marks of answer 4, \"abc\", which are no number; "
          "it is imported as a wrong answer",
          "question 2, line 3 (\"Negeri\"): not carried over: the feedback of answer 1 (\"Perlis\")",
          "question 2, line 3 (\"Negeri\"): not carried over: the penalty of answer 2 (\"Johor\"), -50 % of the "
          "marks; it is imported as a wrong answer",
          "question 3, line 5 (\"Betul salah\"): not carried over: the feedback of its answers"}},
    };
    for (const Report& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string in = Write(c.file, c.text);
        const fs::path bank = dir / "bank.xml";
        // The cases share one folder and one bank name; without this the bank of the case before
        // would satisfy the check for a written bank, or break the one for none.
        fs::remove(bank);
        // EXPECT lets the remaining cases run after a failure, and the trace above says which case
        // it was.
        EXPECT_EQ(Run({"import", in, bank.string()}), c.code) << err.str();
        EXPECT_EQ(Said(in), c.lines);
        // A bank exists exactly when the code is not 1: findings alone never keep it from being
        // written, and a file with nothing to import leaves none behind.
        EXPECT_EQ(fs::exists(bank), c.code != 1);
        if (c.code != 1) {
            // The summary counts what the lines say was skipped, and the bank holds the rest.
            std::size_t skipped = 0;
            // The comparison adds 0 or 1. The ")" in the pattern closes the question's name, so
            // only lines about a question count, and not "nothing to import: 1 question skipped".
            // The first case has eight such lines, so the summary must hold ", skipped 8 (".
            for (const std::string& line : c.lines) skipped += line.find("): skipped: ") != std::string::npos;
            EXPECT_NE(out.str().find(", skipped " + std::to_string(skipped) + " ("), std::string::npos) << out.str();
            std::ostringstream o, e;
            // Leaving parts out must still give a bank that validate accepts, pictures included.
            // No --pictures was given, so they are in "Images" beside the bank.
            EXPECT_EQ(bank::Run({"validate", bank.string(), "--images", (dir / "Images").string()}, o, e), 0) << o.str();
        }
    }
}

TEST_F(ImportTest, TextsReadAsTheQuizShowsThem) {
    // The question's entities sit in CDATA and are decoded once, as HTML. The answers pass through
    // two layers: XML turns "&lt;p&gt;Ya&lt;/p&gt;" into a paragraph, and the HTML handling then
    // leaves "Ya". The plain_text question skips the second layer, so its <b> stays as visible
    // characters, though its run of spaces still becomes one.
    const std::string moodle = Moodle(
        Mc("Teks", "<p dir=\"ltr\">Gajah   ialah\n haiwan <span style=\"color:red\">besar</span>.</p><p>Baris&nbsp;dua"
                   "<br>baris tiga<!-- nota guru --></p><script>alert(1)</script>3 &lt; 5 &amp;&amp; 5 &gt; 3 &#8211; "
                   "&#x1F418; &#150; &eacute;",
           A("100", "&lt;p&gt;Ya&lt;/p&gt;") + A("0", "Tidak &amp; bukan")) +
        "<question type=\"truefalse\"><name><text>Teks biasa</text></name><questiontext format=\"plain_text\"><text>"
        "Ikan &lt;b&gt;hidup&lt;/b&gt; di dalam   air.</text></questiontext>" + A("0", "true") + A("100", "false") +
        "</question>");
    const fs::path bank = dir / "bank.xml";
    ASSERT_EQ(Run({"import", Write("teks.xml", moodle), bank.string()}), 3) << err.str();
    // Only the script is reported, and its content does not reach the text. Paragraphs, line
    // breaks, the styled span and the HTML comment are handled without a finding, so the code 3
    // above comes from this one line.
    EXPECT_EQ(Said((dir / "teks.xml").string()),
              (Lines{"question 1 (\"Teks\"): not carried over: the formatting of the question text: <script>"}));
    // Paragraphs and <br> become line breaks, and &nbsp; becomes an ordinary space. &#8211; is
    // U+2013 itself; &#150; gives the same dash, because HTML reads the numbers 128 to 159 as
    // Windows-1252 characters where that table has one.
    EXPECT_EQ(Dumped(bank, dir / "Images"),
              (Lines{"Gajah ialah haiwan besar.\nBaris dua\nbaris tiga\n3 < 5 && 5 > 3 \u2013 \U0001F418 \u2013 \u00e9 "
                     "| - |  | Ya*; Tidak & bukan;",
                     "Ikan <b>hidup</b> di dalam air. | - |  | Betul; Salah*;"}));
}

// --- pictures -----------------------------------------------------------------------------------

TEST_F(ImportTest, PictureNamesFromTheFileBecomeSafeNames) {
    // The last two rows test the limit of 40. A hundred "a" are cut to 40. Thirty-nine "b" and "
    // c" make 41 characters once the space is a '-'; the cut leaves the '-' at the end, and it has
    // to go too, so 39 remain.
    const struct {
        std::string file;
        std::string name;
    } cases[] = {
        {"../../etc/x.png", "etc-x"},
        {"/abs.png", "abs"},
        {"Gambar Gajah.PNG", "gambar-gajah"},
        {"gajah \u00fc besar.png", "gajah-besar"},
        {"\u65e5\u672c.png", "gambar"},
        {"..png", "gambar"},
        {"", "gambar"},
        {"C:\\Users\\guru\\Kucing_Comel.png", "c-users-guru-kucing-comel"},
        {"kucing.tar.gz", "kucing-tar"},
        {"IMG_0001.JPEG", "img-0001"},
        {"nama.tanpa-sambungan-panjang", "nama-tanpa-sambungan-panjang"},
        {std::string(100, 'a') + ".png", std::string(40, 'a')},
        {std::string(39, 'b') + " c.png", std::string(39, 'b')},
    };
    for (const auto& c : cases) EXPECT_EQ(SafePictureName(c.file), c.name) << c.file;
}

TEST_F(ImportTest, PicturesArePackagedInsideTheirFolderOnlyAndNamedOnce) {
    const fs::path images = Source() / "content" / "pictures" / "Images";
    // Four pictures with different bytes, since the naming depends on whether two pictures of one
    // name are the same or not.
    const std::string gajah = Base64(Bytes(images / "gajah.png")), kucing = Base64(Bytes(images / "kucing.png")),
                      itik = Base64(Bytes(images / "itik.png")), ikan = Base64(Bytes(images / "ikan.png"));
    auto pictured = [](const std::string& name, const std::string& file, const std::string& base64,
                       const std::string& answers = kRightWrong) {
        return Mc(name, "<p>Haiwan apakah ini?</p><img src=\"@@PLUGINFILE@@/" + file + "\">", answers,
                  "<file name=\"" + file + "\" path=\"/\" encoding=\"base64\">" + base64 + "</file>");
    };
    // Names with paths, spaces and letters from outside ASCII; two pictures of one name; one
    // picture twice; a picture in an answer, in a folder of the file.
    const std::string moodle = Moodle(
        pictured("Satu", "../../etc/x.png", gajah) + pictured("Dua", "/abs.png", kucing) +
        pictured("Tiga", "gambar gajah \u00fc.png", gajah) + pictured("Empat", "image.png", itik) +
        pictured("Lima", "image.png", ikan) + pictured("Enam", "image.png", itik) +
        Mc("Tujuh", "Yang manakah kucing?",
           A("100", "&lt;img src=\"@@PLUGINFILE@@/jawapan/kucing%20comel.png\"&gt;",
             "<file name=\"kucing comel.png\" path=\"/jawapan/\" encoding=\"base64\">" + kucing + "</file>") +
               A("0", "Itik")));
    // This path hides the fixture's stream of the same name for the rest of the test. Run is a
    // member and still writes its summary to the stream.
    const fs::path out = dir / "hasil" / "bank.xml";
    // The bank's folder is made beforehand, while the folder given with --pictures does not exist
    // yet: the import has to create that one itself.
    fs::create_directories(out.parent_path());
    // 0 and not 3: giving a picture another name is no loss and is not reported.
    ASSERT_EQ(Run({"import", Write("gambar.xml", moodle), out.string(), "--pictures", (dir / "gambar").string()}), 0)
        << err.str();
    EXPECT_EQ(err.str(), "");
    // Bytes are shared only under one base name. The elephant is packaged twice, as etc-x and
    // gambar-gajah, because its names differ. Of the three called image.png, the first and third
    // are the same duck and share image.png, and the fish between them gets the suffix -2.
    EXPECT_EQ(FilesUnder(dir), (std::set<std::string>{"gambar.xml", "hasil/bank.xml", "gambar/etc-x.png",
                                                      "gambar/abs.png", "gambar/gambar-gajah.png", "gambar/image.png",
                                                      "gambar/image-2.png", "gambar/kucing-comel.png"}));
    EXPECT_EQ(Bytes(dir / "gambar" / "image.png"), Bytes(images / "itik.png"));
    EXPECT_EQ(Bytes(dir / "gambar" / "image-2.png"), Bytes(images / "ikan.png"));
    EXPECT_EQ(Dumped(out, dir / "gambar"),
              (Lines{"Haiwan apakah ini? | etc-x |  | Betul*; Salah;", "Haiwan apakah ini? | abs |  | Betul*; Salah;",
                     "Haiwan apakah ini? | gambar-gajah |  | Betul*; Salah;",
                     "Haiwan apakah ini? | image |  | Betul*; Salah;", "Haiwan apakah ini? | image-2 |  | Betul*; Salah;",
                     "Haiwan apakah ini? | image |  | Betul*; Salah;",
                     "Yang manakah kucing? | - |  | *@kucing-comel; Itik;"}));

    // Again into the same folder: the same pictures are there already, and nothing changes.
    ASSERT_EQ(Run({"import", (dir / "gambar.xml").string(), out.string(), "--pictures", (dir / "gambar").string()}), 0)
        << err.str();
    // Another picture under a name that is taken: refused before anything is written.
    std::ofstream(dir / "gambar" / "abs.png", std::ios::binary | std::ios::trunc) << "gambar lain";
    // The bank and etc-x.png are removed so that finding either of them afterwards proves a write.
    // etc-x is the first picture and abs the second, so an import that checked the names one by
    // one while writing would have put etc-x.png back before it met the clash.
    fs::remove(out);
    fs::remove(dir / "gambar" / "etc-x.png");
    EXPECT_EQ(Run({"import", (dir / "gambar.xml").string(), out.string(), "--pictures", (dir / "gambar").string()}), 1);
    // The message names the picture in the way and not the imported file, so it is compared whole
    // and not through Said, which would mark it "(elsewhere) ".
    EXPECT_EQ(err.str(), "bijak-bank: " + (dir / "gambar" / "abs.png").string() +
                             ": another file is there already; it is not overwritten, and nothing was written (move it "
                             "away, or give another folder with --pictures)\n");
    EXPECT_EQ(Bytes(dir / "gambar" / "abs.png"), "gambar lain");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(dir / "gambar" / "etc-x.png"));
    // A link of that name is no picture either, wherever it points.
    fs::remove(dir / "gambar" / "abs.png");
    // The link points to a file that does not exist. Opening abs.png for writing would follow it
    // and create elsewhere.png outside the pictures folder, which is what the check after the run
    // looks for.
    fs::create_symlink(dir / "elsewhere.png", dir / "gambar" / "abs.png");
    EXPECT_EQ(Run({"import", (dir / "gambar.xml").string(), out.string(), "--pictures", (dir / "gambar").string()}), 1);
    EXPECT_FALSE(fs::exists(dir / "elsewhere.png"));
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ImportTest, APictureLargerThanTheLimitIsNotDecoded) {
    // A PNG's signature and header, then zeros past the limit.
    std::string big("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // One byte past the limit, the smallest size that must be turned down. The 16 bytes at the
    // front are a true signature and the start of a header, so the size is what is wrong with it
    // and not the kind of file.
    big.resize(core::limits::kMaxImportPictureBytes + 1, '\0');
    const std::string moodle = Moodle(Mc("Besar", "<img src=\"@@PLUGINFILE@@/besar.png\">Gambar besar.", kRightWrong,
                                         File("besar.png", Base64(big))));
    ASSERT_EQ(Run({"import", Write("besar.xml", moodle), (dir / "bank.xml").string()}), 3) << err.str();
    // The question is still imported, without its picture, which is why the code is 3. The text
    // says 8 MiB outright, so changing kMaxImportPictureBytes means changing this line as well.
    EXPECT_EQ(Said((dir / "besar.xml").string()),
              (Lines{"question 1 (\"Besar\"): not carried over: the picture \"besar.png\" in the question text: larger "
                     "than the 8 MiB a packaged picture may be"}));
    // With no picture left to package, the folder for them is not made either.
    EXPECT_FALSE(fs::exists(dir / "Images"));
}

// --- which reader, refusals, options -------------------------------------------------------------

TEST_F(ImportTest, TheReaderIsChosenByContentAndTheExtensionBreaksATie) {
    // Read by columns: the question, no picture, bonus 20, time 5, no follow-up, then "Betul"
    // right and "Salah" wrong, each with an empty picture field.
    const std::string csv = "Pisang berwarna kuning.,,20,5,,Betul,true,,Salah,false,\n";
    const std::string gift = "Pisang berwarna kuning. {T}\n";
    // The kind is the name the summary gives in brackets, which is how the test sees which reader
    // was used. The last row starts with a byte order mark and blanks before the XML, under the
    // extension .csv: the content is plain enough that the name has no say.
    struct Case {
        const char* file;
        std::string text;
        std::string kind;
    } cases[] = {
        {"a.txt", csv, "CSV"},     // reads as CSV only
        {"a.csv", gift, "GIFT"},   // reads as GIFT only
        {"a", gift, "GIFT"},
        {"a.gift", "Soalan {T},,10,5,,Betul,true,\n", "GIFT"},  // both: the extension decides
        {"a.csv", "Soalan {T},,10,5,,Betul,true,\n", "CSV"},
        {"a.csv", "\xEF\xBB\xBF  \n<?xml version=\"1.0\"?><quiz>" + kGood + "</quiz>", "Moodle XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        EXPECT_EQ(Run({"import", Write(c.file, c.text), (dir / "bank.xml").string()}), 0) << err.str();
        EXPECT_NE(out.str().find(", skipped 0 (" + c.kind + ")"), std::string::npos) << out.str();
    }
    // CSV as write reads it: the same bank, its own bonus and time.
    ASSERT_EQ(Run({"write", Write("w.csv", csv), (dir / "write.xml").string()}), 0);
    // 999 must have no effect: a CSV question brings its own bonus, 20 here, and the options only
    // fill in for formats that have none. Were it applied, the two banks compared below would
    // differ.
    ASSERT_EQ(Run({"import", Write("i.csv", csv), (dir / "import.xml").string(), "--bonus", "999"}), 0);
    EXPECT_EQ(Bytes(dir / "write.xml"), Bytes(dir / "import.xml"));
}

TEST_F(ImportTest, FilesThatCannotBeImportedAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* file;
        std::string text;
        int code;
        std::string message;  // after "bijak-bank: FILE: "
    } cases[] = {
        {"a.xml", "<quiz><question>", 1, "not well-formed XML: Start-end tags mismatch at character 15\n"},
        {"a.xml", "<bank><record/></bank>", 1,
         "expected Moodle XML, whose root is <quiz>; found <bank>, which looks like a bank: validate and dump read "
         "those\n"},
        {"a.xml", "<quiz>" + [] {
             // Every element is closed, so the file is well-formed and can be refused for its
             // depth alone. At 100,000 levels, code that called itself once for each level would
             // need as many stack frames, so the limit of 256 has to take effect before any such
             // walk.
             std::string deep;
             for (int i = 0; i < 100'000; ++i) deep += "<b>";
             for (int i = 0; i < 100'000; ++i) deep += "</b>";
             return deep;
         }() + "</quiz>",
         1, "elements nested more than 256 deep; a question file nests a few\n"},
        {"a.gift", "// hanya komen\n\n$CATEGORY: kosong\n", 1,
         "note: line 3: \"$CATEGORY: kosong\" ignored: a bank has no categories\nbijak-bank: FILE: nothing to import: "
         "no question in it as GIFT writes one; no bank written\n"},
        {"a.csv", "Soalan,,10\n", 1,
         "line 1: expected question, picture, bonus, time, follow-up, then answer, correct, picture for each "
         "answer; found 3 fields\n"},
        {"a.gift", std::string(200'000, '{'), 1,
         "question 1, line 1: skipped: its answers, which start with \"{\", are never closed with \"}\"\nbijak-bank: FILE: "
         "nothing to import: 1 question skipped and none carried over; no bank written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        const std::string in = Write(c.file, c.text);
        std::string message = c.message;
        // Replaces each FILE, since a message of two lines names the file again on the second. The
        // search starts over from the front each time, so the loop ends only if the path put in
        // does not itself contain "FILE" in capitals.
        for (std::size_t at; (at = message.find("FILE")) != std::string::npos;) message.replace(at, 4, in);
        EXPECT_EQ(Run({"import", in, (dir / "bank.xml").string()}), c.code);
        // The prefix is added for the first line only; a message with a second line carries
        // "bijak-bank: FILE: " for it in its own text. The whole error output is compared, so
        // nothing else may be said.
        EXPECT_EQ(err.str(), "bijak-bank: " + in + ": " + message);
        // No summary when nothing was written: the standard output stays empty, and scripts can
        // tell by that as well as by the code.
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(fs::exists(dir / "bank.xml"));
    }
    // A file larger than an imported file may be is refused before it is read.
    const fs::path huge = dir / "besar.gift";
    std::ofstream(huge).close();
    // The file is made empty and then stretched, which on common file systems takes no real space,
    // so the test does not have to write 64 MiB. One byte over is the smallest size that must be
    // refused.
    fs::resize_file(huge, core::limits::kMaxImportBytes + 1);
    EXPECT_EQ(Run({"import", huge.string(), (dir / "bank.xml").string()}), 1);
    EXPECT_EQ(err.str(), "bijak-bank: " + huge.string() + ": larger than the 64 MiB an imported file may be; nothing "
                                                          "was written\n");
    EXPECT_FALSE(fs::exists(dir / "bank.xml"));
}

TEST_F(ImportTest, OptionsSetTheScoreTheTimeAndTheAnswersKept) {
    // The right answer is the fourth of five, past the three that are kept. One place is held for
    // it and the first two wrong ones fill the rest, so Epal, Anggur and Pisang remain, in the
    // order of the file.
    const std::string gift = "::Buah::Buah manakah berwarna kuning? {~Epal ~Anggur ~Ceri =Pisang ~Limau}\n";
    const std::string in = Write("buah.gift", gift), bank = (dir / "bank.xml").string();
    ASSERT_EQ(Run({"import", in, bank, "--bonus", "150", "--time", "20", "--answer-objects", "3"}), 3) << err.str();
    EXPECT_EQ(Said(in), (Lines{"question 1, line 1 (\"Buah\"): not carried over: answer 3 (\"Ceri\"): the quiz shows 3 "
                               "answers (--answer-objects)",
                               "question 1, line 1 (\"Buah\"): not carried over: answer 5 (\"Limau\"): the quiz shows 3 "
                               "answers (--answer-objects)"}));
    std::ostringstream o, e;
    ASSERT_EQ(bank::Run({"dump", bank}, o, e), 0);
    // Copied by value on purpose: the parsed document is a temporary that ends with this
    // statement, and a reference into it would be left dangling.
    const Json q = Json::parse(o.str())["questions"][0];
    EXPECT_EQ(q["bonus"], 150);
    EXPECT_EQ(q["time"], 20);
    EXPECT_EQ(Dumped(bank, dir), (Lines{"Buah manakah berwarna kuning? | - |  | Epal; Anggur; Pisang*;"}));

    // Wrong command lines, in order: no bank, no bank but an option, a count of answers below 1, a
    // bonus that is no number, an option without its value, and an option that dump and validate
    // take but import does not. The type is spelled out because a nested brace list has none of
    // its own.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"import", in},
             {"import", in, "--pictures", "x"},
             {"import", in, bank, "--answer-objects", "0"},
             {"import", in, bank, "--bonus", "banyak"},
             {"import", in, bank, "--time"},
             {"import", in, bank, "--images", "x"},
         }) {
        // Code 2 is kept for the command line, apart from 1 for a file that cannot be imported,
        // and comes with the usage text.
        EXPECT_EQ(Run(args), 2) << args.back();
        EXPECT_NE(err.str().find("usage: bijak-bank"), std::string::npos);
    }
}

}  // namespace
}  // namespace bank
