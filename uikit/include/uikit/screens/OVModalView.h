#pragma once
// A white panel with a two-line centred message and a close mark in its
// top-right corner, laid over the right pane while the user picks a
// conversation. Any click on it asks the right pane to close it; moves,
// drags and scrolling stop at the panel.

#include <memory>
#include <string>

#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVModalView : public OVView {
public:
    // The width the message is measured for.
    static constexpr int32_t kTextWidth = 280;
    // How far the close mark sits in from the top and right edges.
    static constexpr double kCloseMarkInset = 30;

    explicit OVModalView(plat::Rect frame = {});
    void initialize() override;

    const std::shared_ptr<OVTextField>& textField() const { return textField_; }

    // The title in "HelveticaNeue-Light" 22 over the text in "HelveticaNeue"
    // 13, every line centred; the field takes the size the text needs at
    // 280 points and sits in the middle of the panel.
    void setHeaderTitle(const std::string& title, const std::string& text);

    void drawRect(const plat::Rect& dirty) override;
    plat::View* hitTest(plat::Point p) override;
    void mouseDown(const plat::Event& e) override;
    void mouseEntered(const plat::Event&) override {}
    void mouseExited(const plat::Event&) override {}
    void mouseDragged(const plat::Event&) override {}
    void mouseMoved(const plat::Event&) override {}
    void scrollWheel(const plat::Event&) override {}

private:
    std::shared_ptr<OVTextField> textField_;
};

}  // namespace lumoro
