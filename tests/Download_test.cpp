// Downloads against real servers on 127.0.0.1: a document, an error status, a refused port, a
// host that does not resolve, a body above the limit, a silent server, addresses that are not
// web addresses, and servers that misbehave (tests/fault_server.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "app/CurlDownloader.hpp"
#include "tests/Process.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::FaultServer;
using e2e::FileServer;
using e2e::ListeningSocket;

// Polls every 10 ms, up to 3000 times, so a job gets about 30 seconds; past that the expectation
// fails, but the test goes on with whatever the result holds. Returning a copy keeps it usable
// when the job pointer was a temporary.
core::DownloadResult Wait(const std::shared_ptr<core::DownloadJob>& job) {
    for (int i = 0; i < 3000 && !job->IsDone(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(job->IsDone()) << job->url;
    return job->result;
}

// Each test gets a folder built before its body and removed after it; the process id in the name
// keeps test processes running at the same time apart.
class DownloadTest : public ::testing::Test {
protected:
    DownloadTest() : folder(fs::temp_directory_path() / ("bijak-download-" + std::to_string(getpid()))) {
        fs::create_directories(folder);
        // The temporary streams close at the end of each statement, so both files are complete
        // before a server reads them. bank.xml is 52 bytes and big.xml 5000, one on each side of
        // the 1000-byte limit used below.
        std::ofstream(folder / "bank.xml") << "<bank><record><Question>Q</Question></record></bank>";
        std::ofstream(folder / "big.xml") << std::string(5000, 'x');
    }
    ~DownloadTest() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(DownloadTest, ServedDocumentsErrorStatusesAndTheSizeLimit) {
    FileServer server(folder.string());
    ASSERT_TRUE(server.Ready()) << "python3 -m http.server did not start";
    CurlDownloader::Limits limits;
    limits.maxBytes = 1000;
    CurlDownloader downloader(limits);
    auto ok = downloader.Start(server.Url("/bank.xml"));
    auto missing = downloader.Start(server.Url("/nothing.xml"));
    auto big = downloader.Start(server.Url("/big.xml"));
    core::DownloadResult r = Wait(ok);
    EXPECT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.text, "<bank><record><Question>Q</Question></record></bank>");
    // Python's server words this status "File not found"; the expected reason is the standard one,
    // as StatusText gives for 404.
    EXPECT_EQ(Wait(missing).error, "404 Not Found");
    core::DownloadResult tooBig = Wait(big);
    EXPECT_EQ(tooBig.text, "");
    EXPECT_EQ(tooBig.error.rfind("Failed", 0), 0u) << tooBig.error;
}

TEST_F(DownloadTest, FailuresGiveTheTextsTheErrorScreenMaps) {
    CurlDownloader::Limits limits;
    limits.silentSeconds = 1;
    CurlDownloader downloader(limits);
    int port = 0;
    int silent = ListeningSocket(port);  // takes the connection and never answers
    auto refused = downloader.Start("http://127.0.0.1:9/bank.xml");
    auto unknown = downloader.Start("http://no-such-host.invalid/bank.xml");
    auto quiet = downloader.Start("http://127.0.0.1:" + std::to_string(port) + "/bank.xml");
    EXPECT_EQ(Wait(refused).error.rfind("Failed to connect to 127.0.0.1 port 9", 0), 0u) << refused->result.error;
    EXPECT_NE(Wait(unknown).error.find("Host Not Found"), std::string::npos) << unknown->result.error;
    EXPECT_EQ(Wait(quiet).error.rfind("Failed", 0), 0u) << quiet->result.error;
    // Closed after quiet has ended, since closing earlier could break the connection and give a
    // failure other than silence.
    close(silent);
}

TEST_F(DownloadTest, OnlyWebAddressesAreFetched) {
    CurlDownloader downloader;
    // The file exists, so an empty text shows that the scheme was refused and not that the file
    // was missing.
    std::string secret = (folder / "bank.xml").string();
    for (std::string url : {"file://" + secret, std::string("ftp://127.0.0.1/bank.xml"), std::string("gopher://127.0.0.1/")}) {
        core::DownloadResult r = Wait(downloader.Start(url));
        EXPECT_FALSE(r.Ok()) << url;
        EXPECT_EQ(r.text, "") << url;
    }
}

// Each fault ends the download with an error and no text, inside its limit: the slow one by the
// limit on the whole download, since a byte every half second keeps the silence rule quiet.
TEST_F(DownloadTest, MisbehavingServersEndInsideTheLimits) {
    std::string certificate, key;
    ASSERT_TRUE(e2e::MakeSelfSignedCertificate(folder.string(), certificate, key)) << "the openssl command is missing";
    FaultServer server;
    FaultServer https(std::chrono::seconds(30), certificate, key);
    ASSERT_TRUE(server.Ready() && https.Ready()) << "python3 tests/fault_server.py did not start";
    std::ofstream(folder / "secret.txt") << "rahsia";
    CurlDownloader::Limits limits;
    limits.maxBytes = 1000;
    // /silent expects the whole-download message, so these 2 seconds must run out before the
    // silence limit, left here at its default.
    limits.totalSeconds = 2;
    CurlDownloader downloader(limits);
    struct Case {
        std::string url;
        std::string error;  // the error starts with it
    } cases[] = {
        {server.Url("/status/500"), "500 Internal Server Error"},
        {server.Url("/drip"), "Failed: the download did not end within 2 seconds ("},
        {server.Url("/silent"), "Failed: the download did not end within 2 seconds ("},
        {server.Url("/big"), "Failed: the document is larger than 1000 bytes"},
        {server.Url("/big-without-length"), "Failed: the document is larger than 1000 bytes"},
        {server.Url("/truncated"), "Failed: transfer closed"},
        {server.Url("/redirect?to=file://" + (folder / "secret.txt").string()), "Failed: "},
        {https.Url("/bank.xml"), "Failed: SSL certificate problem"},
    };
    std::vector<std::shared_ptr<core::DownloadJob>> jobs;
    // All start before the first wait, so the two that run into the 2-second limit can overlap;
    // pushing in table order keeps jobs[i] paired with cases[i].
    for (const auto& c : cases) jobs.push_back(downloader.Start(c.url));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        core::DownloadResult r = Wait(jobs[i]);
        EXPECT_EQ(r.error.rfind(cases[i].error, 0), 0u) << cases[i].url << ": " << r.error;
        EXPECT_EQ(r.text, "") << cases[i].url;
    }
    // The same servers answer a sound request, so what failed above was the fault itself.
    EXPECT_TRUE(Wait(downloader.Start(server.Url("/bank.xml"))).Ok());
    // The text ends without closing its record and bank, and still arrives as served: well-formed
    // XML is not the downloader's concern.
    EXPECT_EQ(Wait(downloader.Start(server.Url("/bad.xml"))).text, "<bank><record><Question>Tiada penutup</Question>");
}

// For 404 and 500 the reason passed in gives way to the standard wording, even when it is empty;
// 418 keeps the words it was given.
TEST(DownloadStatusTest, ErrorStatusesReadAsCodeAndReason) {
    EXPECT_EQ(CurlDownloader::StatusText(404, "File not found"), "404 Not Found");
    EXPECT_EQ(CurlDownloader::StatusText(500, ""), "500 Internal Server Error");
    EXPECT_EQ(CurlDownloader::StatusText(418, "I'm a teapot"), "418 I'm a teapot");
}

}  // namespace
}  // namespace app
