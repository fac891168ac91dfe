#pragma once
// The view of a list column: keeps the compose button in place when the
// column is squeezed to 70 points or widened back to exactly 200.

#include <memory>

#include "uikit/views/OVView.h"

namespace lumoro {

class StandartViewController;

class ExtendView : public OVView {
public:
    using OVView::OVView;
    // Not owned: the screen owns its view.
    StandartViewController* controller() const { return controller_; }
    void setController(StandartViewController* controller) { controller_ = controller; }
    void setFrame(const plat::Rect& frame) override;

private:
    StandartViewController* controller_ = nullptr;
};

}  // namespace lumoro
