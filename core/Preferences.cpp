// The preference stores: the in-memory map and the file-backed store with its line format,
// per-line checksums and atomic replace-on-save.
#include "core/Preferences.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Limits.hpp"
#include "core/Log.hpp"

namespace core {

float MemoryPreferences::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool MemoryPreferences::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void MemoryPreferences::SetFloat(const std::string& key, float value) {
    values_[key] = value;
}

std::map<std::string, float> ScopedPreferences::All() const {
    std::map<std::string, float> all = store_->All();
    if (scope_.empty()) return all;
    std::map<std::string, float> mine;
    for (auto it = all.lower_bound(scope_); it != all.end() && it->first.starts_with(scope_); ++it)
        mine.emplace(it->first.substr(scope_.size()), it->second);
    return mine;
}

void MemoryPreferences::DeleteKey(const std::string& key) {
    values_.erase(key);
}

// The file is text, one record per line, each line "CCCCCCCC PAYLOAD" where CCCCCCCC is the
// CRC-32 of PAYLOAD in lower-case hex. The first payload is "bijak-preferences 1 N" with N the
// number of entries that follow; each entry payload is "VALUE KEY", VALUE the shortest decimal
// that reads back as the same float and KEY escaped so that it holds no line break. A checksum
// per line lets a damaged file keep every line that still checks out, and the count in the
// header tells a file cut short at a line boundary from a complete one.
namespace {

constexpr std::string_view kMagic = "bijak-preferences";
constexpr int kVersion = 1;
constexpr std::string_view kTempMarker = ".tmp-";
// The shortest line an entry can take: checksum, space, a one-digit value, space, empty key,
// line end. A header that counts more entries than a file of the largest size could hold of
// these is not to be believed.
constexpr std::size_t kShortestEntryLine = 8 + 1 + 1 + 1 + 1;
constexpr std::size_t kMostEntries = limits::kMaxPreferenceFileBytes / kShortestEntryLine;

std::uint32_t Crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string Hex8(std::uint32_t v) {
    std::string out(8, '0');
    for (int i = 7; i >= 0; --i, v >>= 4)
        out[static_cast<std::size_t>(i)] = "0123456789abcdef"[v & 0xF];
    return out;
}

std::optional<std::uint32_t> ParseHex8(std::string_view s) {
    if (s.size() != 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else {
            return std::nullopt;
        }
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v;
}

// Backslash, and every control byte written as \xHH, so a key never breaks its line; bytes from
// 0x80 up pass through, which keeps UTF-8 keys readable in the file.
std::string EscapeKey(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> UnescapeKey(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return std::nullopt;  // the writer never leaves these raw
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        if (++i == s.size()) return std::nullopt;
        if (s[i] == '\\') {
            out += '\\';
        } else if (s[i] == 'n') {
            out += '\n';
        } else if (s[i] == 'x' && s.size() - i > 2) {
            auto hex = ParseHex8("000000" + std::string(s.substr(i + 1, 2)));
            if (!hex) return std::nullopt;
            out += static_cast<char>(*hex);
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string FormatValue(float value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::optional<float> ParseValue(std::string_view s) {
    float value = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// The payload of a line whose checksum holds, or nothing.
std::optional<std::string_view> CheckedPayload(std::string_view line) {
    if (line.size() < 9 || line[8] != ' ') return std::nullopt;
    auto crc = ParseHex8(line.substr(0, 8));
    std::string_view payload = line.substr(9);
    if (!crc || *crc != Crc32(payload)) return std::nullopt;
    return payload;
}

// What a header line says: nothing when it is no header, else its count of entries, which
// `believable` tells apart from one no file could live up to (too many, or too long a number).
struct Header {
    std::size_t count = 0;
    bool believable = true;
    std::string countText;
};

std::optional<Header> ParseHeader(std::string_view payload) {
    std::string expectedStart = std::string(kMagic) + " " + std::to_string(kVersion) + " ";
    if (payload.substr(0, expectedStart.size()) != expectedStart) return std::nullopt;
    std::string_view count = payload.substr(expectedStart.size());
    if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    Header header;
    header.countText = std::string(count.substr(0, limits::kMaxQuotedChars));
    if (count.size() > limits::kMaxQuotedChars) header.countText += "...";
    auto res = std::from_chars(count.data(), count.data() + count.size(), header.count);
    header.believable = res.ec == std::errc() && header.count <= kMostEntries;
    if (!header.believable) header.count = 0;
    return header;
}

std::optional<std::pair<std::string, float>> ParseEntry(std::string_view payload) {
    auto space = payload.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    auto value = ParseValue(payload.substr(0, space));
    auto key = UnescapeKey(payload.substr(space + 1));
    if (!value || !key) return std::nullopt;
    return std::pair{std::move(*key), *value};
}

std::string Line(std::string_view payload) {
    std::string line = Hex8(Crc32(payload));
    line += ' ';
    line += payload;
    line += '\n';
    return line;
}

std::string Serialize(const std::map<std::string, float>& values) {
    std::string out = Line(std::string(kMagic) + " " + std::to_string(kVersion) + " " +
                           std::to_string(values.size()));
    for (const auto& [key, value] : values) out += Line(FormatValue(value) + " " + EscapeKey(key));
    return out;
}

std::string ErrnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// Closes on every path out, so an early return on error cannot leak the descriptor.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }
    // Returns the errno of a failed close, which on some file systems is where a write error
    // finally shows.
    int Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// The directory that holds the file, as a path that can be opened.
std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
    auto dir = file.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

int SyncDirectory(const std::filesystem::path& dir) {
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0) return errno;
    if (::fsync(fd.Get()) != 0) return errno;
    return fd.Close();
}

std::string TempPrefix(const std::filesystem::path& file) {
    return file.filename().string() + std::string(kTempMarker);
}

// Unique per process and per save, so two stores on one file never write the same temporary.
std::filesystem::path TempPath(const std::filesystem::path& file) {
    static std::atomic<unsigned long> serial{0};
    return DirectoryOf(file) / (TempPrefix(file) + std::to_string(::getpid()) + "-" +
                                std::to_string(serial.fetch_add(1)));
}

// A writer killed between creating its temporary and renaming it leaves the temporary behind.
// Only those of processes that no longer exist are removed: a live writer may be about to
// rename its own.
void RemoveStaleTemporaries(const std::filesystem::path& file) {
    std::error_code ec;
    const std::string prefix = TempPrefix(file);
    std::filesystem::directory_iterator it(DirectoryOf(file), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string_view rest = std::string_view(name).substr(prefix.size());
        long pid = 0;
        auto res = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (res.ec != std::errc() || res.ptr == rest.data() || *res.ptr != '-' || pid <= 0)
            continue;
        if (pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeEc;
        std::filesystem::remove(it->path(), removeEc);
    }
}

}  // namespace

void RemoveLeftTemporaries(const std::filesystem::path& file) { RemoveStaleTemporaries(file); }

FilePreferences::FilePreferences(std::filesystem::path file, Log& log)
    : file_(std::move(file)), log_(log) {
    Load();
    RemoveStaleTemporaries(file_);
}

float FilePreferences::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool FilePreferences::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void FilePreferences::SetFloat(const std::string& key, float value) {
    // A non-finite value would be read back as damage and dropped, so it is refused here, where
    // the caller can still be told.
    if (!std::isfinite(value)) {
        log_.Error("preferences '" + file_.string() + "': refused non-finite value for key '" +
                   EscapeKey(key) + "'");
        return;
    }
    values_[key] = value;
    Save();
}

void FilePreferences::DeleteKey(const std::string& key) {
    values_.erase(key);
    Save();
}

void FilePreferences::Load() {
    values_.clear();
    const std::string name = "preferences file '" + file_.string() + "'";
    std::string bytes;
    try {
        Fd fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.Get() < 0) {
            int err = errno;
            if (err == ENOENT) return;  // first run
            log_.Warning(name + " cannot be read (" + ErrnoText(err) + "); starting empty");
            return;
        }
        // Only as much as the largest real store is read; what lies past it is left unread, and
        // the entries before it are kept as from a file cut short.
        constexpr std::size_t kCap = limits::kMaxPreferenceFileBytes;
        bool oversized = false;
        char buf[8192];
        for (;;) {
            const std::size_t room = kCap - bytes.size();
            // At the cap, one more byte tells a file of just the cap from a larger one.
            const std::size_t want = room == 0 ? 1 : std::min(room, sizeof buf);
            ssize_t n = ::read(fd.Get(), buf, want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                int err = errno;
                log_.Warning(name + " cannot be read (" + ErrnoText(err) + "); starting empty");
                return;
            }
            if (n == 0) break;
            if (room == 0) {
                oversized = true;
                break;
            }
            bytes.append(buf, static_cast<std::size_t>(n));
        }

        std::optional<Header> header;
        std::size_t unreadable = 0;
        bool damaged = oversized;
        std::size_t pos = 0;
        for (std::size_t lineNo = 0; pos < bytes.size(); ++lineNo) {
            std::size_t end = bytes.find('\n', pos);
            if (end == std::string::npos) {
                damaged = true;  // cut short: the last line lost its end, maybe more
                end = bytes.size();
            }
            std::string_view line = std::string_view(bytes).substr(pos, end - pos);
            pos = end + 1;
            // A file passed through a tool that ends lines with CR LF keeps its entries: the
            // writer escapes every CR inside a key, so a CR before the line end is never data.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            auto payload = CheckedPayload(line);
            if (lineNo == 0) {
                if (payload) header = ParseHeader(*payload);
                if (header) continue;
                damaged = true;
            }
            auto entry = payload ? ParseEntry(*payload) : std::nullopt;
            if (!entry) {
                // A line that passed its checksum but is no entry is the header out of place or
                // a hand edit that recomputed the sum; neither is trusted.
                if (lineNo != 0 || payload) ++unreadable;
                continue;
            }
            if (!values_.emplace(std::move(entry->first), entry->second).second) {
                // The writer never repeats a key, so a repeat is spliced in; the first stands.
                damaged = true;
                ++unreadable;
            }
        }
        // A count no file could hold says nothing of what was lost; it is left out.
        const bool counted = header && header->believable;
        if (!header) damaged = true;  // includes an empty file: a saved file always has a header
        if (header && !header->believable) damaged = true;
        if (counted && header->count != values_.size()) damaged = true;
        if (unreadable != 0) damaged = true;
        if (!damaged) return;

        std::size_t dropped =
            counted ? (header->count > values_.size() ? header->count - values_.size() : 0)
                    : unreadable;
        std::string why;
        if (oversized) {
            why += "; it is larger than " + std::to_string(kCap >> 20) +
                   " MiB, more than any preference file could be, and only its first " +
                   std::to_string(kCap >> 20) + " MiB were read";
        }
        if (header && !header->believable) {
            why += "; its header counts " + header->countText +
                   " entries, more than any preference file could hold";
        }
        log_.Warning(name + " is damaged: kept " + std::to_string(values_.size()) +
                     " entries, dropped " + std::to_string(dropped) + ", " +
                     std::to_string(unreadable) + " unreadable lines" + why +
                     "; it is rewritten on the next save");
    } catch (const std::exception& e) {
        values_.clear();
        log_.Warning(name + " cannot be read (" + e.what() + "); starting empty");
    }
}

std::string ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes) {
    try {
        const std::filesystem::path dir = DirectoryOf(file);

        // Directories made here are entries in their parents, which need syncing too, or a crash
        // can lose the whole tree under a file that was already reported saved.
        std::vector<std::filesystem::path> created;
        std::error_code ec;
        for (auto p = dir; !p.empty() && !std::filesystem::exists(p, ec) && !ec;
             p = p.parent_path()) {
            created.push_back(p);
            if (p == p.parent_path()) break;
        }
        if (!created.empty()) {
            std::filesystem::create_directories(dir, ec);
            if (ec) return "cannot create " + dir.string() + " (" + ec.message() + ")";
        }

        const std::filesystem::path temp = TempPath(file);
        Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.Get() < 0) {
            int err = errno;
            return "cannot create " + temp.string() + " (" + ErrnoText(err) + ")";
        }
        // Takes errno as read right after the failed call, before anything can overwrite it.
        auto fail = [&](const char* what, int err) {
            ::unlink(temp.c_str());
            return std::string(what) + " " + temp.string() + " (" + ErrnoText(err) + ")";
        };
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail("cannot write", errno);
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(fd.Get()) != 0) return fail("cannot sync", errno);
        if (int err = fd.Close()) return fail("cannot close", err);
        if (::rename(temp.c_str(), file.c_str()) != 0) return fail("cannot replace it with", errno);
        if (int err = SyncDirectory(dir)) return "cannot sync " + dir.string() + " (" + ErrnoText(err) + ")";
        for (const auto& p : created) {
            if (int err = SyncDirectory(DirectoryOf(p)))
                return "cannot sync " + DirectoryOf(p).string() + " (" + ErrnoText(err) + ")";
        }
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

void FilePreferences::Save() {
    if (std::string error = ReplaceFileContents(file_, Serialize(values_)); !error.empty()) {
        log_.Error("could not save preferences to '" + file_.string() + "': " + error);
        return;
    }
    if (reportSaves_) {
        log_.Info("preferences saved to '" + file_.string() + "': " +
                  std::to_string(values_.size()) + " entries");
    }
}

}  // namespace core
