#pragma once
// A system push button whose title turns white and centred when the button
// comes from a stored window layout. One made in code keeps the style's
// own title look.

#include <memory>

#include "platform/ui/PushButton.h"

namespace lumoro {

class WhiteTitleButton : public plat::PushButton {
public:
    using plat::PushButton::PushButton;
    static std::shared_ptr<WhiteTitleButton> make(plat::Rect frame = {}) {
        return std::make_shared<WhiteTitleButton>(frame);
    }

    // The same text, white and centred; no font is given, so the text is
    // drawn in the default font.
    void awakeFromInterface() override;
};

}  // namespace lumoro
