// The matching controller's scene start, the order of the pair set, and the two level builders
// that turn the next pairs into a first and a second group of buttons. Also its table.
#include "core/ScriptSteps.hpp"
#include "services/AdvertUnits.hpp"
#include "matching/KUVGameController.hpp"
#include "services/EndScreens.hpp"
#include "services/GameTimer.hpp"
#include "services/RelaxedPlay.hpp"

namespace Kuvesta {

// A key with no slash is returned whole. Only the last part counts, so "A/kucing" and "B/kucing"
// both give "kucing" and IsMatch can't tell them apart.
std::string KUVGameController::PictureName(const core::PictureRef& picture) {
    const auto slash = picture.key.rfind('/');
    return slash == std::string::npos ? picture.key : picture.key.substr(slash + 1);
}

void KUVGameController::RequestInterstitial() { _interstitialAd.Request(GetEngine(), services::AdvertUnitsOf(GetEngine()).matching); }

void KUVGameController::OnSceneStart() {
    core::Engine& engine = GetEngine();
    RequestInterstitial();
    engine.GetInput().multiTouchEnabled = false;
    // BuildLevel gives each new picture-set button the selection through this reference, so it has
    // to be set before the first level is built.
    if (core::Selection* selection = engine.CurrentSelection()) eventSystem = selection->object->Ref();
    core::SetShown(gameOverCanvas, false);
    core::SetShown(victoryCanvas, false);
    core::SetShown(pauseCanvas, false);
    if (core::ObjectRef o = engine.Find("ScoreText")) scoreText = core::Ref<core::Text>(o);
    // This has to follow the search for the label: UpdateScore does nothing while scoreText is
    // empty.
    UpdateScore();
    if (core::ObjectRef o = engine.Find("LevelText")) levelText = core::Ref<core::Text>(o);
    relaxedPlay = services::RelaxedPlayOn(engine);
    highScore = services::ReadBestScore(engine);
    services::FindTimer(engine, timerIcon, timerBar, timerText);
    if (core::ObjectRef o = engine.Find("Cursor")) {
        // On a handheld device the reference stays as it was, and OnFrame moves a cursor only when
        // it has one. The object is hidden at the start on every device.
        if (engine.GetInput().deviceKind != core::DeviceKind::Handheld) cursor = o;
        o->SetActive(false);
    }
    // UpdateTime passes the same WholeClock(time) as the full value of the bar, so the clock
    // starts at exactly full.
    timeLeft = services::WholeClock(time);
    if (core::ObjectRef o = engine.FindWithTag(soundSourceTag)) soundSource = o;

    // LevelUp reads the size of both lists whichever one is in use, so neither pointer may stay
    // null.
    if (!pairs) pairs = std::make_shared<std::vector<core::PictureRef>>();
    if (!pairsTextText) pairsTextText = std::make_shared<std::vector<Types::PairTextText>>();
    // Pictures come first: the text pairs are used only when there are no pictures. With both
    // lists empty, pairsType is left alone and no level is built. Shuffling has to come before
    // building, because the builder walks the list in order from currentPair.
    if (!pairs->empty()) {
        pairsType = "ImageText";
        if (randomizePairs) pairs = ShuffleSpritePairs(pairs);
        UpdateLevel();
    } else if (!pairsTextText->empty()) {
        pairsType = "TextText";
        if (randomizePairs) pairsTextText = ShuffleTextTextPairs(pairsTextText);
        UpdateLevelTextText();
    }
}

// The list is reordered in place and the same pointer comes back, so anyone else holding this list
// sees the new order too. A null list is returned as it is. The shuffle uses index as its working
// position, which BuildLevel sets again before reading it.
Types::PictureList KUVGameController::ShuffleSpritePairs(Types::PictureList list) {
    if (list) core::ShuffleInPlace(GetEngine().GetRandom(), *list, index);
    return list;
}

Types::TextPairList KUVGameController::ShuffleTextTextPairs(Types::TextPairList list) {
    if (list) core::ShuffleInPlace(GetEngine().GetRandom(), *list, index);
    return list;
}

namespace {
// Without a picture the image keeps the one it has, and only its visibility changes. A button with
// no image is left alone.
void SetImage(core::Object& button, bool shown, const core::PictureRef* picture = nullptr) {
    if (auto* image = button.Get<core::Image>()) {
        image->enabled = shown;
        if (picture) image->picture = *picture;
    }
}
// With no shown value, the label's text changes but its visibility stays as copied from the model.
// A missing child or label is skipped silently.
void SetLabel(core::Object& button, const char* child, const std::string& text, const bool* shown = nullptr) {
    core::Object* o = button.Find(child);
    core::Text* label = o ? o->Get<core::Text>() : nullptr;
    if (!label) return;
    label->text = text;
    if (shown) label->enabled = *shown;
}
// SetLabel takes its visibility as a pointer so that null can mean "leave it", and these constants
// give it an address to point to.
constexpr bool kShown = true;
constexpr bool kOff = false;
}  // namespace

// Each pass of the loop makes one button, so a pair takes two passes over the same index.
// currentPair carries on from level to level, while pairsLeft counts the pairs placed here that
// SelectObject still has to see matched. For pairsCount 2 and currentPair 0, slots 0 and 1 come
// from pair 0, slots 2 and 3 from pair 1, and the loop stops with currentPair at 2.
template <class List, class Write>
void KUVGameController::BuildLevel(const List& list, bool selectEach, Write write) {
    if (core::Text* label = levelText.Get()) label->text = levelNamePrefix + " " + std::to_string(currentLevel);
    core::Object* model = defaultButton.Get();
    if (!model || list.empty()) return;
    if (pairsCount < 1) {
        // A level of no pairs has no slot for its first button.
        GetEngine().GetLog().Error("Scene \"" + GetEngine().SceneName() + "\": pairsCount is " +
                                   std::to_string(pairsCount) + "; a matching level needs at least one pair");
        return;
    }
    model->SetActive(false);
    // currentPair grows inside the loop, so its starting value is kept to tell when this level has
    // its full count.
    const std::int32_t start = currentPair;
    const std::int32_t count = pairsCount;
    // Two slots for each pair asked for. If the list runs out first, the remaining slots stay
    // empty: with one pair left and pairsCount 4, slots 2 to 7 hold nothing.
    pairsArray.assign(2 * static_cast<std::size_t>(count), core::ObjectRef{});
    index = currentPair;
    std::size_t slot = 0;
    core::Engine& engine = GetEngine();
    while (index < static_cast<std::int32_t>(list.size())) {
        core::ObjectRef made = engine.Copy(defaultButton);
        if (auto* button = made->Get<core::Button>()) {
            // The listener captures its own reference to the new button, so each click reports the
            // button it came from.
            button->AddListener([this, made] { SelectObject(made); });
        }
        // The flag that tells a first pick from a second one in play also marks here which half of
        // a pair is being made. It is read once, before the branch below flips it.
        const bool first = firstOfPair;
        if (core::Object* group = (first ? firstGroup : secondGroup).Get()) {
            made->SetParent(group);
            made->Rect().localScale = model->Rect().localScale;
            made->SetWorldPosition(model->WorldPosition());
        }
        write(*made, list[static_cast<std::size_t>(index)], first);
        if (first) {
            firstOfPair = false;
            // The step at the end of the loop adds the one back, so the next pass reads the same
            // pair: index 3 goes to 2 and returns to 3.
            index -= 1;  // the partner comes from the same pair
        } else {
            currentPair += 1;
            pairsLeft += 1;
            firstOfPair = true;
        }
        made->SetActive(true);
        if (selectEach && eventSystem) {
            if (auto* selection = eventSystem->Get<core::Selection>()) selection->SetSelected(made);
        }
        pairsArray[slot] = made;
        // currentPair moves only after a partner is placed, so a level can't end on half a pair.
        // Leaving before slot moves on also keeps it inside the array.
        if (currentPair >= start + count) break;
        slot += 1;
        index += 1;
    }
    // Play starts with a first pick, whatever the loop left in the flag.
    firstOfPair = true;
    Scramble();
}

void KUVGameController::UpdateLevel() {
    // The picture's name, written on the partner's "Text", is what IsMatch compares with the first
    // button's picture. The first button's own "Text" is emptied, so the model's wording can't
    // take part in a match.
    BuildLevel(*pairs, true, [](core::Object& button, const core::PictureRef& picture, bool first) {
        if (first) {
            SetImage(button, kShown, &picture);
            SetLabel(button, "Text", "", &kOff);
            SetLabel(button, "Text2", "Text1");
        } else {
            SetImage(button, kOff);
            SetLabel(button, "Text", PictureName(picture), &kShown);
            SetLabel(button, "Text2", "Text2");
        }
    });
}

void KUVGameController::UpdateLevelTextText() {
    BuildLevel(*pairsTextText, false, [](core::Object& button, const Types::PairTextText& pair, bool first) {
        SetImage(button, kOff);
        SetLabel(button, "Text", first ? pair.firstText : pair.secondText, &kShown);
        // Both buttons carry the first text in "Text2", and IsMatch compares that label alone. For
        // the pair "2+2" and "4", both hold "2+2". Pairs that share a first text can therefore be
        // matched with each other.
        SetLabel(button, "Text2", pair.firstText);
    });
}

// Only the order among siblings changes, so buttons stay in their own group and pairsArray keeps
// its pairing of even and odd slots. Each step moves one randomly drawn button to the front and
// another draw to the back. Empty slots are passed over.
void KUVGameController::Scramble() {
    const auto n = static_cast<std::int32_t>(pairsArray.size());
    core::Random& random = GetEngine().GetRandom();
    for (std::int32_t k = n - 1; k >= 1; --k) {
        if (core::Object* b = pairsArray[static_cast<std::size_t>(random.Range(0, k))].Get()) b->SetAsFirstSibling();
        if (core::Object* b = pairsArray[static_cast<std::size_t>(random.Range(0, k))].Get()) b->SetAsLastSibling();
    }
}

// An empty reference or a button with no state machine is ignored.
void KUVGameController::PlayState(core::ObjectRef button, const char* state) const {
    if (auto* machine = button ? button->Get<core::AnimationStateMachine>() : nullptr) machine->Play(state);
}

void KUVGameController::PlaySound(const core::SoundRef& clip) const { core::PlayOneShotOn(soundSource, clip); }

const core::ScriptType& KUVGameController::Type() {
    using C = KUVGameController;
    // The table is built once, on the first call, and every later call returns the same object.
    // SelectObject starts the level change by the string "LevelUp", so that name has to stay the
    // same in both places.
    static const core::ScriptType type = core::ScriptClass<C>("KUVGameController")
                                             .Field("defaultButton", &C::defaultButton)
                                             .Field("firstGroup", &C::firstGroup)
                                             .Field("secondGroup", &C::secondGroup)
                                             .Field("randomizePairs", &C::randomizePairs)
                                             .Field("bonusPerLevel", &C::bonusPerLevel)
                                             .Field("levelNamePrefix", &C::levelNamePrefix)
                                             .Field("pairsCount", &C::pairsCount)
                                             .Field("pairsIncrease", &C::pairsIncrease)
                                             .Field("pairsMaximum", &C::pairsMaximum)
                                             .Field("time", &C::time)
                                             .Field("pauseCanvas", &C::pauseCanvas)
                                             .Field("gameOverCanvas", &C::gameOverCanvas)
                                             .Field("victoryCanvas", &C::victoryCanvas)
                                             .Field("mainMenuLevelName", &C::mainMenuLevelName)
                                             .Field("soundSelect", &C::soundSelect)
                                             .Field("soundCorrect", &C::soundCorrect)
                                             .Field("soundWrong", &C::soundWrong)
                                             .Field("soundTimeUp", &C::soundTimeUp)
                                             .Field("soundLevelUp", &C::soundLevelUp)
                                             .Field("soundGameOver", &C::soundGameOver)
                                             .Field("soundVictory", &C::soundVictory)
                                             .Field("soundSourceTag", &C::soundSourceTag)
                                             .Field("confirmButton", &C::confirmButton)
                                             .Field("pauseButton", &C::pauseButton)
                                             .Op("SelectObject", &C::SelectObject)
                                             .Op("LevelUp", &C::LevelUp)
                                             .Op("Restart", &C::Restart)
                                             .Op("MainMenu", &C::MainMenu)
                                             .Op("Pause", &C::Pause)
                                             .Op("Unpause", &C::Unpause)
                                             .Build();
    return type;
}

}  // namespace Kuvesta
