// Reading aloud for children who cannot read yet, written once for the three games.
//
// ReadAloudFamily sits on the label it reads (its own text) and looks after the label's speaker
// button (`speaker`, a child of the label, whose click runs ReadAloud): the button is there while
// the label shows something that may be said, dimmed while the app is muted, and gone while the
// label is empty, hidden, switched off (a picture card's) or under a screen laid over it, while
// its words are withheld (the word being solved) or while there is no voice. Each new text of
// the label stops what this label was saying; a label with `readsNewText` reads each new text by
// itself while the player's "ReadAloud" preference is on. Hiding or covering the label, or
// leaving the screen, stops it as well; uncovered, it counts as new again.
//
// ReadAloudToggleFamily is the setting's button: it turns the preference on and off and shows
// it, dimmed while off. The preference is read as each new text comes, so the next question
// follows the setting.
#pragma once

#include <cstdint>
#include <string>

#include "core/Engine.hpp"

namespace services {

// The preference that has each new question read by itself: on at 1, off (the default) at 0.
inline constexpr const char* kReadAloudPref = "ReadAloud";
bool ReadsNewTextAloud(core::Engine& engine, const std::string& pref);

// What a label shows that may be read: its text while it and its object are shown, and with
// `coverHides` no screen is laid over it where it stands (a start, pause or end screen); else "".
// The label's own text, not a copy: a label from a downloaded bank may be long.
const std::string& ShownText(core::Engine& engine, const core::Object& label, bool coverHides = true);
// The speaker button as the verdict on the label's text has it: there and full, there and
// dimmed (muted), or gone. A speaker that is the label or holds it is dimmed, never hidden.
void ShowSpeaker(core::Object& label, core::ObjectRef speaker, core::SpeechVerdict verdict);
// The button's picture at full colour, or dimmed to half.
void ShowDimmed(core::Object& button, bool dimmed);

template <class Member>
class ReadAloudFamily : public core::Script {
public:
    core::ObjectRef speaker;
    bool readsNewText = false;
    std::string playerPref = kReadAloudPref;

    void OnCreate() override {
        ShowSpeaker(GetObject(), speaker, GetEngine().CanSay(ShownText(GetEngine(), GetObject(), readsNewText)));
    }

    void OnDisable() override {
        StopReading();
        seen_.clear();  // shown again with a text, it counts as new
    }

    void OnFrame() override {
        core::Engine& engine = GetEngine();
        // A screen laid over the label matters while it would read by itself or is speaking: a
        // speaker under it is out of a finger's reach anyway. The test is left out otherwise, as
        // it looks at all that is drawn later (a matching level's cards have a label each).
        const std::string& text = ShownText(engine, GetObject(), readsNewText || request_ != 0);
        if (text != seen_) {
            seen_ = text;
            StopReading();
            if (readsNewText && ReadsNewTextAloud(engine, playerPref)) request_ = engine.Say(text);
        }
        ShowSpeaker(GetObject(), speaker, engine.CanSay(text));
    }

    // The speaker's click: the label from its start, in place of whatever is being said.
    void ReadAloud() {
        const std::string& text = ShownText(GetEngine(), GetObject(), false);
        if (const std::uint64_t request = GetEngine().Say(text)) request_ = request;
    }

    // Stops what this label is saying; what another label says goes on.
    void StopReading() {
        if (request_ != 0) GetEngine().StopSpeech(request_);
        request_ = 0;
    }

protected:
    static core::ScriptClass<Member> Table(std::string name) {
        return core::ScriptClass<Member>(std::move(name))
            .Field("speaker", &Member::speaker)
            .Field("readsNewText", &Member::readsNewText)
            .Field("playerPref", &Member::playerPref)
            .Op("ReadAloud", &Member::ReadAloud)
            .Op("StopReading", &Member::StopReading);
    }

private:
    std::string seen_;           // the text shown at the last frame
    std::uint64_t request_ = 0;  // what this label asked to be said, while it may be being said
};

template <class Member>
class ReadAloudToggleFamily : public core::Script {
public:
    std::string playerPref = kReadAloudPref;

    void OnEnable() override { ShowDimmed(GetObject(), !ReadsNewTextAloud(GetEngine(), playerPref)); }

    void ToggleReadAloud() {
        const bool on = !ReadsNewTextAloud(GetEngine(), playerPref);
        GetEngine().Prefs().SetFloat(playerPref, on ? 1.0f : 0.0f);
        ShowDimmed(GetObject(), !on);
    }

protected:
    static core::ScriptClass<Member> Table(std::string name) {
        return core::ScriptClass<Member>(std::move(name))
            .Field("playerPref", &Member::playerPref)
            .Op("ToggleReadAloud", &Member::ToggleReadAloud);
    }
};

}  // namespace services
