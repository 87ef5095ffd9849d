// The word-scramble controller: lays out the letters of a word, or the words of a sentence, as
// scrambled tiles, lets the player swap them two at a time until they read right, and runs the
// one clock of the game, the score, hints, levels of growing size, pause and the two endings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Engine.hpp"
#include "services/Interstitial.hpp"
#include "words/Types/WordWithHints.hpp"

namespace Dorlune {

class DORGameController : public core::Script {
public:
    static const core::ScriptType& Type();

    core::ObjectRef eventSystem;
    Types::WordList wordsWithHints = std::make_shared<std::vector<Types::WordWithHints>>();
    core::Ref<core::Text> textHintObject;
    core::Ref<core::Image> imageHintObject;
    core::Ref<core::Button> buttonHint;
    core::ObjectRef lettersGrid;
    core::ObjectRef letterDefault;
    core::ObjectRef letterCurrent;
    std::string currentWord;
    std::int32_t wordFoundIndex = 0;
    bool randomizeList = true;
    std::int32_t lettersCount = 10000;
    std::int32_t wordsInSentence = 0;
    std::int32_t wordsPerLevel = 5;
    std::int32_t wordsCount = 1;
    std::int32_t lettersIncrease = 1;
    float bonusPerLevel = 100.0f;
    float time = 10.0f;
    float timeLeft = 0.0f;
    bool timeRunning = false;
    // Relaxed play, read at scene start: the level's clock stays full and never runs out, and a
    // hint costs no time. Scores owe nothing to time, so they stay comparable.
    bool relaxedPlay = false;
    core::ObjectRef timerIcon;
    core::Ref<core::Image> timerBar;
    core::Ref<core::Text> timerText;
    core::Ref<core::Text> timeBonusText;
    std::string completeWord;
    core::Ref<core::Text> buttonHintText;
    bool showHintAtStart = false;
    float hintBonusLoss = 0.5f;
    std::int32_t currentLevel = 1;
    core::Ref<core::Text> levelText;
    std::string levelNamePrefix = "Level";
    float score = 0.0f;
    float scoreCount = 0.0f;
    core::Ref<core::Text> scoreText;
    float highScore = 0.0f;
    core::ObjectRef cursor;
    core::ObjectRef startCanvas;
    core::ObjectRef pauseCanvas;
    core::ObjectRef gameOverCanvas;
    core::ObjectRef victoryCanvas;
    bool isGameOver = false;
    std::string mainMenuLevelName = "QB_StartMenu";
    core::SoundRef soundSelect, soundCorrect, soundSwap, soundTimeUp, soundLevelUp, soundGameOver, soundVictory;
    std::string soundSourceTag = "Sound";
    core::ObjectRef soundSource;
    std::string confirmButton = "Submit";
    std::string pauseButton = "Cancel";
    bool isPaused = false;
    core::ObjectRef buttonBeforePause;
    bool isSwapping = false;
    std::int32_t index = 0;  // a working counter shared by several steps, as the rules use it

    static constexpr float kHintPrice = 15.0f;  // seconds off the clock, as the hint button says

    void OnCreate() override;
    void OnSceneStart() override;
    // Drops the held advert and loads the next one, for the end of the game.
    void RequestInterstitial();
    void OnFrame() override;

    // Levels (DORGameController_level.cpp).
    core::Routine UpdateLevel();
    Types::WordList ShuffleWords(Types::WordList list);

    // Tiles (DORGameController_tiles.cpp).
    void SelectLetter(core::ObjectRef source);

    // Clock, score, hints, level up and the endings (DORGameController_end.cpp).
    void ChangeScore(float changeValue);
    void ShowHint();
    core::Routine LevelUp(float delay);
    core::Routine GameOver(float delay);
    core::Routine Victory(float delay);
    void Restart();
    void MainMenu();
    void Pause(bool showMenu);
    void Unpause();

    // The number of tiles an entry makes: one a 16-bit text unit for a word, one a word for a
    // sentence (every space counts).
    static std::int32_t EntrySize(const std::string& text);
    // The tiles a level lays out for an entry: one a 16-bit text unit of a word, one a word of a
    // sentence (the text between spaces: a space at the start or two in a row make an empty
    // tile, a space at the end none).
    static std::vector<std::string> EntryTiles(const std::string& text);
    // The text of a tile: its "Text" label.
    static std::string TileText(const core::Object& tile);
    // The game's own waits around each entry, which its clock counts: the tiles' spawn clip
    // before they take taps, and the clip of a right answer before the next entry. Both are the
    // clips of the tile template; without an animation player, half a second each.
    static float SpawnSeconds(core::ObjectRef letter);
    static float CorrectSeconds(core::ObjectRef letter);

private:
    core::Routine SwapLetters(core::ObjectRef firstLetter, core::Vec2 firstTarget, core::ObjectRef secondLetter,
                              core::Vec2 secondTarget);
    core::Routine CheckWord();
    void UpdateTime();
    void UpdateScore();
    void MeasureEntries();
    void MakeTile(const std::string& text);
    void ShowHints(const Types::WordWithHints& entry);
    void Scramble();
    // The shown tiles' texts in child order, an empty tile read as one space.
    std::u16string ShownUnits() const;
    static float ClipLength(core::ObjectRef o, const char* clip, float otherwise);
    void PlayClip(core::ObjectRef o, const char* clip) const;
    void PlaySound(const core::SoundRef& clip) const;

    services::InterstitialAd _interstitialAd;  // the advert loaded for the end of the game
};

}  // namespace Dorlune
