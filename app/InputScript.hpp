// Scripted input for runs from the command line: one JSON object per line, each at a frame.
//   {"frame": 40, "click": "Canvas/Menu/ButtonKuiz"}    pointer click on an object's centre
//   {"frame": 90, "key": "Escape"}                      key down, and up on the next frame
//   {"frame": 95, "button": "Submit"}                   named button down, and up next frame
//   {"frame": 100, "axis": "Horizontal", "value": 1, "frames": 3}
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/Engine.hpp"

namespace app {

class Keyboard;

struct InputEvent {
    enum class Kind { Click, Key, Button, Axis } kind;
    long long frame = 0;
    std::string name;
    float value = 0.0f;
    long long frames = 1;
    int line = 0;
};

class InputScript {
public:
    // Reads the file; a line that is not a valid event gives an error naming the line.
    static InputScript Load(const std::string& file, std::string& error);
    static InputScript Parse(const std::string& text, const std::string& origin, std::string& error);

    // Feeds the events of `frame` (1 for the first frame) into the engine's input. A click on a
    // name that matches no shown object fills `error`.
    void Apply(long long frame, core::Engine& engine, Keyboard& keyboard, std::string& error);
    bool Empty() const { return events_.empty(); }

private:
    std::vector<InputEvent> events_;
    std::vector<std::pair<long long, InputEvent>> releases_;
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
