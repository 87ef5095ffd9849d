// The matching controller: lays out the next pairs of its set as two groups of buttons, joins a
// first pick with its partner, takes time off for a wrong pair, counts the score up, grows the
// levels, and ends the game with game over (time is up) or victory (every pair matched).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "services/Interstitial.hpp"
#include "matching/Types/PairSets.hpp"

namespace Kuvesta {

class KUVGameController : public core::Script {
public:
    static const core::ScriptType& Type();

    core::ObjectRef eventSystem;
    std::string pairsType;  // "ImageText", "TextText", or "" while no set is in use
    Types::PictureList pairs = std::make_shared<std::vector<core::PictureRef>>();
    Types::TextPairList pairsTextText = std::make_shared<std::vector<Types::PairTextText>>();
    core::ObjectRef defaultButton;
    core::ObjectRef firstGroup;
    core::ObjectRef secondGroup;
    bool randomizePairs = true;
    float bonusPerLevel = 0.0f;
    std::int32_t currentLevel = 1;
    core::Ref<core::Text> levelText;
    std::string levelNamePrefix = "Level";
    std::vector<core::ObjectRef> pairsArray;  // even slots first-group buttons, odd their partners
    std::int32_t currentPair = 0;
    std::int32_t pairsLeft = 0;
    std::int32_t pairsCount = 4;
    std::int32_t pairsIncrease = 2;
    std::int32_t pairsMaximum = 8;
    bool firstOfPair = true;
    core::ObjectRef firstObject;
    float score = 0.0f;
    float scoreCount = 0.0f;
    core::Ref<core::Text> scoreText;
    float highScore = 0.0f;
    float time = 10.0f;
    float timeLeft = 0.0f;
    // Relaxed play, read at scene start: the clock stays full and never runs out, and a wrong
    // pair costs no time. Scores owe nothing to time, so they stay comparable.
    bool relaxedPlay = false;
    core::ObjectRef timerIcon;
    core::Ref<core::Image> timerBar;
    core::Ref<core::Text> timerText;
    core::ObjectRef cursor;
    core::ObjectRef pauseCanvas;
    core::ObjectRef gameOverCanvas;
    core::ObjectRef victoryCanvas;
    bool isGameOver = false;
    std::string mainMenuLevelName = "QB_StartMenu";
    core::SoundRef soundSelect, soundCorrect, soundWrong, soundTimeUp, soundLevelUp, soundGameOver, soundVictory;
    std::string soundSourceTag = "Sound";
    core::ObjectRef soundSource;
    std::string confirmButton = "Submit";
    std::string pauseButton = "Cancel";
    bool isPaused = false;
    core::ObjectRef buttonBeforePause;
    std::int32_t index = 0;  // a working position in the pair list, as the rules use it

    static constexpr float kWrongPairPenalty = 3.0f;
    // The wait between the last match of a level and the next level (or the victory), which
    // the clock counts.
    static constexpr float kLevelUpDelay = 0.5f;

    // The pairs of the level after one of `count` pairs: `increase` more, at most `maximum`.
    static std::int32_t NextPairsCount(std::int32_t count, std::int32_t increase, std::int32_t maximum);

    void OnSceneStart() override;
    // Drops the held advert and loads the next one, for the end of the game.
    void RequestInterstitial();
    void OnFrame() override;

    // Levels (KUVGameController_level.cpp).
    Types::PictureList ShuffleSpritePairs(Types::PictureList list);
    Types::TextPairList ShuffleTextTextPairs(Types::TextPairList list);

    // Picks and the end (KUVGameController_play.cpp).
    void SelectObject(core::ObjectRef button);
    core::Routine LevelUp(float delay);
    core::Routine GameOver(float delay);
    core::Routine Victory(float delay);
    void Restart();
    void MainMenu();
    void Pause(bool showMenu);
    void Unpause();

    // The name a picture is matched by: its resource name, the last part of its key
    // ("Images/kucing" is "kucing").
    static std::string PictureName(const core::PictureRef& picture);

private:
    void UpdateLevel();
    void UpdateLevelTextText();
    // The steps both builders share; `write` fills a new button from the pair at `index`.
    template <class List, class Write>
    void BuildLevel(const List& list, bool selectEach, Write write);
    void Scramble();
    void UpdateScore();
    void UpdateTime();
    bool IsMatch(const core::Object& first, const core::Object& second) const;
    void PlayState(core::ObjectRef button, const char* state) const;
    void PlaySound(const core::SoundRef& clip) const;

    services::InterstitialAd _interstitialAd;  // the advert loaded for the end of the game
};

}  // namespace Kuvesta
