// Scripted input: its lines, read from a file or a stream, and the key mapping.
#include "app/InputScript.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/Dump.hpp"
#include "core/Limits.hpp"
#include "core/Reflect.hpp"

namespace app {

// Turns lines of JSON into input events and plays them into the engine frame by frame.
// ParseInputLine checks one line; Read gathers a whole file's events and sorts them, while a
// stream's lines pass through ReadSome, TakeLine and Add, which refuses a step back in frames.
// Either way the events wait in pending_, ordered by frame. BeforeFrame fetches and applies what
// is due before the engine steps; AfterFrame must follow the step, as it writes the dumps that
// Apply queued. What Apply presses is let go later through releases_.
const std::vector<KeyRole> kKnownKeys = {
    {"Return", "Submit", nullptr, 0},  {"Keypad Enter", "Submit", nullptr, 0}, {"Space", "Submit", nullptr, 0},
    {"Escape", "Cancel", nullptr, 0},  {"Left", nullptr, "Horizontal", -1},    {"Right", nullptr, "Horizontal", 1},
    {"A", nullptr, "Horizontal", -1},  {"D", nullptr, "Horizontal", 1},        {"Up", nullptr, "Vertical", 1},
    {"Down", nullptr, "Vertical", -1}, {"W", nullptr, "Vertical", 1},          {"S", nullptr, "Vertical", -1},
};

namespace {
// Exact, case-sensitive match: "Escape" is found, "escape" is not. Null means a key without a
// role, which ParseInputLine refuses but Keyboard still passes on as a plain key.
const KeyRole* RoleOf(std::string_view key) {
    for (const auto& role : kKnownKeys) {
        if (key == role.key) return &role;
    }
    return nullptr;
}

std::string KnownKeyNames() {
    std::string names;
    for (const auto& role : kKnownKeys) names += (names.empty() ? "" : ", ") + std::string(role.key);
    return names;
}

struct KindName {
    const char* field;
    InputEvent::Kind kind;
};
// ParseInputLine uses this table both to recognise field names and to count the kinds on a line,
// so a new kind needs a row here as well as a case in Apply.
constexpr KindName kKinds[] = {
    {"click", InputEvent::Kind::Click},   {"tap", InputEvent::Kind::Tap},   {"key", InputEvent::Kind::Key},
    {"button", InputEvent::Kind::Button}, {"axis", InputEvent::Kind::Axis}, {"dump", InputEvent::Kind::Dump},
};

// A number that a float holds: finite and within its range (a wider one would not convert).
bool FiniteFloat(const core::Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // Checked as a double before the cast: 3.5e38 is above the largest float, about 3.4e38, and
    // casting it would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// A whole number from 1 to `most`; JSON integers past the range of long long count as too big.
bool WholeNumber(const core::Json& j, long long most, long long& out) {
    if (!j.is_number_integer()) return false;
    // Compared as unsigned first, because 9223372036854775808 fits no long long. Numbers such as
    // 2.5 or 1e30 have already failed the integer test.
    if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(most)) return false;
    long long n = j.get<long long>();
    if (n < 1 || n > most) return false;
    out = n;
    return true;
}

// Saturated: a frame this late is never reached, but the sum must not overflow.
long long FramesLater(long long frame, long long frames) {
    // Comparing with max - frames keeps the test itself from overflowing, as frames is at least 1.
    // Frame 3 and 1 give 4; frame 9223372036854775807 and 1 give the maximum again.
    return frame > std::numeric_limits<long long>::max() - frames ? std::numeric_limits<long long>::max()
                                                                  : frame + frames;
}

std::string LinePlace(const std::string& origin, long long line) {
    return origin + ":" + std::to_string(line) + ": ";
}

std::string TooManyEvents(std::size_t most) {
    return "more than " + std::to_string(most) + " events waiting for their frames; a script holds at most " +
           std::to_string(most) + " at once";
}
}  // namespace

void Keyboard::Down(const std::string& key, core::Input& input) {
    // A repeated press of a held key stops here. held_[key] adds a false entry for a key not seen
    // before, so its first press passes.
    if (held_[key]) return;
    held_[key] = true;
    input.PressKey(key);
    if (const KeyRole* role = RoleOf(key); role && role->button) input.PressButton(role->button);
}

void Keyboard::Up(const std::string& key, core::Input& input) {
    // A key not held is left alone. Two "Escape" events in one frame queue two releases, and the
    // second ends here.
    if (!held_[key]) return;
    held_[key] = false;
    input.ReleaseKey(key);
    if (const KeyRole* role = RoleOf(key); role && role->button) input.ReleaseButton(role->button);
}

float Keyboard::Axis(const std::string& axis) const {
    // Either key of a direction is enough; both directions held cancel out.
    float up = 0.0f, down = 0.0f;
    for (const auto& role : kKnownKeys) {
        if (!role.axis || axis != role.axis) continue;
        auto it = held_.find(role.key);
        if (it == held_.end() || !it->second) continue;
        (role.direction > 0 ? up : down) = 1.0f;
    }
    // "Left" with "D" gives 1 - 1 = 0. "D" with "Right" gives 1, not 2, since both set the same
    // flag.
    return up - down;
}

// No event comes back for a blank line and for a bad one alike; `error` is written only for the
// bad one, so callers pass it in empty and test it afterwards. The first check to fail gives the
// message.
std::optional<InputEvent> ParseInputLine(const std::string& text, const std::string& origin,
                                         long long line, std::string& error) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) return std::nullopt;
    auto fail = [&](const std::string& why) {
        error = LinePlace(origin, line) + why;
        return std::nullopt;
    };
    core::Json j = core::Json::parse(text, nullptr, false);
    // With exceptions turned off, the parser marks broken text as discarded instead of throwing.
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    // Unknown names are refused first, so a misspelt "Click" is reported by name and not as a
    // missing kind.
    for (const auto& [field, value] : j.items()) {
        bool known = field == "frame" || field == "value" || field == "frames" || field == "window";
        for (const auto& k : kKinds) known = known || field == k.field;
        if (!known) {
            return fail("unknown field " + core::QuoteText(field) +
                        "; an event has \"frame\" and one of \"click\", \"tap\" (with \"window\"), \"key\", "
                        "\"button\", \"axis\" (with \"value\" and \"frames\"), \"dump\"");
        }
    }
    InputEvent e;
    e.line = line;
    auto frame = j.find("frame");
    if (frame == j.end() || !WholeNumber(*frame, std::numeric_limits<long long>::max(), e.frame)) {
        return fail("needs \"frame\", a whole number from 1");
    }
    // `kind` ends at the last kind found and is read only once the count is known to be one. "key"
    // beside "tap" counts two; "frame" alone counts none.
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
    // Presence is what counts: even "window": false is refused beside a "key".
    if (auto window = j.find("window"); window != j.end()) {
        if (e.kind != InputEvent::Kind::Tap) return fail("\"window\" goes only with \"tap\"");
        if (!window->is_boolean()) return fail("\"window\" needs true or false");
        e.window = window->get<bool>();
    }
    if (e.kind == InputEvent::Kind::Tap) {
        // The array and size tests run first, so v[0] and v[1] exist when read. The object {"x":
        // 1, "y": 2} has size 2 as well, but stops at the array test.
        if (!v.is_array() || v.size() != 2 || !FiniteFloat(v[0], e.point.x) || !FiniteFloat(v[1], e.point.y)) {
            return fail("\"tap\" needs two finite numbers, [x, y]");
        }
    } else if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
        return fail(std::string("\"") + kind->field + "\" needs " +
                    (e.kind == InputEvent::Kind::Dump ? "a file name" : "a name"));
    } else {
        e.name = v.get<std::string>();
    }
    if (e.kind == InputEvent::Kind::Key && !RoleOf(e.name)) {
        return fail("\"key\" " + core::QuoteText(e.name) + " is not a key the app knows; the keys are " +
                    KnownKeyNames());
    }
    if (e.kind != InputEvent::Kind::Axis) {
        for (const char* field : {"value", "frames"}) {
            if (j.contains(field)) return fail(std::string("\"") + field + "\" goes only with \"axis\"");
        }
        return e;
    }
    auto value = j.find("value");
    if (value == j.end() || !FiniteFloat(*value, e.value)) return fail("an axis needs a \"value\"");
    // Optional: when absent, e.frames keeps its default of 1.
    if (auto frames = j.find("frames");
        frames != j.end() && !WholeNumber(*frames, core::limits::kMaxEventFrames, e.frames)) {
        return fail("\"frames\" needs a whole number from 1 to " + std::to_string(core::limits::kMaxEventFrames));
    }
    return e;
}

InputScript InputScript::Load(const std::string& file, std::string& error, std::size_t maxEvents) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read input script \"" + file + "\"";
        return {};
    }
    return Read(in, file, error, maxEvents);
}

InputScript InputScript::Parse(const std::string& text, const std::string& origin, std::string& error,
                               std::size_t maxEvents) {
    std::istringstream in(text);
    return Read(in, origin, error, maxEvents);
}

InputScript InputScript::Read(std::istream& in, const std::string& origin, std::string& error, std::size_t maxEvents) {
    InputScript script;
    script.origin_ = origin;
    script.maxEvents_ = maxEvents;
    std::string line;
    std::vector<InputEvent> events;
    for (long long number = 1; std::getline(in, line); ++number) {
        std::string why;
        auto e = ParseInputLine(line, origin, number, why);
        // The two empty results of ParseInputLine part here: a reason in `why` drops the whole
        // script, good events included, while a blank line is just passed over.
        if (!why.empty()) {
            error = why;
            return {};
        }
        if (!e) continue;
        // Tested before the push, so the message names the line of the first event past the limit.
        if (events.size() >= maxEvents) {
            error = LinePlace(origin, number) + TooManyEvents(maxEvents);
            return {};
        }
        events.push_back(std::move(*e));
    }
    // Sorted once; same-frame events keep the order of their lines.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    script.pending_.assign(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    if (!script.pending_.empty()) script.lastFrame_ = script.pending_.back().frame;
    return script;
}

// Reads nothing yet; that is left to Fetch. The descriptor remains the caller's to close, as the
// class never closes it.
InputScript InputScript::Stream(int fd, const std::string& origin, std::size_t maxEvents) {
    InputScript script;
    script.origin_ = origin;
    script.maxEvents_ = maxEvents;
    script.fd_ = fd;
    return script;
}

// `nextFrame` is the frame about to run, so a line for it is still in time. An accepted line never
// lowers lastFrame_, which is why a plain push_back keeps pending_ in order: after a line for
// frame 5, another for 5 is taken and one for 4 refused.
bool InputScript::Add(InputEvent e, long long nextFrame, std::string& error) {
    auto where = LinePlace(origin_, e.line);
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
    // Held events count too: a stream may run for ever, but what it keeps at once is bounded.
    if (pending_.size() + releases_.size() >= maxEvents_) {
        error = where + TooManyEvents(maxEvents_);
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

// One read of the stream, waiting up to `waitMs` (-1: for ever) for something to come; its
// whole lines become events. Nothing come yet, or a signal, is no error.
bool InputScript::ReadSome(long long nextFrame, int waitMs, std::string& error) {
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, waitMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return true;
    char buffer[1 << 16];
    // A poll that failed for a reason other than a signal counts as -1, so it ends the stream just
    // as a failed read does.
    ssize_t n = ready > 0 ? read(fd_, buffer, sizeof buffer) : -1;
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) {  // the end, or a stream that cannot be read any more
        ended_ = true;
        // Text after the last newline is still a line, so it is parsed once the stream ends.
        std::string last = std::move(partial_);
        partial_.clear();
        return last.empty() || TakeLine(last, nextFrame, error);
    }
    partial_.append(buffer, static_cast<std::size_t>(n));
    // `start` moves past each newline, and what follows the last one stays for the next read. From
    // "ab\ncd" the line "ab" is taken, start becomes 3 and "cd" remains.
    std::size_t start = 0;
    for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
        if (!TakeLine(partial_.substr(start, end - start), nextFrame, error)) return false;
    }
    partial_.erase(0, start);
    return true;
}

bool InputScript::Fetch(long long frame, std::string& error) {
    // A file's events are all in pending_ already. A stream is left unread while its latest line
    // is for this frame or a later one: after a line for frame 5, frames up to 5 run without
    // waiting.
    if (fd_ < 0 || lastFrame_ >= frame) return true;
    // Waiting in short steps, so that a request to stop is seen within one.
    constexpr int kStopCheckMs = 100;
    while (!ended_ && lastFrame_ < frame) {
        if (StopAsked()) return true;
        if (!ReadSome(frame, stop_ ? kStopCheckMs : -1, error)) return false;
    }
    // The rest of what was sent with it: the lines of one frame written at once all count.
    pollfd p{fd_, POLLIN, 0};
    while (!ended_ && poll(&p, 1, 0) > 0) {
        if (!ReadSome(frame, 0, error)) return false;
    }
    return true;
}

bool InputScript::Apply(long long frame, core::Engine& engine, Keyboard& keyboard, std::string& error) {
    core::Input& input = engine.GetInput();
    // A press and release at a canvas point (`window`: the window pixel it is at), through the
    // window when there is one.
    auto tap = [&](core::Vec2 canvas, core::Vec2 window) {
        // Press and release are routed separately, since the window may answer each differently.
        // Taken keeps that half from the scene; Released sends it to the scene at kNowhere in
        // place of the tap's point.
        for (bool down : {true, false}) {
            SceneWindow::Route route = window_ ? window_->Pointer(down, window) : SceneWindow::Route::Scene;
            if (route == SceneWindow::Route::Taken) continue;
            core::Vec2 at = route == SceneWindow::Route::Released ? kNowhere : canvas;
            down ? input.PointerDown(at) : input.PointerUp(at);
        }
    };
    auto taken = [&](const std::string& name) { return window_ && window_->Press(name); };
    // Releases go before new presses. With "Escape" at frames 3 and 4, the release due at 4 clears
    // the hold, so that the second press gets past the check in Keyboard::Down.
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
                // Looked up when the event is due, not when its line is parsed, so the object may
                // be created during the run.
                core::ObjectRef target = engine.Find(e.name);
                if (!target) {
                    error = LinePlace(origin_, e.line) + "no shown object " + core::QuoteText(e.name) + " at frame " +
                            std::to_string(frame);
                    return false;
                }
                core::Vec2 centre{0, 0};
                // Each corner adds a quarter of itself, which makes the sum the mean of four
                // corners.
                for (core::Vec2 c : target->WorldCorners()) centre = centre + c * 0.25f;
                tap(centre, window_ ? window_->ToWindow(centre) : core::Vec2{});
                break;
            }
            case InputEvent::Kind::Tap: {
                // Without a window, the window is the canvas.
                const float height = engine.CanvasSize().y;
                // Turns y from counting down to counting up: on a canvas 720 high, y 560 becomes
                // 160.
                core::Vec2 canvas{e.point.x, height - e.point.y};
                core::Vec2 window = e.point;
                if (window_) {
                    if (e.window) {
                        canvas = window_->ToCanvas(e.point);
                    } else {
                        window = window_->ToWindow(canvas);
                    }
                }
                tap(canvas, window);
                break;
            }
            case InputEvent::Kind::Key:
                // A press that the window takes does not reach the scene, so no release is queued
                // for it.
                if (taken(e.name)) break;
                keyboard.Down(e.name, input);
                releases_.emplace(FramesLater(frame, 1), std::move(e));
                break;
            case InputEvent::Kind::Button:
                if (taken(e.name)) break;
                input.PressButton(e.name);
                releases_.emplace(FramesLater(frame, 1), std::move(e));
                break;
            case InputEvent::Kind::Axis:
                if (window_ && window_->Holds()) break;
                input.SetAxis(e.name, e.value);
                // This frame counts as the first: an axis set at frame 4 for 2 frames is seen in 4
                // and 5, and goes back to 0 as frame 6 is applied.
                releases_.emplace(FramesLater(frame, e.frames), std::move(e));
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
    // Fetch also returns true when the stream has ended or a stop was asked; a latest line before
    // this frame is how both show. A script from a file skips this test, so its last event does
    // not end the run.
    if (Streaming() && lastFrame_ < frame) {  // the stream ended, or stopped, with nothing more to run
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
    // Taken out before writing, so that a failed dump leaves nothing queued for a later frame.
    std::vector<std::string> due = std::move(dumpsDue_);
    dumpsDue_.clear();
    for (const auto& file : due) {
        DumpParts parts{window_};
        parts.insert(parts.end(), dumpParts_.begin(), dumpParts_.end());
        if (!WriteDump(engine, file, error, parts)) {
            exitCode = 1;
            return false;
        }
    }
    return true;
}

}  // namespace app
