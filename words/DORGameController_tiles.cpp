// The word controller's tile play: selecting a tile, swapping two, and the word test.
#include <algorithm>

#include "core/ScriptSteps.hpp"
#include "words/DORGameController.hpp"
#include "words/TextUnits.hpp"

namespace Dorlune {

void DORGameController::SelectLetter(core::ObjectRef source) {
    if (isSwapping || isGameOver || !timeRunning || !source) return;
    if (!letterCurrent) {
        letterCurrent = source;
        PlayClip(source, "LetterSelect");
    } else if (letterCurrent == source) {
        PlayClip(source, "LetterIdle");
        letterCurrent = {};
    } else {
        isSwapping = true;
        StartRoutine(SwapLetters(letterCurrent, source->WorldPosition(), source, letterCurrent->WorldPosition()));
        PlayClip(letterCurrent, "LetterIdle");
        PlaySound(soundSwap);
    }
    PlaySound(soundSelect);
}

core::Routine DORGameController::SwapLetters(core::ObjectRef firstLetter, core::Vec2 firstTarget,
                                             core::ObjectRef secondLetter, core::Vec2 secondTarget) {
    std::int32_t iterations = 20;
    auto moveTowards = [](core::ObjectRef tile, core::Vec2 target, float f) {
        if (core::Object* o = tile.Get()) {
            core::Vec2 at = o->WorldPosition();
            o->SetWorldPosition({at.x + (target.x - at.x) * f, at.y + (target.y - at.y) * f});
        }
    };
    while (iterations > 0) {
        co_await core::WaitFixedTick{};
        const float f = std::clamp(GetEngine().GetTime().deltaTime * 10.0f, 0.0f, 1.0f);
        moveTowards(firstLetter, firstTarget, f);
        moveTowards(secondLetter, secondTarget, f);
        iterations -= 1;
    }
    // The two trade places among the grid's children; the layout then shows each in the other's
    // former cell and closes the last bit of the way.
    core::Object* second = secondLetter.Get();
    core::Object* first = letterCurrent.Get();
    if (first && second) {
        const int i = second->SiblingIndex();
        second->SetSiblingIndex(first->SiblingIndex());
        first->SetSiblingIndex(i);
    }
    letterCurrent = {};
    isSwapping = false;
    StartRoutine(CheckWord());
}

core::Routine DORGameController::CheckWord() {
    core::Object* grid = lettersGrid.Get();
    if (!grid) co_return;
    std::u16string s;
    for (index = 0; index < grid->ChildCount(); ++index) {
        core::Object* child = grid->Child(index);
        if (!child->ActiveSelf()) continue;
        const std::string text = TileText(*child);
        s += text.empty() ? u" " : ToUnits(text);
    }
    if (s != ToUnits(currentWord)) co_return;
    GetEngine().WithholdFromSpeech("");  // found: it may be heard now

    core::SetShown(buttonHint.GetObject(), true);
    for (core::Object* child : grid->Children()) {
        if (!child->ActiveSelf()) continue;
        PlayClip(child->Ref(), "LetterCorrect");
        if (auto* button = child->Get<core::Button>()) button->enabled = false;
    }
    score += bonusPerLevel;
    UpdateScore();
    PlaySound(soundCorrect);
    co_await core::WaitSeconds{CorrectSeconds(letterDefault)};

    if ((grid = lettersGrid.Get())) {
        const std::vector<core::Object*> children = grid->Children();
        for (core::Object* child : children) {
            if (child->Ref() == letterDefault) {
                child->SetActive(false);
            } else {
                // Out of the grid at once, so the next entry's build and scramble see only the
                // template and its own tiles; the object itself goes at the end of the frame.
                child->SetActive(false);
                child->SetParent(nullptr);
                GetEngine().Remove(child->Ref());
            }
        }
    }
    wordsCount += 1;
    if (wordsCount > wordsPerLevel) {
        wordsCount = 1;
        StartRoutine("LevelUp", 0.2f);
    } else {
        StartRoutine("UpdateLevel");
    }
}

}  // namespace Dorlune
