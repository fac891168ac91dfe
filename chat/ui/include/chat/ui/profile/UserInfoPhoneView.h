#pragma once
// The profile panel's phone row, 66 points high: the label "Profile.MobilePhone"
// ending at x 130 and the number (or "User.Hidden") selectable beside it
// from x 148, over a #E6E6E6 bottom line.

#include <memory>
#include <optional>
#include <string>

#include "uikit/views/OVView.h"

namespace lumoro {

class OVTextField;

class UserInfoPhoneView : public OVView {
public:
    using OVView::OVView;
    void initialize() override;
    // None shows "User.Hidden".
    void setPhoneNumber(const std::optional<std::string>& phone);
    void drawRect(const plat::Rect& dirty) override;
    const std::shared_ptr<OVTextField>& textView() const { return textView_; }

private:
    std::shared_ptr<OVTextField> textView_;
};

}  // namespace lumoro
