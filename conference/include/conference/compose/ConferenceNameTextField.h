#pragma once
// A conference-name field that draws its own placeholder view while empty
// and runs `didChangedValue` after every change of its text.

#include <memory>

#include "uikit/text/OVSelfPlaceholderTextField.h"

namespace lumoro {

class ConferenceNameTextField : public OVSelfPlaceholderTextField {
public:
    using OVSelfPlaceholderTextField::OVSelfPlaceholderTextField;
    static std::shared_ptr<ConferenceNameTextField> make(plat::Rect frame) {
        return std::make_shared<ConferenceNameTextField>(frame);
    }
};

}  // namespace lumoro
