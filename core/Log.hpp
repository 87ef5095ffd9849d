// The engine log: information, warning and error lines, kept for tests and handed to a sink.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    Log();
    using Sink = std::function<void(const LogLine&)>;

    void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
    void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
    void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }
    void Write(LogLevel level, std::string text);

    // The latest lines, oldest first (the front end dumps them, tests read them): at most the
    // limit, core::limits::kMaxLogLines unless set.
    const std::deque<LogLine>& Lines() const { return lines_; }
    void SetLineLimit(std::size_t limit);
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear() { lines_.clear(); }

    // Called for each new line, e.g. to print it on stderr.
    void SetSink(Sink sink) { sink_ = std::move(sink); }

private:
    std::deque<LogLine> lines_;
    std::size_t limit_;
    Sink sink_;
};

}  // namespace core
