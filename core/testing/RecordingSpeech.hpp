// A speech service for tests: it says nothing aloud and keeps every request, so a test can see
// what the scripts asked to be said and when what was being said was stopped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "core/Speech.hpp"

namespace core::testing {

class RecordingSpeech : public Speech {
public:
    struct Call {
        enum class Kind { Say, Stop } kind;
        std::string text;  // of a Say
    };

    void Say(const std::string& text) override;
    void Stop() override;
    bool Available() const override { return available; }

    bool available = true;      // what Available answers
    std::vector<Call> calls;    // every call, oldest first
    // What it would be saying now: the text of the last Say, unless a Stop came after it.
    std::optional<std::string> speaking;
    // The texts of the Say calls, oldest first.
    std::vector<std::string> Said() const;
    int Stops() const;
};

// Gives the engine a recording speech service; the engine owns it, the test holds this reference.
RecordingSpeech& InstallRecordingSpeech(Engine& engine);

}  // namespace core::testing
