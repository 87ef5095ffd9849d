// Scripted input and the key mapping.
#include "app/InputScript.hpp"

#include <fstream>
#include <sstream>

namespace app {

namespace {
const char* ButtonOfKey(const std::string& key) {
    if (key == "Return" || key == "Space" || key == "Keypad Enter") return "Submit";
    if (key == "Escape") return "Cancel";
    return nullptr;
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
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto fail = [&](const std::string& why) {
            error = origin + ":" + std::to_string(number) + ": " + why;
        };
        core::Json j = core::Json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            fail("not a JSON object");
            return {};
        }
        InputEvent e;
        e.line = number;
        if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long long>() < 1) {
            fail("needs \"frame\", a whole number from 1");
            return {};
        }
        e.frame = j["frame"].get<long long>();
        int kinds = 0;
        for (const char* k : {"click", "key", "button", "axis"}) kinds += j.contains(k) ? 1 : 0;
        if (kinds != 1) {
            fail("needs exactly one of \"click\", \"key\", \"button\", \"axis\"");
            return {};
        }
        const char* key = j.contains("click") ? "click" : j.contains("key") ? "key" : j.contains("button") ? "button" : "axis";
        if (!j[key].is_string() || j[key].get<std::string>().empty()) {
            fail(std::string("\"") + key + "\" needs a name");
            return {};
        }
        e.name = j[key].get<std::string>();
        e.kind = j.contains("click") ? InputEvent::Kind::Click
                 : j.contains("key")  ? InputEvent::Kind::Key
                 : j.contains("button") ? InputEvent::Kind::Button
                                        : InputEvent::Kind::Axis;
        if (e.kind == InputEvent::Kind::Axis) {
            if (!j.contains("value") || !j["value"].is_number()) {
                fail("an axis needs a \"value\"");
                return {};
            }
            e.value = j["value"].get<float>();
            if (j.contains("frames")) {
                if (!j["frames"].is_number_integer() || j["frames"].get<long long>() < 1) {
                    fail("\"frames\" needs a whole number from 1");
                    return {};
                }
                e.frames = j["frames"].get<long long>();
            }
        }
        script.events_.push_back(e);
    }
    return script;
}

void InputScript::Apply(long long frame, core::Engine& engine, Keyboard& keyboard, std::string& error) {
    core::Input& input = engine.GetInput();
    for (auto it = releases_.begin(); it != releases_.end();) {
        if (it->first == frame) {
            const InputEvent& e = it->second;
            if (e.kind == InputEvent::Kind::Key) keyboard.Up(e.name, input);
            if (e.kind == InputEvent::Kind::Button) input.ReleaseButton(e.name);
            if (e.kind == InputEvent::Kind::Axis) input.SetAxis(e.name, 0.0f);
            it = releases_.erase(it);
        } else {
            ++it;
        }
    }
    for (const InputEvent& e : events_) {
        if (e.frame != frame) continue;
        switch (e.kind) {
            case InputEvent::Kind::Click: {
                core::ObjectRef target = engine.Find(e.name);
                if (!target) {
                    error = "input line " + std::to_string(e.line) + ": no shown object \"" + e.name +
                            "\" at frame " + std::to_string(frame);
                    return;
                }
                core::Vec2 centre{0, 0};
                for (core::Vec2 c : target->WorldCorners()) centre = centre + c * 0.25f;
                input.PointerDown(centre);
                input.PointerUp(centre);
                break;
            }
            case InputEvent::Kind::Key:
                keyboard.Down(e.name, input);
                releases_.emplace_back(frame + 1, e);
                break;
            case InputEvent::Kind::Button:
                input.PressButton(e.name);
                releases_.emplace_back(frame + 1, e);
                break;
            case InputEvent::Kind::Axis:
                input.SetAxis(e.name, e.value);
                releases_.emplace_back(frame + e.frames, e);
                break;
        }
    }
}

}  // namespace app
