#pragma once
// A profile row: a clickable title, always 42 points high whatever height it
// is given. A click (or Space / Return while it has the focus) runs its block.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace lumoro {

class UserInfoShortButtonView : public plat::View {
public:
    static constexpr double kRowHeight = 42;
    using TapBlock = std::function<void()>;

    static std::shared_ptr<UserInfoShortButtonView> buttonWithText(const std::string& title, TapBlock block);
    explicit UserInfoShortButtonView(plat::Rect frame = {});

    void setFrame(const plat::Rect& frame) override;
    const std::shared_ptr<plat::TextField>& textButton() const { return textButton_; }
    std::string title() const { return textButton_->stringValue(); }
    void setTitle(const std::string& title) { textButton_->setStringValue(title); }
    void performClick() { if (block_) block_(); }

    void mouseUp(const plat::Event& e) override;
    void keyDown(const plat::Event& e) override;
    bool acceptsFirstResponder() const override { return true; }

private:
    std::shared_ptr<plat::TextField> textButton_;
    TapBlock block_;
};

}  // namespace lumoro
