// A card without its picture: the frame goes, the texts take the room, and all comes back with
// the next picture.
#include <gtest/gtest.h>

#include "core/testing/EngineFixture.hpp"
#include "services/PictureCardLayout.hpp"

namespace {

// Switches a card's picture on and off and checks, one frame after each switch, that the frame and
// the three rects follow. The scene text places the children and gives the script its offsets; the
// loop then toggles the image alone, so what changes elsewhere is the script's doing. The order is
// switch, step, read, because the layout is done in the frame callback.
TEST(PictureCardLayoutTest, WithoutThePictureTheFrameGoesAndTheTextsTakeItsRoom) {
    core::Engine engine;
    engine.Scripts().Add(PictureCardLayout::Type());
    ASSERT_TRUE(core::testing::LoadSceneText(engine, "Kad", R"({"objects": [
      {"name": "Card", "rect": {"size": [1000, 300]}, "scripts": [{"type": "PictureCardLayout", "fields": {
        "picture": "Card/Image", "frame": "Card/Frame", "texts": ["Card/Text", "Card/Followup"],
        "shift": [-150, 0], "grow": [300, 20], "moved": ["Card/Banner"], "movedShift": [-150, 10]}}],
       "children": [
        {"name": "Frame", "rect": {"position": [-350, 0], "size": [260, 260]}, "image": {}},
        {"name": "Image", "rect": {"position": [-350, 0], "size": [240, 240]}, "image": {}},
        {"name": "Text", "rect": {"position": [150, 60], "size": [640, 140]}, "text": {}},
        {"name": "Followup", "rect": {"position": [150, -70], "size": [640, 80]}, "text": {}},
        {"name": "Banner", "rect": {"position": [150, 130], "size": [200, 50]}}]}]})"));
    core::Object* image = core::testing::ObjectAt(engine, "Card/Image");
    auto rect = [&](const char* path) {
        const core::RectTransform& r = core::testing::ObjectAt(engine, path)->Rect();
        return std::vector<float>{r.anchoredPosition.x, r.anchoredPosition.y, r.sizeDelta.x, r.sizeDelta.y};
    };
    // Both states come twice, so the second round fails if the shift adds up or the way back does
    // not restore the rects exactly.
    for (bool withPicture : {true, false, true, false}) {
        image->SetActive(withPicture);
        core::testing::StepFrames(engine, 1);
        EXPECT_EQ(core::testing::ObjectAt(engine, "Card/Frame")->ActiveSelf(), withPicture);
        if (withPicture) {
            EXPECT_EQ(rect("Card/Text"), (std::vector<float>{150, 60, 640, 140}));
            EXPECT_EQ(rect("Card/Followup"), (std::vector<float>{150, -70, 640, 80}));
            EXPECT_EQ(rect("Card/Banner"), (std::vector<float>{150, 130, 200, 50}));
        } else {
            // 150 - 150 = 0 across, 640 + 300 = 940 wide and 140 + 20 = 160 high; y stays 60 as
            // the shift has no vertical part.
            EXPECT_EQ(rect("Card/Text"), (std::vector<float>{0, 60, 940, 160}));
            EXPECT_EQ(rect("Card/Followup"), (std::vector<float>{0, -70, 940, 100}));
            // The banner takes movedShift and no growth: 150 - 150 = 0 and 130 + 10 = 140.
            EXPECT_EQ(rect("Card/Banner"), (std::vector<float>{0, 140, 200, 50}));
        }
    }
}

}  // namespace
