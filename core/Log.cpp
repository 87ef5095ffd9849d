// The engine log.
#include "core/Log.hpp"

#include <algorithm>

#include "core/Limits.hpp"

namespace core {

// Appends levelled lines to a bounded queue, hands each to the sink if one is set, and drops the
// oldest once the limit is passed.
std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

Log::Log() : limit_(limits::kMaxLogLines) {}

void Log::SetLineLimit(std::size_t limit) {
    // A limit of 0 is raised to 1, so the push and pop in Write still leave the newest line.
    limit_ = std::max<std::size_t>(limit, 1);
    while (lines_.size() > limit_) lines_.pop_front();
}

void Log::Write(LogLevel level, std::string text) {
    lines_.push_back({level, std::move(text)});
    if (sink_) sink_(lines_.back());
    if (lines_.size() > limit_) lines_.pop_front();
}

bool Log::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& line : lines_) {
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace core
