// Scripted input for runs from the command line: one JSON object per line, each at a frame.
//   {"frame": 40, "click": "Canvas/Menu/ButtonKuiz"}    pointer click on an object's centre
//   {"frame": 41, "tap": [640, 360]}                    pointer press and release at a canvas
//                                                       pixel, origin top left, y down
//   {"frame": 42, "tap": [1230, 40], "window": true}    the same at a window pixel, which may
//                                                       lie outside the canvas (an advert's
//                                                       close control at the window's corner)
//   {"frame": 90, "key": "Escape"}                      key down, and up on the next frame;
//                                                       only keys the app reacts to (kKnownKeys)
//   {"frame": 95, "button": "Submit"}                   named button down, and up next frame
//   {"frame": 100, "axis": "Horizontal", "value": 1, "frames": 3}
//   {"frame": 120, "dump": "/tmp/a.json"}               a dump once frame 120 has run
// Pointer events, keys and buttons go through the run's SceneWindow when it has one, as a
// finger's and a key's do: what the window shows over the scene (an advert) takes them first.
// The lines come from a file, all at once, or from standard input as the run reaches them.
// Events are kept in frame order and taken from the front as their frames come, so a script
// costs the same per event however many share a frame. At most core::limits::kMaxInputEvents
// wait at once; an axis lasts at most core::limits::kMaxEventFrames.
#pragma once

#include <deque>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/SceneWindow.hpp"
#include "core/Engine.hpp"
#include "core/Limits.hpp"

namespace app {

class Keyboard;

struct InputEvent {
    enum class Kind { Click, Tap, Key, Button, Axis, Dump } kind = Kind::Click;
    long long frame = 0;
    std::string name;      // object path, key, button, axis or dump file
    core::Vec2 point;      // a tap's canvas pixel, y down
    bool window = false;   // the tap's point is a window pixel
    float value = 0.0f;    // an axis's value
    long long frames = 1;  // how many frames an axis is held
    long long line = 0;    // names the event in messages (blank lines count too)
};

// What a key does: the named button it presses as well, or the axis it pushes one way.
struct KeyRole {
    const char* key;     // as the keyboard names it
    const char* button;  // or null
    const char* axis;    // or null
    float direction;     // on the axis
};
// The keys the app reacts to; a script may press only these.
extern const std::vector<KeyRole> kKnownKeys;

// One line of a script; a blank line gives no event and no error. A bad line fills `error` with
// "ORIGIN:LINE: why", naming the field and what it needs.
std::optional<InputEvent> ParseInputLine(const std::string& text, const std::string& origin,
                                         long long line, std::string& error);

class InputScript {
public:
    // Reads the file; its lines may come in any order of frames.
    // `maxEvents`: how many may wait at once (tests use small limits).
    static InputScript Load(const std::string& file, std::string& error,
                            std::size_t maxEvents = core::limits::kMaxInputEvents);
    // The same for a script's text; `origin` names it in errors.
    static InputScript Parse(const std::string& text, const std::string& origin, std::string& error,
                             std::size_t maxEvents = core::limits::kMaxInputEvents);
    // Lines read from `fd` (standard input: 0) only as the run reaches them, in frame order.
    static InputScript Stream(int fd, const std::string& origin,
                              std::size_t maxEvents = core::limits::kMaxInputEvents);
    bool Streaming() const { return fd_ >= 0; }
    // Asked while a stream waits for its next line: true ends the wait, and the run stops
    // before the frame as at the end of the stream (a signal asking the app to quit).
    void StopWaitingWhen(std::function<bool()> stop) { stop_ = std::move(stop); }
    // The window the scene is shown in: where the canvas sits and what takes input before the
    // scene does; dumps add what it shows. None: the window is the canvas, all input is the
    // scene's.
    void SetWindow(SceneWindow* window) { window_ = window; }
    // More of the front end for its dumps, beside the window (the audio, the synthesiser).
    void AddDumpPart(const DumpPart* part) { dumpParts_.push_back(part); }

    // Before frame `frame` (1 for the first) runs. A stream that has no line for this frame or
    // a later one is read, waiting, until it has one; then whatever else is already waiting is
    // taken too. Returns false when the run stops before this frame: at the end of a stream or
    // when told to stop waiting (`exitCode` 0, no error), at a bad line (2) or at a click on an
    // object that is not shown (3).
    bool BeforeFrame(long long frame, core::Engine& engine, Keyboard& keyboard, int& exitCode,
                     std::string& error);
    // After the frame has run: writes the dumps asked for it. False (exit code 1) when one fails.
    bool AfterFrame(core::Engine& engine, int& exitCode, std::string& error);

    // The parts of BeforeFrame: reading a stream (false: a bad line), and feeding this frame's
    // events into the engine's input (false: a click on an object that is not shown).
    bool Fetch(long long frame, std::string& error);  // a stop leaves it true with too few lines
    bool Apply(long long frame, core::Engine& engine, Keyboard& keyboard, std::string& error);

    bool Empty() const { return pending_.empty(); }

private:
    static InputScript Read(std::istream& in, const std::string& origin, std::string& error, std::size_t maxEvents);
    bool Add(InputEvent e, long long nextFrame, std::string& error);
    bool ReadSome(long long nextFrame, int waitMs, std::string& error);
    bool TakeLine(const std::string& text, long long nextFrame, std::string& error);
    bool StopAsked() const { return stop_ && stop_(); }

    std::string origin_;
    std::size_t maxEvents_ = core::limits::kMaxInputEvents;
    std::deque<InputEvent> pending_;  // in frame order; the front is the next one due
    std::multimap<long long, InputEvent> releases_;  // by the frame that lets go
    std::vector<std::string> dumpsDue_;  // after the frame that runs now
    long long lastFrame_ = 0;            // the latest frame of a line read
    // A stream: its descriptor, the part of a line read so far, the lines counted, its end.
    int fd_ = -1;
    std::string partial_;
    long long lines_ = 0;
    bool ended_ = false;
    std::function<bool()> stop_;
    SceneWindow* window_ = nullptr;
    std::vector<const DumpPart*> dumpParts_;
};

// Turns key names into the engine's named inputs, the same way for real and scripted keys
// (kKnownKeys); other real keys reach the engine as keys only.
class Keyboard {
public:
    void Down(const std::string& key, core::Input& input);
    void Up(const std::string& key, core::Input& input);
    // The axes that the held keys make ("Horizontal", "Vertical"), for this frame.
    float Axis(const std::string& axis) const;

private:
    std::map<std::string, bool> held_;
};

}  // namespace app
