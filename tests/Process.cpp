// Running programs from end-to-end tests.
#include "tests/Process.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Starts programs with posix_spawn, wires up their streams and environment, and turns what they
// leave behind into exit codes and text for the tests. In a plain run, Spawn sends both outputs to
// files in a TempDir, WaitExit polls until the child is reaped, and the files are read into a
// Result. Child shares SpawnWith but keeps pipe ends, so a test can talk to the program while it
// runs. The two servers wait in their constructors until python3 is reachable or a limit passes,
// and stop and reap it in their destructors.
extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The inherited environment with `extraEnv` in place of the entries of the same names.
std::vector<std::string> Environment(const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // The '=' belongs to the compared prefix, so an extra "PATH_X=1" leaves the inherited PATH
        // alone: it does not begin with "PATH=".
        for (const auto& x : extraEnv) replaced = replaced || x.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    return env;
}

// Returns the child's pid, or -1 when it could not be started. The first argument must be a path,
// as posix_spawn does not search PATH. The caller keeps ownership of `actions` and destroys them.
pid_t SpawnWith(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                posix_spawn_file_actions_t& actions) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The pointers in envp point into these strings, so `env` has to stay alive and unchanged
    // until the spawn call has returned.
    std::vector<std::string> env = Environment(extraEnv);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The test ignores SIGPIPE (see Child); the program gets the usual default.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // An ignored signal stays ignored across exec. The set of defaults above takes effect only
    // with this flag.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Both settings count as overrides in Environment, so they displace inherited values of the same
// names. The dummy audio driver lets the program run without a sound device.
std::vector<std::string> BijakEnvironment(const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env = extraEnv;
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("LSAN_OPTIONS=suppressions=" BIJAK_SOURCE_DIR "/tests/lsan.supp");
    return env;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& stdoutFile, const std::string& stderrFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating keeps output of an earlier run in the same file from mixing with this one's.
    int flags = O_WRONLY | O_CREAT | O_TRUNC;
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(), flags, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.empty() ? "/dev/null" : stderrFile.c_str(), flags, 0644);
    pid_t pid = SpawnWith(args, extraEnv, actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Child::Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
             const std::string& stderrFile) {
    // A write to a program that has ended fails with EPIPE instead of ending the test.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    // Close-on-exec keeps the test's pipe ends out of the program, while the copies made by dup2
    // below stay open in it. If the program inherited in[1], it would hold its own input open and
    // never see its end after CloseInput. When a pipe cannot be made, pid_ stays -1 and Started is
    // false.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.empty() ? "/dev/null" : stderrFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ = SpawnWith(args, extraEnv, actions);
    posix_spawn_file_actions_destroy(&actions);
    // The program has its own copies of these ends by now. Keeping out[1] open here would stop
    // ReadOutput from ever seeing the end of the output, and keeping in[0] would stop a write to
    // an ended program from failing.
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
}

Child::~Child() {
    CloseInput();
    if (out_ >= 0) close(out_);
    // Wait sets pid_ to -1, so a program already reaped is not signalled here; its number may
    // belong to another process by then.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Child::Send(const std::string& text) {
    for (std::size_t sent = 0; sent < text.size();) {
        ssize_t n = in_ >= 0 ? write(in_, text.data() + sent, text.size() - sent) : -1;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A write may take only part of the text: if 4 of 10 bytes go through, the next round
        // starts at offset 4 with 6 left.
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void Child::CloseInput() {
    if (in_ >= 0) close(in_);
    // The mark makes a repeated call harmless, which matters because the destructor calls this
    // too.
    in_ = -1;
}

std::string Child::ReadOutput(std::chrono::milliseconds limit) {
    std::string text;
    auto end = std::chrono::steady_clock::now() + limit;
    while (out_ >= 0) {
        // The deadline is set once and each poll gets only what remains of it: with a limit of
        // 1000 ms and a first chunk after 300, the next poll waits at most about 700. Text read
        // before the limit is still returned, so the result alone does not tell a timeout from the
        // end of the output.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        ssize_t n = read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

int Child::Wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    int code = WaitExit(pid_, limit);
    // WaitExit has reaped the child whether it ended or was killed, so the pid is dropped. A
    // second Wait returns -1 at once.
    pid_ = -1;
    return code;
}

std::unique_ptr<Child> SpawnBijak(const std::vector<std::string>& args, const std::string& stderrFile) {
    std::vector<std::string> all{BIJAK_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<Child>(all, BijakEnvironment({}), stderrFile);
}

bool WaitForFile(const std::string& file, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    // The file is looked for before the clock is, so one that already exists gives true even with
    // a limit of zero.
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int WaitExit(pid_t pid, std::chrono::milliseconds limit, long* peakKiB) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        rusage usage{};
        // wait4 reaps the child and reports its resource usage in one call; WNOHANG makes it
        // return at once while the child still runs, so the loop can keep to the limit.
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            if (peakKiB) *peakKiB = usage.ru_maxrss;
            // An exit with 3 gives 3; a death by SIGSEGV, signal 11, gives 128 + 11 = 139.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // This wait blocks until the killed child is gone, so no zombie remains. `peakKiB` is left as
    // it was on this path.
    waitpid(pid, nullptr, 0);
    return -1;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string LastLine(const std::string& out) {
    std::string line, last;
    std::istringstream in(out);
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last;
}

namespace {
Result Run(const char* binary, const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    // The folder must outlive both ReadFile calls below, since its destructor removes the output
    // files.
    TempDir out;
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    pid_t pid = Spawn(all, BijakEnvironment(extraEnv), out.File("out"), out.File("err"));
    Result r;
    r.exitCode = pid > 0 ? WaitExit(pid, std::chrono::minutes(1), &r.peakKiB) : -1;
    r.out = ReadFile(out.File("out"));
    r.err = ReadFile(out.File("err"));
    return r;
}
}  // namespace

Result RunBijak(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    return Run(BIJAK_BINARY, args, extraEnv);
}

Result RunBankTool(const std::vector<std::string>& args) { return Run(BIJAK_BANK_BINARY, args, {}); }

// The zero port in `addr` lets the system pick a free one, which getsockname then reads back.
// Connections complete in the listen queue without an accept. The caller owns the returned
// descriptor and closes it.
int ListeningSocket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    listen(fd, 4);
    return fd;
}

FileServer::FileServer(const std::string& folder) {
    // A free port: taken from the system, then let go for the server.
    int probe = ListeningSocket(port_);
    close(probe);
    std::string portText = std::to_string(port_);
    const char* argv[] = {"python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1",
                          "--directory", folder.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Tries for roughly five seconds, 500 rounds of 10 ms, and gives up at once if python3 did not
    // start. A caller can ask Ready afterwards whether the server came up.
    for (int i = 0; i < 500 && pid_ > 0 && !Ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

FileServer::~FileServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// Probes with a real connection, closed again straight away, so each call reaches the server as a
// short visit without a request.
bool FileServer::Ready() const {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// `path` has to bring its own leading slash, since nothing is put between it and the port.
std::string FileServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

namespace {

// Unlike SpawnWith, this finds the program through PATH and passes the test's environment on
// unchanged. All three standard streams go to /dev/null.
pid_t SpawnQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

FaultServer::FaultServer(std::chrono::seconds lifetime, const std::string& certificate, const std::string& key)
    : https_(!certificate.empty()) {
    std::string portFile = folder_.File("port");
    std::vector<std::string> args{"python3", BIJAK_SOURCE_DIR "/tests/fault_server.py", "--port-file", portFile,
                                  "--lifetime", std::to_string(lifetime.count())};
    if (https_) args.insert(args.end(), {"--cert", certificate, "--key", key});
    pid_ = SpawnQuiet(args);
    // The server names its port once it listens.
    if (pid_ > 0 && WaitForFile(portFile, std::chrono::seconds(10))) port_ = std::atoi(ReadFile(portFile).c_str());
}

FaultServer::~FaultServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string FaultServer::Url(const std::string& path) const {
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

// Both paths are filled in even when the result is false. The address is also given as a
// subjectAltName, because TLS clients match an IP address against that entry.
bool MakeSelfSignedCertificate(const std::string& folder, std::string& certificate, std::string& key) {
    certificate = folder + "/cert.pem";
    key = folder + "/key.pem";
    pid_t pid = SpawnQuiet({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-keyout", key, "-out", certificate, "-days", "1", "-subj", "/CN=127.0.0.1",
                            "-addext", "subjectAltName=IP:127.0.0.1"});
    return pid > 0 && WaitExit(pid, std::chrono::seconds(20)) == 0 && fs::exists(certificate) && fs::exists(key);
}

TempDir::TempDir() {
    // The pid separates test processes running side by side and the counter separates folders
    // within one, as in "bijak-e2e-4711-0" and "bijak-e2e-4711-1". It is atomic so that threads
    // get different numbers.
    static std::atomic<int> counter{0};
    path_ = (fs::temp_directory_path() /
             ("bijak-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                .string();
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a folder that cannot be removed is left behind quietly instead of
    // throwing out of the destructor, which would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace e2e
