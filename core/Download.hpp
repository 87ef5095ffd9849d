// Downloads of a text document from a web address. The client runs on a worker thread; its
// result reaches the main thread as the end of a routine's wait.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "core/Routine.hpp"

namespace core {

struct DownloadResult {
    std::string text;
    std::string error;  // empty when the download succeeded
    bool Ok() const { return error.empty(); }
};

struct DownloadJob {
    std::string url;
    std::atomic<bool> done{false};
    DownloadResult result;  // written before `done` is set, read after

    void Complete(DownloadResult r) {
        result = std::move(r);
        done.store(true, std::memory_order_release);
    }
    bool IsDone() const { return done.load(std::memory_order_acquire); }
};

class Downloader {
public:
    virtual ~Downloader() = default;
    virtual std::shared_ptr<DownloadJob> Start(const std::string& url) = 0;
    // Downloads started and not finished yet.
    virtual int InFlight() const { return 0; }
};

// Until a real client is installed, every download fails with this error.
class NoDownloader : public Downloader {
public:
    std::shared_ptr<DownloadJob> Start(const std::string& url) override;
};

// For tests: answers are set per address and delivered when the test says so.
class ScriptedDownloader : public Downloader {
public:
    void Answer(const std::string& url, DownloadResult result) { answers_[url] = std::move(result); }
    std::shared_ptr<DownloadJob> Start(const std::string& url) override;
    // Completes the oldest pending download with its scripted answer (or a failure when none is
    // scripted). Returns false when nothing is pending.
    bool CompleteNext();
    std::size_t Pending() const { return pending_.size(); }
    int InFlight() const override { return static_cast<int>(pending_.size()); }
    const std::deque<std::string>& Requested() const { return requested_; }

private:
    std::map<std::string, DownloadResult> answers_;
    std::deque<std::shared_ptr<DownloadJob>> pending_;
    std::deque<std::string> requested_;
};

// `DownloadResult r = co_await engine.Download(url);`
class DownloadWait {
public:
    explicit DownloadWait(std::shared_ptr<DownloadJob> job) : job_(std::move(job)) {}
    bool await_ready() const noexcept { return job_->IsDone(); }
    void await_suspend(Routine::Handle h) const;
    DownloadResult await_resume() const { return job_->result; }

private:
    std::shared_ptr<DownloadJob> job_;
};

}  // namespace core
