// The end screens of the games and the best score kept per level scene.
#pragma once

#include <string>

#include "core/Engine.hpp"

namespace services {

enum class Ending { GameOver, Victory };

// The key of a scene's best score: "QB_Game1" keeps it under "QB_Game1HighScore". Read and
// written under this one key.
std::string BestScoreKey(const std::string& sceneName);
// The best score stored for the current scene, 0 when there is none.
float ReadBestScore(core::Engine& engine);
// Raises `highScore` to `score` and stores it under the current scene's key, only when higher.
void StoreBestScore(core::Engine& engine, float score, float& highScore);

// Shows an end screen titled "Tamat" or "Tahniah" on its "TextTitle" and fills its score lines
// "ScoreTexts/TextScore" ("Skor 900") and "ScoreTexts/TextHighScore" ("Skor Tertinggi 900"),
// the best score raised and stored first when this one beats it. A game-over screen stores
// whenever it opens and writes whichever line it has; a victory screen fills and stores only
// when it has both lines. Returns the screen, or nullptr when there is none (nothing stored).
core::Object* OpenEndScreen(core::Engine& engine, core::ObjectRef screen, Ending ending, float score,
                            float& highScore);

}  // namespace services
