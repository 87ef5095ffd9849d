// The quiz's colour cycler.
#include "services/ZEVAnimateColors.hpp"

#include <algorithm>
#include <cmath>

namespace Zevrana {

namespace {
// The callback gets the colour field by reference, so a write in it changes the component itself;
// an object with neither component is left alone.
template <class Apply>
void ForEachDrawn(core::Object& object, Apply apply) {
    // Text before image, so that a text and an image on one object are coloured alike.
    if (auto* text = object.Get<core::Text>()) apply(text->color);
    if (auto* image = object.Get<core::Image>()) apply(image->color);
}
}  // namespace

void ZEVAnimateColors::SetColor() {
    if (colorList.empty()) return;
    const auto count = static_cast<std::int32_t>(colorList.size());
    std::int32_t index = 0;
    if (randomColor) {
        // A unit draw may be exactly 1, which would be one past the end.
        float draw = GetEngine().GetRandom().Value();
        // With four colours a draw of 0.5 gives floor(2.0) = 2, while a draw of 1 gives 4 and is
        // clamped to 3.
        index = std::clamp(static_cast<std::int32_t>(std::floor(draw * static_cast<float>(count))), 0, count - 1);
    }
    const core::Color start = colorList[static_cast<std::size_t>(index)];
    ForEachDrawn(GetObject(), [&](core::Color& color) { color = start; });
}

// A paused script keeps reapplying the start colour each frame, drawing anew if randomColor is
// set, while the countdown and colorIndex stand still.
void ZEVAnimateColors::OnFrame() {
    if (isPaused) {
        SetColor();
        return;
    }
    const float dt = GetEngine().GetTime().deltaTime;
    // The size is made signed before the subtraction, so an empty list gives -1 and not a huge
    // unsigned number; the range check below then returns.
    const auto last = static_cast<std::int32_t>(colorList.size()) - 1;
    if (changeTime > 0) {
        // The countdown starts at 0 by default, so the first unpaused frame can already move on
        // from colour 0. With changeTime 1 and frames of 0.25 s, four frames count down to 0 and
        // the fifth makes the move.
        if (changeTimeCount > 0) {
            changeTimeCount -= dt;
        } else {
            changeTimeCount = changeTime;
            if (colorIndex < last) {
                // Without looping the index stays on the last colour.
                ++colorIndex;
            } else if (isLooping) {
                colorIndex = 0;
            }
        }
    }
    // An empty list, or an index a scene set outside the list, leaves nothing to approach.
    if (colorIndex < 0 || colorIndex > last) return;
    const core::Color target = colorList[static_cast<std::size_t>(colorIndex)];
    ForEachDrawn(GetObject(), [&](core::Color& color) {
        color.r = core::ApproachByRate(color.r, target.r, dt, changeSpeed);
        color.g = core::ApproachByRate(color.g, target.g, dt, changeSpeed);
        color.b = core::ApproachByRate(color.b, target.b, dt, changeSpeed);
        color.a = core::ApproachByRate(color.a, target.a, dt, changeSpeed);
    });
}

const core::ScriptType& ZEVAnimateColors::Type() {
    static const core::ScriptType type = core::ScriptClass<ZEVAnimateColors>("ZEVAnimateColors")
                                             .Field("colorList", &ZEVAnimateColors::colorList)
                                             .Field("colorIndex", &ZEVAnimateColors::colorIndex)
                                             .Field("changeTime", &ZEVAnimateColors::changeTime)
                                             .Field("changeTimeCount", &ZEVAnimateColors::changeTimeCount)
                                             .Field("changeSpeed", &ZEVAnimateColors::changeSpeed)
                                             .Field("isPaused", &ZEVAnimateColors::isPaused)
                                             .Field("isLooping", &ZEVAnimateColors::isLooping)
                                             .Field("randomColor", &ZEVAnimateColors::randomColor)
                                             .Build();
    return type;
}

}  // namespace Zevrana
