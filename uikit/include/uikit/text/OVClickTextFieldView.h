#pragma once
// A text field that runs a callback on every mouse-down, after the field's
// own handling, and shows the pointing hand while the pointer moves over it
// in the key window. Made in code it tracks the mouse from its first
// `updateTrackingAreas`; loaded from a stored layout, at once.

#include <functional>
#include <memory>

#include "platform/ui/InterfaceLoading.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TrackingArea.h"

namespace lumoro {

class OVClickTextFieldView : public plat::TextField, public plat::InterfaceLoadable {
public:
    using Callback = std::function<void()>;
    // Entered and exited, moved, active in the key window.
    static constexpr unsigned kTrackingOptions = plat::TrackingOption::MouseEnteredAndExited |
                                                 plat::TrackingOption::MouseMoved |
                                                 plat::TrackingOption::ActiveInKeyWindow;
    static_assert(kTrackingOptions == 35);

    using plat::TextField::TextField;
    static std::shared_ptr<OVClickTextFieldView> make(plat::Rect frame = {}) {
        return std::make_shared<OVClickTextFieldView>(frame);
    }

    const Callback& callback() const { return callback_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    const plat::TrackingAreaPtr& trackingArea() const { return trackingArea_; }

    void awakeFromInterface() override;
    void updateTrackingAreas() override;
    void mouseMoved(const plat::Event& e) override;
    void mouseExited(const plat::Event& e) override;
    void mouseDown(const plat::Event& e) override;

private:
    void replaceTrackingArea();

    Callback callback_;
    plat::TrackingAreaPtr trackingArea_;
};

}  // namespace lumoro
