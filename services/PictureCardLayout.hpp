// A card that shows a picture beside or above its texts, when it has one: without the picture
// its frame goes too, the texts move by `shift` and grow by `grow` (canvas pixels) into the room
// the picture leaves, e.g. to take the card's whole width, centred, and the `moved` objects (a
// banner) move by `movedShift`. Follows the picture every frame, before the frame is drawn.
#pragma once

#include <vector>

#include "core/Engine.hpp"

class PictureCardLayout : public core::Script {
public:
    static const core::ScriptType& Type();

    core::ObjectRef picture;
    core::ObjectRef frame;
    std::vector<core::ObjectRef> texts;
    core::Vec2 shift{0.0f, 0.0f};
    core::Vec2 grow{0.0f, 0.0f};
    std::vector<core::ObjectRef> moved;
    core::Vec2 movedShift{0.0f, 0.0f};

    void OnCreate() override;
    void OnFrame() override;

private:
    void Lay(bool withPicture);
    std::vector<core::RectTransform> laidOut_;  // the texts' and the moved objects' rects with it
    int state_ = -1;                             // 1: laid out with the picture, 0: without
};
