#pragma once
// A group-name field with its own placeholder view inside it while it is
// empty (also for text set by code) and `didChangedValue` after each change
// the user makes. No screen of this system creates it: the group-creation
// screens use their own name inputs.

#include "uikit/text/OVSelfPlaceholderTextField.h"

namespace lumoro {

class ChatNameTextField : public OVSelfPlaceholderTextField {
public:
    using OVSelfPlaceholderTextField::OVSelfPlaceholderTextField;
};

}  // namespace lumoro
