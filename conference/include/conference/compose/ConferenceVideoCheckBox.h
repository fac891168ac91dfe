#pragma once
// The video-conference choice of the creation screen: the kit's check box
// with a title beside it. A click anywhere on it, or Space while it has the
// keyboard focus, flips it and runs its action.

#include <functional>
#include <memory>
#include <string>

#include "uikit/controls/OVCheckBox.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class ConferenceVideoCheckBox : public OVView {
public:
    using Action = std::function<void()>;
    static constexpr double kBoxSide = 18;

    explicit ConferenceVideoCheckBox(plat::Rect frame = {});
    void initialize() override;

    void setTitle(const std::string& title, const plat::Font& font);
    void setAction(Action action) { action_ = std::move(action); }
    bool isChecked() const { return box_->isChecked(); }
    void setChecked(bool checked) { box_->setChecked(checked); }
    // What a click does.
    void click();

    const std::shared_ptr<OVCheckBox>& box() const { return box_; }
    const std::shared_ptr<OVTextField>& titleField() const { return title_; }

    void mouseDown(const plat::Event& e) override;
    void keyDown(const plat::Event& e) override;
    bool acceptsFirstResponder() const override { return true; }

private:
    std::shared_ptr<OVCheckBox> box_;
    std::shared_ptr<OVTextField> title_;
    Action action_;
};

}  // namespace lumoro
