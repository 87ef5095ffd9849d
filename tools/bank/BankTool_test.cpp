// bijak-bank from its command line: validate's lines and exit codes, dump's JSON, and write,
// whose banks read back as they were written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <sstream>

#include "tools/bank/BankTool.hpp"

namespace bank {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class BankToolTest : public ::testing::Test {
protected:
    BankToolTest() {
        dir = fs::temp_directory_path() / ("bijak-bank-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "images");
        std::ofstream(dir / "images" / "gajah.png") << "not read";
    }
    ~BankToolTest() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return bank::Run(args, out, err);
    }
    std::string Images() const { return (dir / "images").string(); }

    fs::path dir;
    std::ostringstream out, err;
};

const char* kThreeSlots = R"(<bank><record><Question>Gajah besar.</Question><Image>gajah</Image><Bonus>100</Bonus>
<Time>10</Time><Followup>Gajah haiwan darat terbesar.</Followup><Answers><Answer c="true" p="gajah">Betul</Answer>
<Answer c="false" p="">Salah</Answer><Answer c="false" p="">Entah</Answer></Answers></record></bank>)";

TEST_F(BankToolTest, ValidatePrintsTheLogOfTheReadAndTheVerdict) {
    std::string bank = Write("bank.xml", kThreeSlots);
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
    std::string broken = Write("broken.xml", "<bank><record><Answers/></record><record><Bonus>x</Bonus></record></bank>");
    EXPECT_EQ(Run({"validate", broken}), 1);
    EXPECT_EQ(out.str(), "error: record 2: \"Bonus\" is not a whole number: \"x\"\n");
    EXPECT_EQ(Run({"validate"}), 2);
    EXPECT_EQ(Run({"validate", bank, "--answer-objects", "many"}), 2);
    EXPECT_EQ(Run({"check", bank}), 2);
}

TEST_F(BankToolTest, DumpShowsTheReadAsJsonWithPictureNames) {
    std::string bank = Write("bank.xml", kThreeSlots);
    ASSERT_EQ(Run({"dump", bank, "--images", Images()}), 0) << err.str();
    Json d = Json::parse(out.str());
    EXPECT_EQ(d["ok"], true);
    EXPECT_TRUE(d["error"].is_null());
    const Json& q = d["questions"][0];
    EXPECT_EQ(q["image"], "gajah");
    EXPECT_EQ(q["answers"][0]["image"], "gajah");
    EXPECT_TRUE(q["answers"][1]["image"].is_null());
    EXPECT_EQ(q["followup"], "Gajah haiwan darat terbesar.");
    EXPECT_EQ(q["bonus"], 100);
    // The category's reader leaves follow-ups and answer pictures out.
    ASSERT_EQ(Run({"dump", bank, "--images", Images(), "--category"}), 0);
    Json c = Json::parse(out.str());
    EXPECT_EQ(c["questions"][0]["followup"], "");
    EXPECT_TRUE(c["questions"][0]["answers"][0]["image"].is_null());
    std::string broken = Write("broken.xml", "<bank>");
    EXPECT_EQ(Run({"dump", broken}), 1);
    Json b = Json::parse(out.str());
    EXPECT_EQ(b["ok"], false);
    EXPECT_NE(b["error"].get<std::string>().find("not well-formed XML"), std::string::npos);
}

TEST_F(BankToolTest, WrittenBanksDumpBackAsTheyWereGiven) {
    ASSERT_EQ(Run({"dump", Write("bank.xml", kThreeSlots), "--images", Images()}), 0);
    std::string dumped = out.str();
    std::string json = Write("bank.json", dumped);
    ASSERT_EQ(Run({"write", json, (dir / "again.xml").string()}), 0) << err.str();
    ASSERT_EQ(Run({"dump", (dir / "again.xml").string(), "--images", Images()}), 0);
    EXPECT_EQ(out.str(), dumped);

    std::string csv = Write("bank.csv",
                            "\"Epal berwarna biru, betul?\",gajah,50,8,\"Epal berwarna merah, hijau atau kuning.\","
                            "Betul,FALSE,,Salah,true,gajah\n\nPisang berwarna kuning.,,20,5,,Betul,true,,Salah,false,\n");
    ASSERT_EQ(Run({"write", csv, (dir / "csv.xml").string()}), 0) << err.str();
    ASSERT_EQ(Run({"dump", (dir / "csv.xml").string(), "--images", Images(), "--answer-objects", "2"}), 0);
    Json d = Json::parse(out.str());
    ASSERT_EQ(d["questions"].size(), 2u);
    EXPECT_EQ(d["questions"][0]["question"], "Epal berwarna biru, betul?");
    EXPECT_EQ(d["questions"][0]["image"], "gajah");
    EXPECT_EQ(d["questions"][0]["answers"][1]["isCorrect"], true);
    EXPECT_EQ(d["questions"][0]["answers"][1]["image"], "gajah");
    EXPECT_EQ(d["questions"][1]["bonus"], 20);
    EXPECT_TRUE(d["log"].empty());

    EXPECT_EQ(Run({"write", Write("bad.csv", "Soalan,,10.5,5,,A,true,\n"), (dir / "x.xml").string()}), 1);
    EXPECT_NE(err.str().find("bonus must be a whole number"), std::string::npos) << err.str();
    EXPECT_EQ(Run({"write", Write("bad2.csv", "Soalan,,10,5,,A,ya,\n"), (dir / "x.xml").string()}), 1);
    EXPECT_NE(err.str().find("line 1: correct must be true or false"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace bank
