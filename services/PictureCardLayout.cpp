/*
 * Switches a card between two layouts, depending on whether its picture is active. OnCreate
 * records the rectangles as the scene laid them out, which is the layout with a picture. OnFrame
 * watches the picture and calls Lay only when its state changes; without a picture, Lay hides the
 * frame and offsets the other objects from the recorded rectangles.
 */
#include "services/PictureCardLayout.hpp"

#include "core/ScriptSteps.hpp"

void PictureCardLayout::OnCreate() {
    laidOut_.clear();
    // An empty reference still takes a slot, so that index i means the same object here and in
    // Lay: texts first, then moved.
    for (const core::ObjectRef& t : texts) laidOut_.push_back(t ? t->Rect() : core::RectTransform{});
    for (const core::ObjectRef& m : moved) laidOut_.push_back(m ? m->Rect() : core::RectTransform{});
}

void PictureCardLayout::OnFrame() {
    const bool withPicture = picture && picture->ActiveSelf();
    if (static_cast<int>(withPicture) != state_) Lay(withPicture);
}

void PictureCardLayout::Lay(bool withPicture) {
    state_ = withPicture ? 1 : 0;
    core::SetShown(frame, withPicture);
    const std::size_t count = texts.size() + moved.size();
    // The second bound guards against lists that have grown since OnCreate and have no recorded
    // rectangle.
    for (std::size_t i = 0; i < count && i < laidOut_.size(); ++i) {
        const bool text = i < texts.size();
        core::Object* o = (text ? texts[i] : moved[i - texts.size()]).Get();
        if (!o) continue;
        const core::Vec2 by = withPicture ? core::Vec2{0, 0} : text ? shift : movedShift;
        const core::Vec2 more = withPicture || !text ? core::Vec2{0, 0} : grow;
        // Starts from the recorded value, not the current one, so repeated switches do not add up:
        // 10 with a shift of 5 gives 15, then 10 again.
        o->Rect().anchoredPosition = laidOut_[i].anchoredPosition + by;
        o->Rect().sizeDelta = laidOut_[i].sizeDelta + more;
    }
}

const core::ScriptType& PictureCardLayout::Type() {
    static const core::ScriptType type = core::ScriptClass<PictureCardLayout>("PictureCardLayout")
                                             .Field("picture", &PictureCardLayout::picture)
                                             .Field("frame", &PictureCardLayout::frame)
                                             .Field("texts", &PictureCardLayout::texts)
                                             .Field("shift", &PictureCardLayout::shift)
                                             .Field("grow", &PictureCardLayout::grow)
                                             .Field("moved", &PictureCardLayout::moved)
                                             .Field("movedShift", &PictureCardLayout::movedShift)
                                             .Build();
    return type;
}
