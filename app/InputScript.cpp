// Scripted input: its lines, read from a file or a stream, and the key mapping.
#include "app/InputScript.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/Dump.hpp"

namespace app {

namespace {
const char* ButtonOfKey(const std::string& key) {
    if (key == "Return" || key == "Space" || key == "Keypad Enter") return "Submit";
    if (key == "Escape") return "Cancel";
    return nullptr;
}

struct KindName {
    const char* field;
    InputEvent::Kind kind;
};
constexpr KindName kKinds[] = {
    {"click", InputEvent::Kind::Click}, {"tap", InputEvent::Kind::Tap},   {"key", InputEvent::Kind::Key},
    {"button", InputEvent::Kind::Button}, {"axis", InputEvent::Kind::Axis}, {"dump", InputEvent::Kind::Dump},
};

bool FiniteFloat(const core::Json& j, float& out) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return std::isfinite(out);
}
}  // namespace

void Keyboard::Down(const std::string& key, core::Input& input) {
    if (held_[key]) return;
    held_[key] = true;
    input.PressKey(key);
    if (const char* button = ButtonOfKey(key)) input.PressButton(button);
}

void Keyboard::Up(const std::string& key, core::Input& input) {
    if (!held_[key]) return;
    held_[key] = false;
    input.ReleaseKey(key);
    if (const char* button = ButtonOfKey(key)) input.ReleaseButton(button);
}

float Keyboard::Axis(const std::string& axis) const {
    auto on = [&](const char* k) {
        auto it = held_.find(k);
        return it != held_.end() && it->second ? 1.0f : 0.0f;
    };
    if (axis == "Horizontal") return std::max(on("Right"), on("D")) - std::max(on("Left"), on("A"));
    if (axis == "Vertical") return std::max(on("Up"), on("W")) - std::max(on("Down"), on("S"));
    return 0.0f;
}

std::optional<InputEvent> ParseInputLine(const std::string& text, const std::string& origin, int line,
                                         std::string& error) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) return std::nullopt;
    auto fail = [&](const std::string& why) {
        error = origin + ":" + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    core::Json j = core::Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    for (const auto& [field, value] : j.items()) {
        bool known = field == "frame" || field == "value" || field == "frames";
        for (const auto& k : kKinds) known = known || field == k.field;
        if (!known) return fail("unknown field \"" + field + "\"");
    }
    InputEvent e;
    e.line = line;
    if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long long>() < 1) {
        return fail("needs \"frame\", a whole number from 1");
    }
    e.frame = j["frame"].get<long long>();
    const KindName* kind = nullptr;
    int kinds = 0;
    for (const auto& k : kKinds) {
        if (!j.contains(k.field)) continue;
        kind = &k;
        ++kinds;
    }
    if (kinds != 1) return fail("needs exactly one of \"click\", \"tap\", \"key\", \"button\", \"axis\", \"dump\"");
    e.kind = kind->kind;
    const core::Json& v = j[kind->field];
    if (e.kind == InputEvent::Kind::Tap) {
        if (!v.is_array() || v.size() != 2 || !FiniteFloat(v[0], e.point.x) || !FiniteFloat(v[1], e.point.y)) {
            return fail("\"tap\" needs two finite numbers, [x, y]");
        }
    } else if (!v.is_string() || v.get<std::string>().empty()) {
        return fail(std::string("\"") + kind->field + "\" needs " +
                    (e.kind == InputEvent::Kind::Dump ? "a file name" : "a name"));
    } else {
        e.name = v.get<std::string>();
    }
    if (e.kind != InputEvent::Kind::Axis) {
        for (const char* field : {"value", "frames"}) {
            if (j.contains(field)) return fail(std::string("\"") + field + "\" goes only with \"axis\"");
        }
        return e;
    }
    if (!j.contains("value") || !FiniteFloat(j["value"], e.value)) return fail("an axis needs a \"value\"");
    if (j.contains("frames")) {
        if (!j["frames"].is_number_integer() || j["frames"].get<long long>() < 1) {
            return fail("\"frames\" needs a whole number from 1");
        }
        e.frames = j["frames"].get<long long>();
    }
    return e;
}

InputScript InputScript::Load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read input script \"" + file + "\"";
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file, error);
}

InputScript InputScript::Parse(const std::string& text, const std::string& origin, std::string& error) {
    InputScript script;
    script.origin_ = origin;
    std::istringstream lines(text);
    std::string line;
    std::vector<InputEvent> events;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string why;
        auto e = ParseInputLine(line, origin, number, why);
        if (!why.empty()) {
            error = why;
            return {};
        }
        if (e) events.push_back(std::move(*e));
    }
    // Same-frame events keep the order of their lines.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    script.pending_.assign(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    if (!events.empty()) script.lastFrame_ = events.back().frame;
    return script;
}

InputScript InputScript::Stream(int fd, const std::string& origin) {
    InputScript script;
    script.origin_ = origin;
    script.fd_ = fd;
    return script;
}

bool InputScript::Add(InputEvent e, long long nextFrame, std::string& error) {
    auto where = origin_ + ":" + std::to_string(e.line) + ": ";
    if (e.frame < nextFrame) {
        error = where + "frame " + std::to_string(e.frame) + " has already run; the next frame is " +
                std::to_string(nextFrame);
        return false;
    }
    if (e.frame < lastFrame_) {
        error = where + "frame " + std::to_string(e.frame) + " comes after a line for frame " +
                std::to_string(lastFrame_) + "; lines go in frame order";
        return false;
    }
    lastFrame_ = e.frame;
    pending_.push_back(std::move(e));
    return true;
}

bool InputScript::TakeLine(const std::string& text, long long nextFrame, std::string& error) {
    std::string why;
    auto e = ParseInputLine(text, origin_, ++lines_, why);
    if (!why.empty()) {
        error = why;
        return false;
    }
    return !e || Add(std::move(*e), nextFrame, error);
}

// One read of the stream, waiting until something comes; its whole lines become events.
bool InputScript::ReadSome(long long nextFrame, std::string& error) {
    char buffer[1 << 16];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) {  // the end, or a stream that cannot be read any more
        ended_ = true;
        std::string last = std::move(partial_);
        partial_.clear();
        return last.empty() || TakeLine(last, nextFrame, error);
    }
    partial_.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
        if (!TakeLine(partial_.substr(start, end - start), nextFrame, error)) return false;
    }
    partial_.erase(0, start);
    return true;
}

bool InputScript::Fetch(long long frame, std::string& error) {
    if (fd_ < 0 || lastFrame_ >= frame) return true;
    while (!ended_ && lastFrame_ < frame) {
        if (!ReadSome(frame, error)) return false;
    }
    // The rest of what was sent with it: the lines of one frame written at once all count.
    pollfd p{fd_, POLLIN, 0};
    while (!ended_ && poll(&p, 1, 0) > 0) {
        if (!ReadSome(frame, error)) return false;
    }
    return true;
}

bool InputScript::Apply(long long frame, core::Engine& engine, Keyboard& keyboard, std::string& error) {
    core::Input& input = engine.GetInput();
    while (!releases_.empty() && releases_.begin()->first <= frame) {
        const InputEvent& e = releases_.begin()->second;
        if (e.kind == InputEvent::Kind::Key) keyboard.Up(e.name, input);
        if (e.kind == InputEvent::Kind::Button) input.ReleaseButton(e.name);
        if (e.kind == InputEvent::Kind::Axis) input.SetAxis(e.name, 0.0f);
        releases_.erase(releases_.begin());
    }
    for (; !pending_.empty() && pending_.front().frame <= frame; pending_.pop_front()) {
        InputEvent& e = pending_.front();
        switch (e.kind) {
            case InputEvent::Kind::Click: {
                core::ObjectRef target = engine.Find(e.name);
                if (!target) {
                    error = origin_ + ":" + std::to_string(e.line) + ": no shown object \"" + e.name +
                            "\" at frame " + std::to_string(frame);
                    return false;
                }
                core::Vec2 centre{0, 0};
                for (core::Vec2 c : target->WorldCorners()) centre = centre + c * 0.25f;
                input.PointerDown(centre);
                input.PointerUp(centre);
                break;
            }
            case InputEvent::Kind::Tap: {
                core::Vec2 at{e.point.x, engine.CanvasSize().y - e.point.y};
                input.PointerDown(at);
                input.PointerUp(at);
                break;
            }
            case InputEvent::Kind::Key:
                keyboard.Down(e.name, input);
                releases_.emplace(frame + 1, std::move(e));
                break;
            case InputEvent::Kind::Button:
                input.PressButton(e.name);
                releases_.emplace(frame + 1, std::move(e));
                break;
            case InputEvent::Kind::Axis:
                input.SetAxis(e.name, e.value);
                releases_.emplace(frame + e.frames, std::move(e));
                break;
            case InputEvent::Kind::Dump: dumpsDue_.push_back(std::move(e.name)); break;
        }
    }
    return true;
}

bool InputScript::BeforeFrame(long long frame, core::Engine& engine, Keyboard& keyboard, int& exitCode,
                              std::string& error) {
    if (!Fetch(frame, error)) {
        exitCode = 2;
        return false;
    }
    if (Streaming() && lastFrame_ < frame) {  // the stream ended with nothing more to run
        exitCode = 0;
        return false;
    }
    if (!Apply(frame, engine, keyboard, error)) {
        exitCode = 3;
        return false;
    }
    return true;
}

bool InputScript::AfterFrame(core::Engine& engine, int& exitCode, std::string& error) {
    std::vector<std::string> due = std::move(dumpsDue_);
    dumpsDue_.clear();
    for (const auto& file : due) {
        if (!WriteDump(engine, file, error)) {
            exitCode = 1;
            return false;
        }
    }
    return true;
}

}  // namespace app
