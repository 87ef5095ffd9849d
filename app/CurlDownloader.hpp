// Downloads of web documents with libcurl, each on a worker thread of its own. Only http and
// https, certificates checked, no shell; a body above the size limit, a connection silent too
// long or a download that goes on too long in all ends as a failed download (the limits are in
// core/Limits.hpp). The error texts are the ones the quiz's error screen maps.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Download.hpp"
#include "core/Limits.hpp"

namespace app {

class CurlDownloader : public core::Downloader {
public:
    // Tests shorten them; the app keeps the defaults.
    struct Limits {
        long long maxBytes = core::limits::kMaxDownloadBytes;
        long silentSeconds = core::limits::kDownloadSilentSeconds;
        // A server that sends a byte now and then is never silent: this ends it all the same.
        long totalSeconds = core::limits::kDownloadTotalSeconds;
    };
    CurlDownloader();
    explicit CurlDownloader(Limits limits);
    ~CurlDownloader() override;  // stops the downloads under way and waits for their threads

    std::shared_ptr<core::DownloadJob> Start(const std::string& url) override;
    int InFlight() const override { return inFlight_.load(); }

    // The text of an HTTP error status: its code and its standard reason ("404 Not Found").
    static std::string StatusText(long code, const std::string& serverReason);

private:
    void Fetch(std::shared_ptr<core::DownloadJob> job);

    Limits limits_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> inFlight_{0};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

}  // namespace app
