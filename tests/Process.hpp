// Running programs from end-to-end tests: the bijak binary, a virtual X display.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

// Starts a program; `extraEnv` entries ("NAME=value") replace inherited ones of that name.
// Its output goes to the given files (empty: thrown away).
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
            const std::string& stdoutFile = {}, const std::string& stderrFile = {});
// Waits for the child: its exit code, 128 + signal when killed, -1 when still running after
// `limit` (it is then killed).
int WaitExit(pid_t pid, std::chrono::milliseconds limit);

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs the bijak binary with the arguments and waits up to a minute for it.
Result RunBijak(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});

// A fresh folder under the temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& file);

// A socket listening on a free port of 127.0.0.1; it takes connections and never answers.
int ListeningSocket(int& port);

// A static file server of the Python standard library, serving a folder on a free port.
class FileServer {
public:
    explicit FileServer(const std::string& folder);
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;
    bool Ready() const;
    std::string Url(const std::string& path) const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace e2e
