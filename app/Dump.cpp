// The state dump of --dump.
#include "app/Dump.hpp"

#include <fstream>

namespace app {

core::Json DumpState(core::Engine& engine) {
    core::Json objects = core::Json::array();
    engine.GetWorld().ForEach([&](core::Object& o) {
        core::Json j;
        j["path"] = o.Path();
        j["shown"] = o.ActiveInHierarchy();
        if (auto* t = o.Get<core::Text>()) j["text"] = t->text;
        if (auto* b = o.Get<core::Button>()) j["interactable"] = b->interactable;
        if (auto* i = o.Get<core::Image>()) {
            j["picture"] = i->picture.key;
            j["fill"] = i->fillAmount;
        }
        core::Json scripts = core::Json::array();
        for (const auto& s : o.Scripts()) scripts.push_back(s->Type().name);
        j["scripts"] = scripts;
        objects.push_back(std::move(j));
    });
    core::Json prefs = core::Json::object();
    for (const auto& [key, value] : engine.Prefs().All()) prefs[key] = value;
    core::Json log = core::Json::array();
    for (const auto& line : engine.GetLog().Lines()) {
        log.push_back({{"level", std::string(core::LogLevelName(line.level))}, {"text", line.text}});
    }
    return {{"scene", engine.SceneName()},
            {"frame", engine.GetTime().frameCount},
            {"objects", objects},
            {"prefs", prefs},
            {"log", log}};
}

bool WriteDump(core::Engine& engine, const std::string& file, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write dump \"" + file + "\"";
        return false;
    }
    out << DumpState(engine).dump(2, ' ', false, core::Json::error_handler_t::replace) << "\n";
    return static_cast<bool>(out);
}

}  // namespace app
