// A speech service for tests that keeps what it was asked.
#include "core/testing/RecordingSpeech.hpp"

#include <algorithm>
#include <memory>

namespace core::testing {

void RecordingSpeech::Say(const std::string& text) {
    calls.push_back({Call::Kind::Say, text});
    // A second Say replaces this text without recording a Stop, so Stops counts explicit calls
    // only.
    speaking = text;
}

void RecordingSpeech::Stop() {
    calls.push_back({Call::Kind::Stop, {}});
    // The call is recorded even when nothing was being said.
    speaking.reset();
}

std::vector<std::string> RecordingSpeech::Said() const {
    std::vector<std::string> texts;
    for (const Call& c : calls) {
        if (c.kind == Call::Kind::Say) texts.push_back(c.text);
    }
    return texts;
}

int RecordingSpeech::Stops() const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.kind == Call::Kind::Stop; }));
}

RecordingSpeech& InstallRecordingSpeech(Engine& engine) {
    auto speech = std::make_unique<RecordingSpeech>();
    // Taken before the move empties the pointer; the object itself stays put, so the reference
    // holds as long as the engine keeps this service.
    RecordingSpeech& held = *speech;
    engine.SetSpeech(std::move(speech));
    return held;
}

}  // namespace core::testing
