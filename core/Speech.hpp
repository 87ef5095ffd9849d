// Reading aloud: the speech service the Engine holds, and the rule of what may be said. The
// service makes and plays its speech on threads of its own, so Say and Stop return at once; a
// request takes the place of the one being said. Scripts go through Engine::Say, which keeps the
// app's rules (muted, withheld words) in front of the service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

class Speech {
public:
    virtual ~Speech() = default;
    // Starts saying `text` in place of whatever is being said.
    virtual void Say(const std::string& text) = 0;
    // Stops what is being said; nothing when nothing is.
    virtual void Stop() = 0;
    // False once the service knows it cannot speak (no voice could be had): speaker buttons go.
    virtual bool Available() const { return true; }
};

// Until a synthesiser is installed: nothing is heard.
class NoSpeech : public Speech {
public:
    void Say(const std::string&) override {}
    void Stop() override {}
    bool Available() const override { return false; }
};

// What Engine::Say makes of a text.
enum class SpeechVerdict {
    Said,         // handed to the service
    Empty,        // nothing to say (no letters or digits)
    Muted,        // the app is muted: nothing is heard, nothing is made
    Withheld,     // it holds the words that must not be said now (the word being solved)
    Unavailable,  // the service cannot speak
};

// What the engine did with the requests of a run, for dumps and tests.
struct SpeechRecord {
    std::uint64_t requests = 0;  // texts asked to be said, empty ones aside
    std::uint64_t said = 0;      // handed to the service
    std::uint64_t muted = 0;     // not said: the app was muted
    std::uint64_t withheld = 0;  // not said: they held the withheld words
    std::uint64_t stops = 0;     // what was being said was stopped
    std::string lastText;        // the last text handed to the service
};

// True when `text` holds the words of `words` one after another, as whole words, whatever their
// case or the punctuation around them ("Ia sebuah bas." holds "bas" and "BAS!", not "ba").
// Words are runs of letters, digits and any non-ASCII characters; no words hold nothing.
bool HoldsWords(std::string_view text, std::string_view words);
// True when `text` has a word at all: something to say.
bool HasWords(std::string_view text);

}  // namespace core
