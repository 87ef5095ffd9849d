// The end screens of the games and the best score kept per level scene.
#pragma once

#include <memory>
#include <string>

#include "core/Engine.hpp"
#include "services/Interstitial.hpp"

namespace services {

enum class Ending { GameOver, Victory };

// The key of a scene's best score: "QB_Game1" keeps it under "QB_Game1HighScore", and its best
// of relaxed play apart, under "QB_Game1HighScoreSantai", which opens no level (the level-select
// screens read the normal keys). Read and written under this one key.
std::string BestScoreKey(const std::string& sceneName, bool relaxed = false);
// The best score stored for the current scene, in the current mode of play, 0 when there is none.
float ReadBestScore(core::Engine& engine);
// Raises `highScore` to `score` and stores it under the current scene's key for the current mode
// of play, only when higher.
void StoreBestScore(core::Engine& engine, float score, float& highScore);

// Shows an end screen titled "Tamat" or "Tahniah" on its "TextTitle" and fills its score lines
// "ScoreTexts/TextScore" ("Skor 900") and "ScoreTexts/TextHighScore" ("Skor Tertinggi 900"),
// the best score raised and stored first when this one beats it. A game-over screen stores
// whenever it opens and writes whichever line it has; a victory screen fills and stores only
// when it has both lines. Returns the screen, or nullptr when there is none (nothing stored).
core::Object* OpenEndScreen(core::Engine& engine, core::ObjectRef screen, Ending ending, float score,
                            float& highScore);

// The end routine of the word and matching games: the game counts as ended at once; after
// `delay` seconds of game time the advert is offered, the screen opens with the score reached by
// then, and its sound plays. Without a screen nothing follows the wait and nothing is stored.
// The references are the controller's own fields, which outlive its routines.
core::Routine EndGame(bool& isGameOver, float delay, core::ObjectRef screen, Ending ending, const float& score,
                      float& highScore, const InterstitialAd& advert, core::ObjectRef soundSource,
                      core::SoundRef sound);

}  // namespace services
