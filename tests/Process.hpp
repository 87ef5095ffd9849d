// Running programs from end-to-end tests: the bijak binary, alone or driven through pipes, a
// virtual X display.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

// Starts a program; `extraEnv` entries ("NAME=value") replace inherited ones of that name.
// Its output goes to the given files (empty: thrown away).
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
            const std::string& stdoutFile = {}, const std::string& stderrFile = {});
// Waits for the child: its exit code, 128 + signal when killed, -1 when still running after
// `limit` (it is then killed). `peakKiB`, when given, gets the child's largest resident size.
int WaitExit(pid_t pid, std::chrono::milliseconds limit, long* peakKiB = nullptr);

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
    long peakKiB = 0;  // the largest resident size it reached
};
// Runs the bijak binary with the arguments and waits up to a minute for it.
Result RunBijak(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {});
// The same for the bijak-bank tool.
Result RunBankTool(const std::vector<std::string>& args);

// A running program whose standard input and output are pipes held by the test; its errors go
// to a file. It is killed when the object goes, unless it has been waited for.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
          const std::string& stderrFile);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Started() const { return pid_ > 0; }
    // Writes all of `text` to its standard input; false when it no longer reads.
    bool Send(const std::string& text);
    void CloseInput();
    // Its standard output up to its end, read for at most `limit`.
    std::string ReadOutput(std::chrono::milliseconds limit);
    // As WaitExit: the exit code, or -1 after `limit` (it is then killed).
    int Wait(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
};
// The bijak binary with the arguments, as RunBijak starts it.
std::unique_ptr<Child> SpawnBijak(const std::vector<std::string>& args, const std::string& stderrFile);

// Waits up to `limit` for a file to exist, looking every millisecond or two.
bool WaitForFile(const std::string& file, std::chrono::milliseconds limit);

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
// The last line of a program's output that is not empty (the autoplayer's result line).
std::string LastLine(const std::string& out);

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

// tests/fault_server.py on a free port of 127.0.0.1: a server whose paths are download faults
// (/status/500, /silent, /drip, /big, /big-without-length, /truncated, /redirect?to=..,
// /bad.xml, /bank.xml). With a certificate and its key it speaks https. It stops by itself
// after `lifetime`, and is stopped with the object.
class FaultServer {
public:
    explicit FaultServer(std::chrono::seconds lifetime = std::chrono::seconds(30), const std::string& certificate = {},
                         const std::string& key = {});
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;
    bool Ready() const { return port_ > 0; }
    std::string Url(const std::string& path) const;

private:
    TempDir folder_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool https_ = false;
};

// A certificate for 127.0.0.1 signed by its own key, valid for a day, made in `folder` with the
// openssl command: false when it could not be made.
bool MakeSelfSignedCertificate(const std::string& folder, std::string& certificate, std::string& key);

}  // namespace e2e
