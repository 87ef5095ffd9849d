// Scripted input for runs from the command line: one JSON object per line, each at a frame.
//   {"frame": 40, "click": "Canvas/Menu/ButtonKuiz"}    pointer click on an object's centre
//   {"frame": 41, "tap": [640, 360]}                    pointer press and release at a canvas
//                                                       pixel, origin top left, y down
//   {"frame": 90, "key": "Escape"}                      key down, and up on the next frame
//   {"frame": 95, "button": "Submit"}                   named button down, and up next frame
//   {"frame": 100, "axis": "Horizontal", "value": 1, "frames": 3}
//   {"frame": 120, "dump": "/tmp/a.json"}               a dump once frame 120 has run
// The lines come from a file, all at once, or from standard input as the run reaches them.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Engine.hpp"

namespace app {

class Keyboard;

struct InputEvent {
    enum class Kind { Click, Tap, Key, Button, Axis, Dump } kind = Kind::Click;
    long long frame = 0;
    std::string name;      // object path, key, button, axis or dump file
    core::Vec2 point;      // a tap's canvas pixel, y down
    float value = 0.0f;    // an axis's value
    long long frames = 1;  // how many frames an axis is held
    int line = 0;
};

// One line of a script; a blank line gives no event and no error. A bad line fills `error` with
// "ORIGIN:LINE: why".
std::optional<InputEvent> ParseInputLine(const std::string& text, const std::string& origin, int line,
                                         std::string& error);

class InputScript {
public:
    // Reads the file; its lines may come in any order of frames.
    static InputScript Load(const std::string& file, std::string& error);
    static InputScript Parse(const std::string& text, const std::string& origin, std::string& error);
    // Lines read from `fd` (standard input: 0) only as the run reaches them, in frame order.
    static InputScript Stream(int fd, const std::string& origin);
    bool Streaming() const { return fd_ >= 0; }

    // Before frame `frame` (1 for the first) runs. A stream that has no line for this frame or
    // a later one is read, waiting, until it has one; then whatever else is already waiting is
    // taken too. Returns false when the run stops before this frame: at the end of a stream
    // (`exitCode` 0), at a bad line (2) or at a click on an object that is not shown (3).
    bool BeforeFrame(long long frame, core::Engine& engine, Keyboard& keyboard, int& exitCode,
                     std::string& error);
    // After the frame has run: writes the dumps asked for it. False (exit code 1) when one fails.
    bool AfterFrame(core::Engine& engine, int& exitCode, std::string& error);

    // The parts of BeforeFrame: reading a stream (false: a bad line), and feeding this frame's
    // events into the engine's input (false: a click on an object that is not shown).
    bool Fetch(long long frame, std::string& error);
    bool Apply(long long frame, core::Engine& engine, Keyboard& keyboard, std::string& error);

    bool Empty() const { return pending_.empty(); }

private:
    bool Add(InputEvent e, long long nextFrame, std::string& error);
    bool ReadSome(long long nextFrame, std::string& error);
    bool TakeLine(const std::string& text, long long nextFrame, std::string& error);

    std::string origin_;
    std::deque<InputEvent> pending_;  // in frame order; the front is the next one due
    std::multimap<long long, InputEvent> releases_;  // by the frame that lets go
    std::vector<std::string> dumpsDue_;  // after the frame that runs now
    long long lastFrame_ = 0;            // the latest frame of a line read
    // A stream: its descriptor, the part of a line read so far, the lines counted, its end.
    int fd_ = -1;
    std::string partial_;
    int lines_ = 0;
    bool ended_ = false;
};

// Turns key names into the engine's named inputs, the same way for real and scripted keys.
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
