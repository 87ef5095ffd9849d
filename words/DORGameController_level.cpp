// The word controller's scene start, the order of the list, and the level build: the next
// entry of the current size laid out as scrambled tiles. Also the controller's table.
#include <algorithm>

#include "core/ScriptSteps.hpp"
#include "services/AdvertUnits.hpp"
#include "services/EndScreens.hpp"
#include "services/GameTimer.hpp"
#include "services/RelaxedPlay.hpp"
#include "words/DORGameController.hpp"
#include "words/TextUnits.hpp"

namespace Dorlune {

using core::SetShown;

// Turns a word list into levels. The scene start finds the objects, takes the smallest entry size
// as lettersCount and starts UpdateLevel, which searches for an entry of exactly that size, makes
// its tiles, blanks it in the list and scrambles the grid. Size means 16-bit text units for a
// word, or spaces plus one for a sentence, so "makan" is 5 and "saya suka makan" is 3. When no
// entry fits, UpdateLevel starts LevelUp, which raises the size and comes back to it, or Victory
// if the level had nothing to offer from its start.
std::int32_t DORGameController::EntrySize(const std::string& text) {
    auto spaces = std::count(text.begin(), text.end(), ' ');
    if (spaces > 0) return static_cast<std::int32_t>(1 + spaces);
    return static_cast<std::int32_t>(ToUnits(text).size());
}

// A word gives one tile for each 16-bit unit, a sentence one for each stretch between spaces. Two
// spaces in a row give an empty tile between them: "saya  makan" becomes "saya", "" and "makan",
// three tiles for an EntrySize of 3.
std::vector<std::string> DORGameController::EntryTiles(const std::string& text) {
    std::vector<std::string> tiles;
    if (text.find(' ') == std::string::npos) {
        for (char16_t unit : ToUnits(text)) tiles.push_back(FromUnits(std::u16string(1, unit)));
        return tiles;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t space = text.find(' ', at);
        // The last word has no space after it; ending it at the text's end also carries the
        // position past the end, which stops the loop.
        if (space == std::string::npos) space = text.size();
        tiles.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    return tiles;
}

// A tile without a Text child, or whose child has no text component, reads as an empty string
// instead of failing.
std::string DORGameController::TileText(const core::Object& tile) {
    core::Object* label = tile.Find("Text");
    core::Text* text = label ? label->Get<core::Text>() : nullptr;
    return text ? text->text : std::string();
}

void DORGameController::OnCreate() {
    if (startCanvas) {
        startCanvas->SetActive(true);
        // The start canvas is already up, so the game is held without the pause menu on top of it.
        Pause(false);
    }
}

void DORGameController::RequestInterstitial() { _interstitialAd.Request(GetEngine(), services::AdvertUnitsOf(GetEngine()).words); }

void DORGameController::OnSceneStart() {
    core::Engine& engine = GetEngine();
    RequestInterstitial();
    engine.GetInput().multiTouchEnabled = false;
    if (core::Selection* selection = engine.CurrentSelection()) eventSystem = selection->object->Ref();
    SetShown(gameOverCanvas, false);
    SetShown(victoryCanvas, false);
    SetShown(pauseCanvas, false);
    // Here and below a reference is replaced only when the object is found, so a scene may leave
    // objects out and the field keeps what it held.
    if (core::ObjectRef o = engine.Find("ScoreText")) scoreText = core::Ref<core::Text>(o);
    UpdateScore();
    if (core::ObjectRef o = engine.Find("LevelText")) levelText = core::Ref<core::Text>(o);
    if (core::ObjectRef o = engine.Find("LettersGrid")) lettersGrid = o;
    if (core::ObjectRef o = engine.Find("LettersGrid/Letter")) letterDefault = o;
    relaxedPlay = services::RelaxedPlayOn(engine);
    highScore = services::ReadBestScore(engine);
    services::FindTimer(engine, timerIcon, timerBar, timerText);
    if (timerIcon) {
        if (core::ObjectRef o = engine.Find("TimeBonusText")) {
            timeBonusText = core::Ref<core::Text>(o);
            o->SetActive(false);
        }
    }
    // The same whole clock that UpdateTime measures the bar against, so the bar starts full.
    timeLeft = services::WholeClock(time);
    if (core::ObjectRef o = engine.Find("Cursor")) {
        cursor = o;
        // Hidden only after the reference is stored: Find passes over inactive objects, so a later
        // lookup by name would come back empty.
        o->SetActive(false);
    }
    if (core::ObjectRef o = engine.Find("TextHint")) {
        textHintObject = core::Ref<core::Text>(o);
        o->SetActive(false);
    }
    if (core::ObjectRef o = engine.Find("ImageHint")) {
        imageHintObject = core::Ref<core::Image>(o);
        o->SetActive(false);
    }
    if (core::ObjectRef o = engine.Find("ButtonHint")) {
        buttonHint = core::Ref<core::Button>(o);
        if (core::ObjectRef label = engine.Find("ButtonHint/Text")) buttonHintText = core::Ref<core::Text>(label);
        // The button names its price, which relaxed play does not ask.
        if (core::Text* label = buttonHintText.Get()) label->text = relaxedPlay ? "Hint" : "Hint (-15s)";
        // The button gets its action only when there is a text or a picture for a hint to appear
        // in.
        if (core::Button* button = buttonHint.Get(); button && (textHintObject || imageHintObject)) {
            button->AddListener([this] { ShowHint(); });
        }
    }
    if (core::ObjectRef o = engine.FindWithTag(soundSourceTag)) soundSource = o;
    if (core::Object* grid = lettersGrid.Get()) {
        // Hides the template along with anything else left in the grid. The template stays a
        // child, so code that walks the grid has to tell it from the tiles by its inactive state.
        for (core::Object* child : grid->Children()) child->SetActive(false);
    }
    if (!wordsWithHints || wordsWithHints->empty()) return;
    // Must come before the first UpdateLevel, which accepts only entries whose size equals
    // lettersCount.
    MeasureEntries();
    if (randomizeList) wordsWithHints = ShuffleWords(wordsWithHints);
    StartRoutine("UpdateLevel");
}

// Lowers lettersCount to the smallest entry size and never raises it: for "lampu", "ibu" and
// "bola" the sizes 5, 3 and 4 leave 3. Empty entries are passed over, since their size of 0 would
// win and no real entry could match it.
void DORGameController::MeasureEntries() {
    const auto& list = *wordsWithHints;
    for (index = 0; index < static_cast<std::int32_t>(list.size()); ++index) {
        const std::string& text = list[static_cast<std::size_t>(index)].word;
        std::int32_t size = EntrySize(text);
        if (!text.empty() && size < lettersCount) lettersCount = size;
    }
}

// Works on the shared list itself and returns the same pointer, so the script that handed the list
// over sees the new order too. One number is drawn for each place: draws 1, 2, 2 turn A, B, C into
// B, C, A.
Types::WordList DORGameController::ShuffleWords(Types::WordList list) {
    if (list) core::ShuffleInPlace(GetEngine().GetRandom(), *list, index);
    return list;
}

void DORGameController::MakeTile(const std::string& text) {
    core::Object* grid = lettersGrid.Get();
    core::Object* model = letterDefault.Get();
    // Both the grid and the template are needed; without either the level gets no tile.
    if (!grid || !model) return;
    core::ObjectRef tile = GetEngine().Copy(letterDefault, lettersGrid);
    tile->SetWorldPosition(model->WorldPosition());
    tile->Rect().localScale = model->Rect().localScale;
    core::SetLabel(tile->Find("Text"), text);
    // The template was hidden at the scene start, and ShownUnits reads active children only, so a
    // copy must be switched on to count as part of the word.
    tile->SetActive(true);
}

core::Routine DORGameController::UpdateLevel() {
    if (core::Image* image = imageHintObject.Get()) image->object->SetActive(false);
    if (core::Text* text = textHintObject.Get()) text->object->SetActive(false);
    if (core::Text* label = levelText.Get()) label->text = levelNamePrefix + " " + std::to_string(currentLevel);

    bool found = false;
    currentWord.clear();
    // An empty list lets the search below run and find nothing, which leads to the level up or the
    // victory instead of a null access.
    if (!wordsWithHints) wordsWithHints = std::make_shared<std::vector<Types::WordWithHints>>();
    auto& list = *wordsWithHints;
    // The search starts from the front each time; entries already played are blank and no longer
    // match. The counter is a member, and after the break it still points at the entry found.
    for (index = 0; index < static_cast<std::int32_t>(list.size()); ++index) {
        const std::string& t = list[static_cast<std::size_t>(index)].word;
        if (t.find(' ') != std::string::npos) {
            wordsInSentence = EntrySize(t);
            completeWord = t;
            // Words in a sentence are compared with the same number as letters in a word, so a
            // three-word sentence and a three-letter word belong to the same level.
            found = wordsInSentence == lettersCount;
        } else {
            wordsInSentence = 1;
            if (static_cast<std::int32_t>(ToUnits(t).size()) == lettersCount) {
                found = true;
                completeWord = t;
            }
        }
        if (found) break;
    }

    if (found) {
        Types::WordWithHints& entry = list[static_cast<std::size_t>(index)];
        const std::string t = entry.word;
        // Never said aloud before it is found: the hint label shows it after the hint button and
        // at the time-up, and no speaker may read it out.
        GetEngine().WithholdFromSpeech(completeWord);
        const std::vector<std::string> tiles = EntryTiles(t);
        for (const std::string& tile : tiles) MakeTile(tile);
        if (wordsInSentence < 2) {
            currentWord = t;
        } else {
            // Joined without the spaces, because ShownUnits joins the tiles without them and the
            // two are compared. "saya suka makan" becomes "sayasukamakan", while completeWord
            // keeps the spaces for display.
            for (const std::string& word : tiles) currentWord += word;
            if (core::Object* grid = lettersGrid.Get()) {
                if (auto* layout = grid->Get<core::GridLayout>()) {
                    const auto length = static_cast<std::int32_t>(ToUnits(currentWord).size());
                    // Makes each cell as wide as the average word at 30 a letter: 13 letters in 3
                    // words give 390 / 3 = 130. The division is between integers, so a fraction is
                    // dropped.
                    layout->cellSize = {static_cast<float>((30 * length) / wordsInSentence), 60.0f};
                }
            }
        }
        ShowHints(entry);
        // Marks the entry as played, in the shared list, so that no later search finds it again.
        // Its hints stay in place.
        entry.word.clear();
        // Needs the finished tiles and currentWord, which it compares with the grid to notice an
        // order that is already solved.
        Scramble();
        timeRunning = true;
        // Kept apart from index, which the next search overwrites.
        wordFoundIndex = index;
    }

    // The template's spawn time stands for all the tiles, as they are copies of it. The buttons
    // are switched on after this wait.
    co_await core::WaitSeconds{SpawnSeconds(letterDefault)};

    if (core::Object* grid = lettersGrid.Get()) {
        for (core::Object* child : grid->Children()) {
            if (auto* button = child->Get<core::Button>()) button->enabled = true;
        }
    }
    if (found) co_return;
    if (wordsCount == 1) {
        // Nothing of this size from the start of a level: every size is played, the game is won.
        timeRunning = false;
        StartRoutine(Victory(0.5f));
    } else {
        // Back to 1 before the level is raised, so that if the next size has no entry either, the
        // branch above ends the game. With sizes 3, 4 and 6 and an increase of 1, the search for 5
        // wins and the 6 is not played.
        wordsCount = 1;
        StartRoutine("LevelUp", 0.2f);
    }
}

// A hint that exists shows its own object when showHintAtStart is set, and otherwise brings back
// the hint button, which ShowHint hides after use. The text or picture is filled in either way,
// ready for later.
void DORGameController::ShowHints(const Types::WordWithHints& entry) {
    core::Object* hintButton = buttonHint.GetObject().Get();
    if (core::Text* text = textHintObject.Get()) {
        // Asks whether a hint was given, not whether it has letters: an empty text still counts as
        // a hint and shows the label or the button.
        if (entry.textHint) {
            SetShown(showHintAtStart ? text->object : hintButton, true);
            text->text = *entry.textHint;
        } else {
            text->object->SetActive(false);
        }
    }
    if (core::Image* image = imageHintObject.Get()) {
        if (entry.imageHint) {
            SetShown(showHintAtStart ? image->object : hintButton, true);
            image->picture = entry.imageHint;
        } else {
            image->object->SetActive(false);
        }
    }
}

// Walks the places from first to last and sends the child found there to the front or the back,
// with one draw for each child, the hidden template included.
void DORGameController::Scramble() {
    core::Object* grid = lettersGrid.Get();
    if (!grid) return;
    const int n = grid->ChildCount();
    for (int p = 0; p < n; ++p) {
        // Looked up anew at each step because the moves shift the others, so one child may move
        // twice and another not at all. From T, A, B, C (T the template) the draws 0.7, 0.3, 0.9,
        // 0.5 give C, T, B, A: A moves twice, B never.
        core::Object* child = grid->Child(p);
        if (GetEngine().GetRandom().Value() > 0.5f) {
            child->SetAsFirstSibling();
        } else {
            child->SetAsLastSibling();
        }
    }
    // A scramble that reads right moves its first child to the back, once; that child may be the
    // hidden template, and then the tiles stay as they were.
    if (ShownUnits() == ToUnits(currentWord)) grid->Child(0)->SetAsLastSibling();
}

// Reads the grid in sibling order, which is the order the player sees, and returns 16-bit units so
// that it compares directly with ToUnits(currentWord).
std::u16string DORGameController::ShownUnits() const {
    std::u16string s;
    core::Object* grid = lettersGrid.Get();
    if (!grid) return s;
    for (core::Object* child : grid->Children()) {
        // Leaves out the hidden template, whose place among the tiles changes with the scramble.
        if (!child->ActiveSelf()) continue;
        std::string text = TileText(*child);
        s += text.empty() ? u" " : ToUnits(text);
    }
    return s;
}

// Falls back to the given seconds when the object is null or has no animation player, so waits
// built on it still have a length.
float DORGameController::ClipLength(core::ObjectRef o, const char* clip, float otherwise) {
    auto* player = o ? o->Get<core::AnimationPlayer>() : nullptr;
    return player ? player->ClipLength(clip) : otherwise;
}

float DORGameController::SpawnSeconds(core::ObjectRef letter) { return ClipLength(letter, "LetterSpawn", 0.5f); }

float DORGameController::CorrectSeconds(core::ObjectRef letter) { return ClipLength(letter, "LetterCorrect", 0.5f); }

void DORGameController::PlayClip(core::ObjectRef o, const char* clip) const {
    // Does nothing for a null object or one without a player, so callers need not check first.
    if (auto* player = o ? o->Get<core::AnimationPlayer>() : nullptr) player->Play(clip);
}

void DORGameController::PlaySound(const core::SoundRef& clip) const { core::PlayOneShotOn(soundSource, clip); }

const core::ScriptType& DORGameController::Type() {
    using C = DORGameController;
    // Built once, on the first call, and shared afterwards. Scene data names these fields and
    // operations by their strings, as a button does with "SelectLetter" or "Unpause", so renaming
    // one here means changing the scenes that use it.
    static const core::ScriptType type = core::ScriptClass<C>("DORGameController")
                                             .Field("randomizeList", &C::randomizeList)
                                             .Field("wordsPerLevel", &C::wordsPerLevel)
                                             .Field("lettersIncrease", &C::lettersIncrease)
                                             .Field("bonusPerLevel", &C::bonusPerLevel)
                                             .Field("time", &C::time)
                                             .Field("levelNamePrefix", &C::levelNamePrefix)
                                             .Field("startCanvas", &C::startCanvas)
                                             .Field("pauseCanvas", &C::pauseCanvas)
                                             .Field("gameOverCanvas", &C::gameOverCanvas)
                                             .Field("victoryCanvas", &C::victoryCanvas)
                                             .Field("mainMenuLevelName", &C::mainMenuLevelName)
                                             .Field("soundSelect", &C::soundSelect)
                                             .Field("soundCorrect", &C::soundCorrect)
                                             .Field("soundSwap", &C::soundSwap)
                                             .Field("soundTimeUp", &C::soundTimeUp)
                                             .Field("soundLevelUp", &C::soundLevelUp)
                                             .Field("soundGameOver", &C::soundGameOver)
                                             .Field("soundVictory", &C::soundVictory)
                                             .Field("soundSourceTag", &C::soundSourceTag)
                                             .Field("confirmButton", &C::confirmButton)
                                             .Field("pauseButton", &C::pauseButton)
                                             .Op("UpdateLevel", &C::UpdateLevel)
                                             .Op("SelectLetter", &C::SelectLetter)
                                             .Op("ChangeScore", &C::ChangeScore)
                                             .Op("ShowHint", &C::ShowHint)
                                             .Op("LevelUp", &C::LevelUp)
                                             .Op("GameOver", &C::GameOver)
                                             .Op("Victory", &C::Victory)
                                             .Op("Restart", &C::Restart)
                                             .Op("MainMenu", &C::MainMenu)
                                             .Op("Pause", &C::Pause)
                                             .Op("Unpause", &C::Unpause)
                                             .Build();
    return type;
}

}  // namespace Dorlune
