#pragma once
// The profile pages' button row: a full-width line, always 42 points high,
// with its title on the left (as wide as the right-hand view leaves it), an optional view on the right (a switch, a
// count, a short text, the spinner while locked) and a block that a click
// (or Space / Return while it has the focus) runs unless the row is locked.
// A press flashes the row #FAFAFA for 0.1 s; the bottom line is #EDEDED.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "uikit/views/OVView.h"

namespace plat {
class Spinner;
}

namespace lumoro {

class OVTextButton;

class UserInfoShortButtonView : public OVView {
public:
    static constexpr double kRowHeight = 42;
    using TapBlock = std::function<void()>;

    // A plain row with a zero frame; the caller sizes and places it.
    static std::shared_ptr<UserInfoShortButtonView> buttonWithText(const std::string& title, TapBlock block);
    // Rows (and derived rows) are made with make<T>(frame, title, block).
    UserInfoShortButtonView(plat::Rect frame, std::string title, TapBlock block);
    explicit UserInfoShortButtonView(plat::Rect frame = {}) : UserInfoShortButtonView(frame, std::string(), nullptr) {}
    ~UserInfoShortButtonView() override;
    void initialize() override;

    void setFrame(const plat::Rect& frame) override;
    void setRightContainer(std::shared_ptr<plat::View> view);
    void setRightContainerOffset(plat::Point offset);
    plat::Point rightContainerOffset() const { return rightContainerOffset_; }
    // Places the right-hand view; derived rows may place it their own way.
    virtual void updateRightControllerFrame();
    void setLocked(bool locked);
    bool locked() const { return locked_; }
    const TapBlock& tapBlock() const { return tapBlock_; }
    void setTapBlock(TapBlock block) { tapBlock_ = std::move(block); }
    const std::shared_ptr<OVTextButton>& textButton() const { return textButton_; }
    const std::shared_ptr<OVView>& rightContainer() const { return rightContainer_; }
    const std::shared_ptr<plat::View>& currentRightController() const { return currentRightController_; }
    const std::shared_ptr<plat::Spinner>& progress() const { return progress_; }
    std::string title() const;
    void setTitle(const std::string& title);
    void redraw() { setNeedsDisplay(true); }
    // What a click does: the block, unless locked.
    void performClick();

    void mouseDown(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    void keyDown(const plat::Event& e) override;
    bool acceptsFirstResponder() const override { return true; }
    void drawRect(const plat::Rect& dirty) override;

private:
    void fitTitle();

    std::string initialTitle_;
    bool locked_ = false;
    std::shared_ptr<OVTextButton> textButton_;
    std::shared_ptr<OVView> rightContainer_;
    std::shared_ptr<plat::Spinner> progress_;
    std::shared_ptr<plat::View> currentRightController_;
    TapBlock tapBlock_;
    plat::Point rightContainerOffset_{0, 0};
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
