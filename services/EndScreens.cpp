// End screens and best scores.
#include "services/EndScreens.hpp"

#include "core/NumberText.hpp"
#include "core/ScriptSteps.hpp"
#include "services/Interstitial.hpp"
#include "services/RelaxedPlay.hpp"

namespace services {

std::string BestScoreKey(const std::string& sceneName, bool relaxed) {
    return sceneName + "HighScore" + (relaxed ? kRelaxedBestScoreSuffix : "");
}

namespace {
std::string BestScoreKeyOfThisGame(core::Engine& engine) {
    return BestScoreKey(engine.SceneName(), RelaxedPlayOn(engine));
}
}  // namespace

float ReadBestScore(core::Engine& engine) { return engine.Prefs().GetFloat(BestScoreKeyOfThisGame(engine), 0.0f); }

void StoreBestScore(core::Engine& engine, float score, float& highScore) {
    // Negated rather than written as `score <= highScore`, so a NaN score returns here too instead
    // of becoming the best. An equal score also returns, with nothing written.
    if (!(score > highScore)) return;
    highScore = score;
    engine.Prefs().SetFloat(BestScoreKeyOfThisGame(engine), score);
}

core::Object* OpenEndScreen(core::Engine& engine, core::ObjectRef screen, Ending ending, float score,
                            float& highScore) {
    core::Object* o = screen.Get();
    if (!o) return nullptr;
    core::SetLabel(o->Find("TextTitle"), ending == Ending::GameOver ? "Tamat" : "Tahniah");
    o->SetActive(true);
    core::Object* scoreLabel = o->Find("ScoreTexts/TextScore");
    core::Object* bestLabel = o->Find("ScoreTexts/TextHighScore");
    // By now the title is set and the screen is showing, so a victory screen that lacks a line
    // still opens and only its scores are skipped. A game over goes on even when a label is null.
    if (ending == Ending::Victory && !(scoreLabel && bestLabel)) return o;
    core::SetLabel(scoreLabel, "Skor " + core::FormatNumber(score));
    // StoreBestScore raises highScore through the reference, so it has to come before the best
    // line is written: a score of 900 over a best of 100 then reads "Skor Tertinggi 900".
    StoreBestScore(engine, score, highScore);
    core::SetLabel(bestLabel, "Skor Tertinggi " + core::FormatNumber(highScore));
    return o;
}

core::Routine EndGame(bool& isGameOver, float delay, core::ObjectRef screen, Ending ending, const float& score,
                      float& highScore, const InterstitialAd& advert, core::ObjectRef soundSource,
                      core::SoundRef sound) {
    isGameOver = true;
    co_await core::WaitSeconds{delay};
    // Resolved only after the wait, since the screen may go away during it; the engine is reached
    // through it too.
    core::Object* o = screen.Get();
    if (!o) co_return;
    advert.ShowIfReady();
    OpenEndScreen(o->GetEngine(), screen, ending, score, highScore);
    core::PlayOneShotOn(soundSource, sound);
}

}  // namespace services
