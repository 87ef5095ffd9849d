// The category wheel: one coloured slice per category, turned to the next category of an order
// fixed when the scene starts, handing that category's questions to the quiz controller. After
// a number of games the controller gets the overall victory screen and sound.
#pragma once

#include <vector>

#include "core/Engine.hpp"
#include "quiz/Category.hpp"

namespace Zevrana {

class ZEVCategorySelector : public core::Script {
public:
    static const core::ScriptType& Type();

    core::ObjectRef categoryWheelObject;
    core::ObjectRef wheelPointer;
    core::ObjectRef categoryObject;
    core::ObjectRef thisTransform;
    core::ObjectRef gameController;
    std::vector<core::ObjectRef> categories;  // objects with a Category script
    std::int32_t currentCategory = 0;
    core::ObjectRef currentCategoryObject;
    float sliceSize = 0.0f;
    float sliceAngle = 0.0f;
    std::int32_t categoriesToVictory = 3;
    core::ObjectRef victoryCanvas;
    core::ObjectRef titleText;  // a label that names the category being played (none: nothing)
    core::SoundRef soundVictory;
    bool randomize = true;
    std::int32_t index = 0;

    void OnSceneStart() override;
    void OnEnable() override { SetCategory(currentCategory); }
    void SetCategory(std::int32_t setValue);
    void StartGame();
    std::vector<core::ObjectRef>& ShuffleCategories(std::vector<core::ObjectRef>& array);

    // The category at a position of the list, or none.
    Types::Category* CategoryAt(std::int32_t position) const;

private:
    void BuildWheel();
};

}  // namespace Zevrana
