// The category wheel: the start shuffle, the slices, the turn to the coming category and the
// hand-over of its questions.
#include "quiz/ZEVCategorySelector.hpp"

#include "core/ScriptSteps.hpp"
#include "quiz/ZEVGameController.hpp"

namespace Zevrana {

// Builds a wheel with one slice per category and steps through the categories game by game. Scene
// start checks the list, shuffles it if asked, finds the scene objects, builds the slices and then
// selects the first category. SetCategory turns the wheel and sends that category's questions to
// the controller; StartGame uses the category up and moves currentCategory on, so the next
// enabling of the wheel selects the following one. List position links a category to its slice
// angle, so the order must not change once the slices exist.
Types::Category* ZEVCategorySelector::CategoryAt(std::int32_t position) const {
    if (position < 0 || position >= static_cast<std::int32_t>(categories.size())) return nullptr;
    core::Object* o = categories[static_cast<std::size_t>(position)].Get();
    return o ? o->GetScript<Types::Category>() : nullptr;
}

// Shuffles in place: each position swaps with a random one from itself to the end, so an entry
// once placed is not moved again. Range must leave out its upper bound, as n would lie past the
// list. The counter is the member index, which ends up equal to n.
std::vector<core::ObjectRef>& ZEVCategorySelector::ShuffleCategories(std::vector<core::ObjectRef>& array) {
    const auto n = static_cast<std::int32_t>(array.size());
    for (index = 0; index < n; ++index) {
        std::int32_t r = GetEngine().GetRandom().Range(index, n);
        std::swap(array[static_cast<std::size_t>(index)], array[static_cast<std::size_t>(r)]);
    }
    return array;
}

void ZEVCategorySelector::OnSceneStart() {
    core::Engine& engine = GetEngine();
    thisTransform = Self();
    // Runs before the shuffle, so the number logged is the position in the scene's own list. A bad
    // entry is only reported; it keeps its place, and later lookups there give null.
    for (std::size_t i = 0; i < categories.size(); ++i) {
        if (!CategoryAt(static_cast<std::int32_t>(i))) {
            engine.GetLog().Error("Category " + std::to_string(i) + " of the wheel is not an object with a Category script");
        }
    }
    // Must come before BuildWheel, which gives each slice its angle and category by position.
    if (randomize) ShuffleCategories(categories);
    if (core::ObjectRef o = engine.Find("CategoryWheel")) categoryWheelObject = o;
    if (core::ObjectRef o = engine.Find("CategoryWheel/WheelHolder/Wheel/Category")) categoryObject = o;
    if (core::ObjectRef o = engine.FindWithTag("GameController")) gameController = o;
    if (core::ObjectRef o = engine.Find("CategoryWheel/Pointer")) wheelPointer = o;
    if (categoryWheelObject && categoryObject) BuildWheel();
    SetCategory(currentCategory);
}

void ZEVCategorySelector::BuildWheel() {
    core::Engine& engine = GetEngine();
    const auto n = static_cast<std::int32_t>(categories.size());
    core::Object* wheel = categoryWheelObject->Find("WheelHolder/Wheel");
    core::Object& slice = *categoryObject;
    // An empty wheel has no slices to share the circle out to.
    sliceSize = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
    // Integer division gives whole degrees: 4 categories turn by 90 each, 7 by 51.
    sliceAngle = n > 0 ? static_cast<float>(360 / n) : 0.0f;
    const core::Vec2 centre = categoryWheelObject->WorldPosition();
    for (index = 0; index < n; ++index) {
        core::ObjectRef copy = engine.Copy(categoryObject, wheel ? wheel->Ref() : core::ObjectRef{});
        copy->SetSize(slice.Size());
        copy->SetWorldPosition(slice.WorldPosition());
        copy->Rect().localScale = slice.Rect().localScale;
        const float parentTurn = copy->Parent() ? copy->Parent()->WorldRotation() : 0.0f;
        // Takes the parent's turn off again, so the slice faces index * sliceAngle in the world
        // however the wheel stands. With 4 slices, index 3 faces 270.
        copy->Rect().localRotation = static_cast<float>(index) * sliceAngle - parentTurn;
        Types::Category* category = CategoryAt(index);
        if (!category) continue;
        if (core::Object* part = copy->Find("Slice")) {
            if (auto* image = part->Get<core::Image>()) {
                image->color = category->categoryColor;
                image->SetFillAmount(sliceSize);
            }
        }
        core::SetLabel(copy->Find("Text"), category->categoryName);
        // StartGame hides the played slice through this reference.
        category->categoryObject = copy;
        if (core::Object* icon = copy->Find("Icon")) {
            if (auto* image = icon->Get<core::Image>()) image->picture = category->categoryIcon;
            // Half a slice on from the copy's own angle puts the icon along the middle of its
            // slice: 45 degrees further for slices of 90.
            icon->RotateAround(centre, sliceAngle * 0.5f);
        }
    }
    // The template is no category's slice, so it is hidden even when the list is empty.
    slice.SetActive(false);
}

// Does nothing until categoryWheelObject is known, so an enabling that comes before the scene
// start is harmless. At a position without a category, such as past the end, the wheel still turns
// but no questions are sent and the controller keeps the bank it has.
void ZEVCategorySelector::SetCategory(std::int32_t setValue) {
    if (!categoryWheelObject) return;
    if (core::Object* wheel = categoryWheelObject->Find("WheelHolder/Wheel")) {
        // The turn is negative to bring the slice back to where the first one began: position 2
        // with slices of 90 gives -180.
        wheel->Rect().localRotation = -(static_cast<float>(currentCategory) * sliceAngle);
    }
    if (auto* spin = categoryWheelObject->Get<core::AnimationPlayer>()) spin->Play();
    Types::Category* category = CategoryAt(setValue);
    if (category && gameController) {
        GetEngine().SendMessage(gameController, "SetQuestions", std::any(category->questions));
    }
}

void ZEVCategorySelector::StartGame() {
    if (!gameController) return;
    GetEngine().SendMessage(gameController, "StartGame");
    if (Types::Category* category = CategoryAt(currentCategory)) {
        core::SetLabel(titleText, category->categoryName);
        core::SetShown(category->categoryObject, false);
        category->alreadyUsed = true;
        // Moves on only after the label, the slice and the mark have used the current category.
        // With no category here the count stays put.
        currentCategory += 1;
    }
    // Counts the game just started: with categoriesToVictory at 3, the third start hands over the
    // final screen and sound, in time for that game's ending.
    if (currentCategory >= categoriesToVictory) {
        if (auto* controller = gameController->GetScript<ZEVGameController>()) {
            controller->victoryCanvas = victoryCanvas;
            controller->soundVictory = soundVictory;
        }
    }
}

const core::ScriptType& ZEVCategorySelector::Type() {
    using C = ZEVCategorySelector;
    // Lists what a scene may set or call by name. The slice measures and currentCategory are left
    // out because they are worked out while the quiz runs.
    static const core::ScriptType type = core::ScriptClass<C>("ZEVCategorySelector")
                                             .Field("categories", &C::categories)
                                             .Field("categoriesToVictory", &C::categoriesToVictory)
                                             .Field("victoryCanvas", &C::victoryCanvas)
                                             .Field("soundVictory", &C::soundVictory)
                                             .Field("titleText", &C::titleText)
                                             .Field("randomize", &C::randomize)
                                             .Op("SetCategory", &C::SetCategory)
                                             .Op("StartGame", &C::StartGame)
                                             .Build();
    return type;
}

}  // namespace Zevrana
