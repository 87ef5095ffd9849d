// Reading aloud through the engine: which words count as held by a text, and the engine's rules
// in front of the speech service (a request replaces the one being said, a muted app says and
// makes nothing, withheld words are never said, a scene load stops what its screen was saying,
// texts are said up to their limit).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/Engine.hpp"
#include "core/Limits.hpp"
#include "core/Speech.hpp"
#include "core/testing/EngineFixture.hpp"
#include "core/testing/RecordingSpeech.hpp"

namespace core {
namespace {

using ::testing::ElementsAre;
using testing::InstallRecordingSpeech;
using testing::LoadSceneText;
using testing::RecordingSpeech;

TEST(SpeechTest, AWordIsHeldOnlyAsAWholeWordWhateverItsCaseAndPunctuation) {
    struct Case {
        const char* text;
        const char* words;
        bool held;
    } cases[] = {
        {"Ia sebuah bas.", "bas", true},
        {"BAS!", "bas", true},
        {"Naik bas sekolah", "Bas", true},
        {"basikal", "bas", false},               // inside a longer word
        {"Kebas tangan", "bas", false},          // at the end of one
        {"Ibu memasak nasi.", "ibu memasak nasi", true},
        {"Ibu memasak nasi goreng.", "Ibu memasak nasi.", true},
        {"Ibu memasak.", "Ibu memasak nasi.", false},  // part of the words is not all of them
        {"Ibu nasi memasak", "ibu memasak nasi", false},  // the words, but not in their order
        {"kanak-kanak", "kanak", true},          // a hyphen parts words
        {"Anything at all", "", false},          // nothing is withheld
        {"Anything at all", " ... ", false},
        {"kafé", "kaf", false},                  // a letter beyond ASCII is part of its word
        {"Kafé baru", "KAFÉ", false},            // only ASCII letters fold their case
        {"Kafé baru", "kafé", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HoldsWords(c.text, c.words), c.held) << '"' << c.text << "\" holding \"" << c.words << '"';
    }
    EXPECT_FALSE(HasWords("  ... !? "));
    EXPECT_TRUE(HasWords("7"));
}

class EngineSpeechTest : public ::testing::Test {
protected:
    EngineSpeechTest() : speech(InstallRecordingSpeech(engine)) {
        EXPECT_TRUE(LoadSceneText(engine, "A", R"({"objects": [{"name": "A"}]})"));
        speech.calls.clear();
    }
    Engine engine;
    RecordingSpeech& speech;
};

TEST_F(EngineSpeechTest, EachRequestTakesThePlaceOfTheOneBeingSaidAndOnlyTheCurrentOneCanBeStoppedByNumber) {
    const std::uint64_t first = engine.Say("Arnab mempunyai telinga panjang.");
    const std::uint64_t second = engine.Say("Kucing suka minum susu.");
    EXPECT_NE(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_THAT(speech.Said(), ElementsAre("Arnab mempunyai telinga panjang.", "Kucing suka minum susu."));
    EXPECT_EQ(engine.Speeches().lastText, "Kucing suka minum susu.");

    engine.StopSpeech(first);  // no longer the one being said: it went already
    EXPECT_EQ(speech.Stops(), 0);
    engine.StopSpeech(second);
    EXPECT_EQ(speech.Stops(), 1);
    EXPECT_FALSE(speech.speaking);
    engine.StopSpeech();  // nothing is being said: nothing to stop
    EXPECT_EQ(speech.Stops(), 1);
    EXPECT_EQ(engine.Speeches().requests, 2u);
    EXPECT_EQ(engine.Speeches().said, 2u);
    EXPECT_EQ(engine.Speeches().stops, 1u);
}

TEST_F(EngineSpeechTest, AMutedAppSaysNothingAndMutingStopsWhatIsBeingSaid) {
    engine.Say("Satu dua tiga.");
    engine.SetListenerVolume(0.0f);
    EXPECT_EQ(speech.Stops(), 1);  // the speaker button silences speech at once
    EXPECT_EQ(engine.CanSay("Empat lima."), SpeechVerdict::Muted);
    EXPECT_EQ(engine.Say("Empat lima."), 0u);
    EXPECT_THAT(speech.Said(), ElementsAre("Satu dua tiga."));  // nothing new is even made
    EXPECT_EQ(engine.Speeches().muted, 1u);

    engine.SetListenerVolume(1.0f);  // sound back: what was stopped stays stopped
    EXPECT_FALSE(speech.speaking);
    EXPECT_NE(engine.Say("Empat lima."), 0u);
    EXPECT_EQ(speech.speaking, "Empat lima.");
}

TEST_F(EngineSpeechTest, WithheldWordsAreNeverSaidUntilClearedOrTheSceneChanges) {
    engine.WithholdFromSpeech("bas");
    EXPECT_EQ(engine.CanSay("Kenderaan besar yang membawa ramai penumpang."), SpeechVerdict::Said);
    EXPECT_EQ(engine.CanSay("bas"), SpeechVerdict::Withheld);
    EXPECT_EQ(engine.Say("Ini sebuah BAS."), 0u);
    EXPECT_NE(engine.Say("Kenderaan besar yang membawa ramai penumpang."), 0u);
    EXPECT_THAT(speech.Said(), ElementsAre("Kenderaan besar yang membawa ramai penumpang."));
    EXPECT_EQ(engine.Speeches().withheld, 1u);
    EXPECT_EQ(speech.speaking, "Kenderaan besar yang membawa ramai penumpang.");  // a refusal stops nothing

    engine.WithholdFromSpeech("");
    EXPECT_EQ(engine.CanSay("bas"), SpeechVerdict::Said);
    engine.WithholdFromSpeech("bas");
    ASSERT_TRUE(LoadSceneText(engine, "B", R"({"objects": []})"));
    EXPECT_EQ(engine.CanSay("bas"), SpeechVerdict::Said);
}

TEST_F(EngineSpeechTest, ASceneLoadStopsWhatTheOldScreenWasSaying) {
    engine.Say("Soalan pertama.");
    ASSERT_TRUE(LoadSceneText(engine, "B", R"({"objects": []})"));
    EXPECT_EQ(speech.Stops(), 1);
    EXPECT_FALSE(speech.speaking);
    // A load asked for by a script, at the end of its frame, too.
    engine.Say("Soalan kedua.");
    engine.LoadScene("A");
    engine.Step(0.02f);
    EXPECT_EQ(engine.SceneName(), "A");
    EXPECT_EQ(speech.Stops(), 2);
}

TEST_F(EngineSpeechTest, NothingToSayOrNoVoiceMeansNoRequest) {
    EXPECT_EQ(engine.Say("  ... "), 0u);
    EXPECT_EQ(engine.CanSay(""), SpeechVerdict::Empty);
    EXPECT_EQ(engine.Speeches().requests, 0u);
    speech.available = false;
    EXPECT_EQ(engine.CanSay("Satu."), SpeechVerdict::Unavailable);
    EXPECT_EQ(engine.Say("Satu."), 0u);
    EXPECT_TRUE(speech.calls.empty());
    // The engine's own default service has no voice.
    Engine plain;
    EXPECT_EQ(plain.CanSay("Satu."), SpeechVerdict::Unavailable);
}

TEST_F(EngineSpeechTest, ALongTextIsSaidUpToItsLimitEndingOnAWholeCharacter) {
    std::string text;
    while (text.size() < 3 * limits::kMaxSpeechTextBytes) text += "é ";  // two-byte letters
    text.insert(0, "a");  // puts a character across the limit
    ASSERT_NE(engine.Say(text), 0u);
    ASSERT_EQ(speech.Said().size(), 1u);
    const std::string said = speech.Said()[0];
    EXPECT_LE(said.size(), limits::kMaxSpeechTextBytes);
    EXPECT_GE(said.size(), limits::kMaxSpeechTextBytes - 1);
    EXPECT_EQ(text.compare(0, said.size(), said), 0);
    EXPECT_NE(static_cast<unsigned char>(text[said.size()]) & 0xC0, 0x80) << "cut inside a character";
    // Withheld words count only in what would be said.
    engine.WithholdFromSpeech("bas");
    EXPECT_EQ(engine.CanSay(text + " bas"), SpeechVerdict::Said);
    EXPECT_EQ(engine.CanSay("bas " + text), SpeechVerdict::Withheld);
}

}  // namespace
}  // namespace core
