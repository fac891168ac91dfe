#pragma once
// The back button of a navigation bar's left slot: an arrow and a blue
// title; a click makes the right pane go back one screen.
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "uikit/controls/OVButton.h"

namespace lumoro {

class OVBackButton : public OVButton {
public:
    OVBackButton(plat::Rect frame, std::string title) : OVButton(frame), title_(std::move(title)) {}
    void initialize() override;
    // Two spaces before the title leave room for the arrow.
    void setStringValue(const std::string& title);
    void sizeToFit() override;
    void click();
    const std::shared_ptr<plat::ImageView>& imageView() const { return imageView_; }

private:
    std::string title_;
    std::shared_ptr<plat::ImageView> imageView_;
};

}  // namespace lumoro
