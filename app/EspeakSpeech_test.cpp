// The app's synthesiser on Debian's libespeak-ng and its Malay voice: speech of a plausible
// length for its text handed to the audio in the output's format, a request that takes the place
// of the one being made, Stop, and nothing loaded before the first request.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/EspeakSpeech.hpp"

namespace app {
namespace {

class EspeakSpeechTest : public ::testing::Test {
protected:
    EspeakSpeechTest()
        : channel(std::make_shared<SpeechChannel>()), speech(channel, [this](const std::string& line) {
              std::lock_guard lock(mutex);
              reports.push_back(line);
          }) {}

    // Until the service has made or dropped all it was asked (a bound against a hang, no timing).
    void WaitIdle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (speech.InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(speech.InFlight(), 0u);
        std::lock_guard lock(mutex);
        ASSERT_TRUE(reports.empty()) << reports.front();
    }
    double Seconds(const Clip& clip) const { return static_cast<double>(clip.Frames()) / kOutputRate; }

    std::shared_ptr<SpeechChannel> channel;
    std::mutex mutex;
    std::vector<std::string> reports;
    EspeakSpeech speech;
};

TEST_F(EspeakSpeechTest, MakesMalaySpeechOfAPlausibleLengthForItsTextInTheOutputFormat) {
    EXPECT_EQ(speech.Current().state, EspeakSpeech::Made::State::NotStarted) << "started before anything was asked";
    EXPECT_TRUE(speech.Available());
    speech.Say("Arnab mempunyai telinga yang panjang.");
    ASSERT_NO_FATAL_FAILURE(WaitIdle());
    SpeechChannel::Taken taken = channel->Take();
    ASSERT_TRUE(taken.clip) << speech.Current().error;
    EXPECT_EQ(taken.request, taken.wanted);
    EXPECT_EQ(taken.clip->channels, kOutputChannels);
    const double shortSeconds = Seconds(*taken.clip);
    EXPECT_GT(shortSeconds, 1.0);
    EXPECT_LT(shortSeconds, 8.0);
    int peak = 0;
    for (Sint16 s : taken.clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << "silence";

    EspeakSpeech::Made made = speech.Current();
    EXPECT_EQ(made.state, EspeakSpeech::Made::State::Ready);
    EXPECT_EQ(made.utterances, 1u);
    EXPECT_GT(made.sampleRate, 0);
    EXPECT_NEAR(static_cast<double>(made.samples) / made.sampleRate, shortSeconds, 0.05);
    EXPECT_NEAR(made.peak * 32768.0f, static_cast<float>(peak), 400.0f);

    // Three times the words take well over twice as long.
    speech.Say("Arnab mempunyai telinga yang panjang. Kucing suka minum susu. Gajah ialah haiwan yang besar.");
    ASSERT_NO_FATAL_FAILURE(WaitIdle());
    taken = channel->Take();
    ASSERT_TRUE(taken.clip);
    EXPECT_GT(Seconds(*taken.clip), 2.0 * shortSeconds);
    EXPECT_LT(Seconds(*taken.clip), 20.0);
}

TEST_F(EspeakSpeechTest, ARequestTakesThePlaceOfTheOneBeingMadeAndStopDropsIt) {
    std::string story;
    for (int i = 0; i < 12; ++i) story += "Pada suatu hari, seekor kancil berjalan di tepi sungai yang luas. ";
    speech.Say(story);
    speech.Say("Ya.");
    ASSERT_NO_FATAL_FAILURE(WaitIdle());
    SpeechChannel::Taken taken = channel->Take();
    ASSERT_TRUE(taken.clip);
    EXPECT_LT(Seconds(*taken.clip), 2.0) << "the story came instead of the answer that replaced it";
    EXPECT_FALSE(channel->Take().clip) << "the story came as well";
    EXPECT_EQ(speech.Current().utterances, 1u);

    speech.Say(story);
    speech.Stop();
    ASSERT_NO_FATAL_FAILURE(WaitIdle());
    taken = channel->Take();
    EXPECT_FALSE(taken.clip);
    EXPECT_EQ(taken.wanted, 0u);
    EXPECT_EQ(speech.Current().utterances, 1u);
}

TEST_F(EspeakSpeechTest, TextIsReadAsPlainWordsNotAsTheLibrarysMarkup) {
    // A question from a downloaded bank is outside input: markup and phoneme codes in it are
    // letters to read, never commands to the synthesiser.
    speech.Say("<speak><break time=\"60s\"/></speak> [[a:::::]]");
    ASSERT_NO_FATAL_FAILURE(WaitIdle());
    SpeechChannel::Taken taken = channel->Take();
    ASSERT_TRUE(taken.clip);
    EXPECT_LT(Seconds(*taken.clip), 20.0);
}

}  // namespace
}  // namespace app
