// Download clients that need no network: the stand-in and the scripted one for tests.
#include "core/Download.hpp"

namespace core {

std::shared_ptr<DownloadJob> NoDownloader::Start(const std::string& url) {
    auto job = std::make_shared<DownloadJob>();
    job->url = url;
    job->Complete({"", "Failed: no download client in this build"});
    return job;
}

std::shared_ptr<DownloadJob> ScriptedDownloader::Start(const std::string& url) {
    auto job = std::make_shared<DownloadJob>();
    job->url = url;
    requested_.push_back(url);
    pending_.push_back(job);
    return job;
}

bool ScriptedDownloader::CompleteNext() {
    if (pending_.empty()) return false;
    auto job = pending_.front();
    pending_.pop_front();
    auto it = answers_.find(job->url);
    job->Complete(it != answers_.end() ? it->second : DownloadResult{"", "404 Not Found"});
    return true;
}

}  // namespace core
