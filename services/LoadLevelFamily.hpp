// The navigation script, written once for the three games: a request plays the load sound and
// acts after a delay in scaled time; StartGame passes the word on to the scene's controller.
#pragma once

#include <string>

#include "core/Engine.hpp"

namespace services {

template <class Member>
class LoadLevelFamily : public core::Script {
public:
    float loadDelay = 1.0f;
    std::string urlName;
    std::string levelName;
    core::SoundRef soundLoad;
    std::string soundSourceTag;
    core::ObjectRef soundSource;
    core::ObjectRef gameController;

    void OnSceneStart() override {
        if (core::ObjectRef controller = GetEngine().FindWithTag("GameController")) gameController = controller;
        // Untagged objects carry the empty tag: a blank tag names no object.
        if (!soundSource && !soundSourceTag.empty()) {
            if (core::ObjectRef tagged = GetEngine().FindWithTag(soundSourceTag)) soundSource = tagged;
        }
    }

    void LoadURL() { Request("ExecuteLoadURL"); }
    void LoadLevel() { Request("ExecuteLoadLevel"); }
    void RestartLevel() { Request("ExecuteRestartLevel"); }
    void ExecuteLoadURL() { GetEngine().OpenUrl(urlName); }
    void ExecuteLoadLevel() { GetEngine().LoadScene(levelName); }
    void ExecuteRestartLevel() { GetEngine().LoadScene(GetEngine().SceneName()); }
    void StartGame() {
        if (gameController) GetEngine().SendMessage(gameController, "StartGame");
    }

protected:
    explicit LoadLevelFamily(std::string defaultSoundSourceTag) : soundSourceTag(std::move(defaultSoundSourceTag)) {}

    // The fields and operations every member shares, in the table's order.
    static core::ScriptClass<Member> Table(std::string name) {
        return core::ScriptClass<Member>(std::move(name))
            .Field("loadDelay", &Member::loadDelay)
            .Field("urlName", &Member::urlName)
            .Field("levelName", &Member::levelName)
            .Field("soundLoad", &Member::soundLoad)
            .Field("soundSourceTag", &Member::soundSourceTag)
            .Field("soundSource", &Member::soundSource)
            .Op("LoadURL", &Member::LoadURL)
            .Op("LoadLevel", &Member::LoadLevel)
            .Op("RestartLevel", &Member::RestartLevel)
            .Op("StartGame", &Member::StartGame)
            // Reached only through the delayed call, by these names.
            .Op("ExecuteLoadURL", &Member::ExecuteLoadURL)
            .Op("ExecuteLoadLevel", &Member::ExecuteLoadLevel)
            .Op("ExecuteRestartLevel", &Member::ExecuteRestartLevel);
    }

private:
    void Request(const char* execute) {
        // First, so that a request made on a paused screen still completes.
        GetEngine().GetTime().timeScale = 1.0f;
        if (soundSource && soundLoad) {
            if (auto* source = soundSource->template Get<core::SoundSource>()) source->PlayOneShot(soundLoad);
        }
        Invoke(execute, loadDelay);
    }
};

}  // namespace services
