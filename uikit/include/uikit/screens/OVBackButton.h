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
    // Spaces before the title leave room for the arrow: two, or as many as
    // an arrow wider than two spaces needs to stand beside the title.
    void setStringValue(const std::string& title);
    void sizeToFit() override;
    void click();
    const std::shared_ptr<plat::ImageView>& imageView() const { return imageView_; }

private:
    double arrowSide(double lineHeight) const;
    size_t leadingSpaces();

    std::string title_;
    std::shared_ptr<plat::ImageView> imageView_;
};

}  // namespace lumoro
