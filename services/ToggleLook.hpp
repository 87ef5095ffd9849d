// How a toggle button shows its state, the same for every toggle of the app.
#pragma once

#include "core/Components.hpp"

namespace services {

// On: the button's own picture at full opacity. Off: its off picture when the scene gives one
// (a crossed-out speaker), else its own, at half opacity. The drawing material's colour is
// white: only the opacity and the picture tell on from off.
inline void ShowToggleState(core::Image& image, bool on, const core::PictureRef& pictureOn,
                            const core::PictureRef& pictureOff) {
    image.color = {1.0f, 1.0f, 1.0f, on ? 1.0f : 0.5f};
    if (pictureOff) image.picture = on ? pictureOn : pictureOff;
}

}  // namespace services
