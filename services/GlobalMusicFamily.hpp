// The background-music script, written once for the three games: the one music object lives on
// across scene loads, and a music object that a later scene brings along removes itself, so one
// track plays and is never restarted by moving between screens.
#pragma once

#include <string>

#include "core/Engine.hpp"

namespace services {

// What every member of the family has, so that a music object of one game is recognised by
// the music script of another.
class GlobalMusicScript : public core::Script {
public:
    std::string musicTag = "Music";
    float instanceTime = 0.0f;  // nothing writes it: every music object counts as a newcomer

    void OnCreate() override {
        std::vector<core::ObjectRef> music = GetEngine().FindAllWithTag(musicTag);
        if (music.size() < 2) return;
        for (core::ObjectRef o : music) {
            for (const auto& script : o->Scripts()) {
                auto* other = dynamic_cast<GlobalMusicScript*>(script.get());
                if (other && other->instanceTime <= 0.0f) GetEngine().Remove(Self());
            }
        }
    }
    void OnSceneStart() override { GetEngine().KeepAcrossScenes(Self()); }
};

template <class Member>
class GlobalMusicFamily : public GlobalMusicScript {
protected:
    static core::ScriptClass<Member> Table(std::string name) {
        return core::ScriptClass<Member>(std::move(name)).Field("musicTag", &Member::musicTag);
    }
};

}  // namespace services
