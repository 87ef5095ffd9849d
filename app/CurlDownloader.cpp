// Downloads of web documents with libcurl, which is loaded with the first download: most runs
// download nothing, and libcurl brings some two dozen libraries of its own to every start.
#include "app/CurlDownloader.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

#include <chrono>
#include <map>
#include <string>
#include <type_traits>

namespace app {

namespace {

struct Transfer {
    std::string body;
    std::string reason;  // from the last status line
    long long maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (static_cast<long long>(t->body.size() + n) > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer
    }
    t->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // "HTTP/1.1 404 Not Found": the reason is what follows the code.
        auto first = line.find(' ');
        auto second = first == std::string::npos ? first : line.find(' ', first + 1);
        t->reason = second == std::string::npos ? "" : line.substr(second + 1);
        while (!t->reason.empty() && (t->reason.back() == '\r' || t->reason.back() == '\n')) t->reason.pop_back();
    }
    return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

// "32 MiB", or the bytes when the limit is not whole mebibytes (tests use small limits).
std::string SizeText(long long bytes) {
    constexpr long long kMiB = 1024 * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string SecondsText(long seconds) { return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds"); }

// The libcurl calls the downloads make, from the library loaded at run time.
struct Curl {
    CURLcode (*global_init)(long flags) = nullptr;
    void (*global_cleanup)() = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    std::string error;  // why it could not be loaded; empty when it was

    Curl() {
        // The library of the headers the app was built with (libcurl4-openssl-dev's soname).
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            error = why ? why : "libcurl.so.4 could not be loaded";
            return;
        }
        auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            if (!function && error.empty()) error = std::string("libcurl.so.4 has no ") + name;
        };
        find(global_init, "curl_global_init");
        find(global_cleanup, "curl_global_cleanup");
        find(easy_init, "curl_easy_init");
        find(easy_setopt, "curl_easy_setopt");
        find(easy_perform, "curl_easy_perform");
        find(easy_getinfo, "curl_easy_getinfo");
        find(easy_cleanup, "curl_easy_cleanup");
        find(easy_strerror, "curl_easy_strerror");
        if (error.empty() && global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) error = "curl_global_init failed";
        // The library stays loaded to the process's end: its threads and handlers may outlive
        // anything that would unload it.
    }
    ~Curl() {
        if (error.empty()) global_cleanup();
    }
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;
};

// Loaded once per process, by the first download, before its thread uses it.
const Curl& LoadedCurl() {
    static const Curl curl;
    return curl;
}

}  // namespace

CurlDownloader::CurlDownloader() : CurlDownloader(Limits{}) {}

CurlDownloader::CurlDownloader(Limits limits) : limits_(limits) {}

CurlDownloader::~CurlDownloader() {
    stopping_ = true;
    std::lock_guard lock(mutex_);
    for (auto& t : threads_) t.join();
}

std::string CurlDownloader::StatusText(long code, const std::string& serverReason) {
    static const std::map<long, const char*> reasons = {
        {400, "Bad Request"},        {401, "Unauthorized"},     {403, "Forbidden"},
        {404, "Not Found"},          {405, "Method Not Allowed"}, {408, "Request Timeout"},
        {410, "Gone"},               {429, "Too Many Requests"}, {500, "Internal Server Error"},
        {501, "Not Implemented"},    {502, "Bad Gateway"},       {503, "Service Unavailable"},
        {504, "Gateway Timeout"}};
    auto it = reasons.find(code);
    std::string reason = it != reasons.end() ? it->second : serverReason;
    return std::to_string(code) + (reason.empty() ? "" : " " + reason);
}

std::shared_ptr<core::DownloadJob> CurlDownloader::Start(const std::string& url) {
    auto job = std::make_shared<core::DownloadJob>();
    job->url = url;
    std::lock_guard lock(mutex_);
    ++inFlight_;
    threads_.emplace_back([this, job] {
        Fetch(job);
        --inFlight_;
    });
    return job;
}

void CurlDownloader::Fetch(std::shared_ptr<core::DownloadJob> job) {
    const Curl& api = LoadedCurl();
    if (!api.error.empty()) {
        job->Complete({"", "Failed: the download client could not start (" + api.error + ")"});
        return;
    }
    CURL* curl = api.easy_init();
    if (!curl) {
        job->Complete({"", "Failed: the download client could not start"});
        return;
    }
    Transfer t;
    t.maxBytes = limits_.maxBytes;
    t.stopping = &stopping_;
    char errorText[CURL_ERROR_SIZE] = {0};
    api.easy_setopt(curl, CURLOPT_URL, job->url.c_str());
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
    // Nothing at all for this long ends the download as failed.
    api.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits_.silentSeconds);
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits_.silentSeconds);
    api.easy_setopt(curl, CURLOPT_TIMEOUT, limits_.totalSeconds);
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    api.easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    api.easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    api.easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    api.easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    api.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    auto started = std::chrono::steady_clock::now();
    CURLcode code = api.easy_perform(curl);
    // Both limits end as a timeout; the one that ran out is the one the clock says. Silence can
    // end a download only once it has lasted its limit, and curl may end one at its whole limit a
    // moment before this clock reads it (seen under load: curl's "timed out after 2000
    // milliseconds" was read here as silence).
    const auto took = std::chrono::steady_clock::now() - started;
    bool tooLong = took < std::chrono::seconds(limits_.silentSeconds) ||
                   took >= std::chrono::seconds(limits_.totalSeconds) - std::chrono::milliseconds(250);
    long status = 0;
    api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    api.easy_cleanup(curl);

    std::string detail = errorText[0] ? errorText : api.easy_strerror(code);
    core::DownloadResult result;
    if (code == CURLE_OK && status >= 400) {
        result.error = StatusText(status, t.reason);
    } else if (code == CURLE_OK) {
        result.text = std::move(t.body);
    } else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = "Failed: the document is larger than " + SizeText(limits_.maxBytes);
    } else if (code == CURLE_COULDNT_RESOLVE_HOST) {
        result.error = "Host Not Found: " + detail;
    } else if (code == CURLE_OPERATION_TIMEDOUT && tooLong) {
        result.error = "Failed: the download did not end within " + SecondsText(limits_.totalSeconds) + " (" + detail + ")";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.error = "Failed: nothing arrived for " + SecondsText(limits_.silentSeconds) + " (" + detail + ")";
    } else if (detail.rfind("Failed", 0) == 0) {
        result.error = detail;
    } else {
        result.error = "Failed: " + detail;
    }
    job->Complete(std::move(result));
}

}  // namespace app
