#pragma once
// The 450 x 300 panel of the registration screen (a view, whatever its name
// says): it draws the two separator lines under the name fields.

#include "uikit/views/OVView.h"

namespace lumoro {

class RegistrationContainerViewController : public OVView {
public:
    using OVView::OVView;
    void drawRect(const plat::Rect& dirty) override;
};

}  // namespace lumoro
