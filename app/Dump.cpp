// The state dump of --dump and of the input's "dump" lines.
#include "app/Dump.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

namespace app {

namespace {

// A thousandth of a pixel is finer than any test needs, and keeps float noise out of the dump.
double Pixels(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

core::Json ObjectEntry(const core::Object& o, int index, core::Vec2 canvasSize, float listenerVolume) {
    core::Json j;
    j["path"] = o.Path();
    j["index"] = index;
    j["shown"] = o.ActiveInHierarchy();
    auto [x, y, w, h] = ScreenRect(o, canvasSize);
    j["rect"] = {x, y, w, h};
    if (auto* t = o.Get<core::Text>()) j["text"] = t->text;
    if (auto* b = o.Get<core::Button>()) j["interactable"] = b->interactable;
    if (auto* i = o.Get<core::Image>()) {
        j["picture"] = i->picture.key;
        j["fill"] = i->fillAmount;
    }
    if (auto* s = o.Get<core::SoundSource>()) {
        // How loud it is heard: its own volume, its mute and the app's (the speaker button's).
        const float heard = s->mute ? 0.0f : s->volume * listenerVolume;
        j["sound"] = {{"volume", s->volume}, {"mute", s->mute}, {"heard", heard}, {"muted", heard <= 0.0f}};
    }
    core::Json scripts = core::Json::array();
    for (const auto& s : o.Scripts()) scripts.push_back(s->Type().name);
    j["scripts"] = scripts;
    return j;
}

}  // namespace

std::array<double, 4> ScreenRect(const core::Object& object, core::Vec2 canvasSize) {
    auto corners = object.WorldCorners();
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (core::Vec2 c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {Pixels(minX), Pixels(canvasSize.y - maxY), Pixels(maxX - minX), Pixels(maxY - minY)};
}

core::Json DumpState(core::Engine& engine, const DumpParts& parts) {
    // Tree order, as World::ForEach visits: the scene's roots, then those kept across scenes,
    // each object followed by its subtree. A root's index counts over both lists.
    const core::World& world = engine.GetWorld();
    std::vector<std::pair<const core::Object*, int>> stack;
    const auto& scene = world.SceneRoots();
    const auto& kept = world.Survivors();
    for (std::size_t i = kept.size(); i-- > 0;) stack.emplace_back(kept[i], static_cast<int>(scene.size() + i));
    for (std::size_t i = scene.size(); i-- > 0;) stack.emplace_back(scene[i], static_cast<int>(i));
    core::Vec2 canvas = engine.CanvasSize();
    core::Json objects = core::Json::array();
    while (!stack.empty()) {
        auto [o, index] = stack.back();
        stack.pop_back();
        objects.push_back(ObjectEntry(*o, index, canvas, engine.ListenerVolume()));
        const auto& children = o->Children();
        for (std::size_t i = children.size(); i-- > 0;) stack.emplace_back(children[i], static_cast<int>(i));
    }
    core::Json prefs = core::Json::object();
    for (const auto& [key, value] : engine.Prefs().All()) prefs[key] = value;
    core::Json children = core::Json::array();
    for (const core::ChildProfile& c : engine.GetProfiles().Children())
        children.push_back({{"id", c.id}, {"name", c.name}, {"animal", c.animal}});
    core::Json profiles{{"children", children}, {"current", engine.CurrentChild()}};
    core::Json log = core::Json::array();
    for (const auto& line : engine.GetLog().Lines()) {
        log.push_back({{"level", std::string(core::LogLevelName(line.level))}, {"text", line.text}});
    }
    const core::SpeechRecord& speech = engine.Speeches();
    core::Json dump = {{"scene", engine.SceneName()},
                       {"frame", engine.GetTime().frameCount},
                       {"listenerVolume", engine.ListenerVolume()},
                       {"objects", objects},
                       {"speech",
                        {{"requests", speech.requests},
                         {"said", speech.said},
                         {"muted", speech.muted},
                         {"withheld", speech.withheld},
                         {"stops", speech.stops},
                         {"lastText", speech.lastText},
                         {"available", engine.GetSpeech().Available()}}},
                       {"prefs", prefs},
                       {"profiles", profiles},
                       {"log", log}};
    for (const DumpPart* part : parts) {
        if (part) part->AddToDump(dump);
    }
    return dump;
}

bool WriteDump(core::Engine& engine, const std::string& file, std::string& error, const DumpParts& parts) {
    std::string part = file + ".tmp";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << DumpState(engine, parts).dump(2, ' ', false, core::Json::error_handler_t::replace) << "\n";
        out.close();
        if (!out) {
            std::remove(part.c_str());
            error = "cannot write dump \"" + file + "\"";
            return false;
        }
    }
    if (std::rename(part.c_str(), file.c_str()) != 0) {
        std::remove(part.c_str());
        error = "cannot write dump \"" + file + "\"";
        return false;
    }
    return true;
}

}  // namespace app
