#pragma once
// A check box of a row: a background picture hidden while the row is
// selected and a check mark that fades in and out over 0.1 s. The pictures
// are supplied by the owner; without them only the base view draws.

#include <memory>

#include "platform/ui/View.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVCheckBox : public OVView {
public:
    static constexpr double kFadeDuration = 0.1;

    explicit OVCheckBox(plat::Rect frame = {});
    ~OVCheckBox() override;
    static std::shared_ptr<OVCheckBox> make(plat::Rect frame = {});

    // Store and update the pictures when the value changes; otherwise nothing.
    void setChecked(bool checked);
    void setSelected(bool selected);
    void update();

    bool isChecked() const { return isChecked_; }
    bool isSelected() const { return isSelected_; }
    // Plain stores: the pictures are not updated.
    void setIsChecked(bool checked) { isChecked_ = checked; }
    void setIsSelected(bool selected) { isSelected_ = selected; }
    const std::shared_ptr<plat::ImageView>& background() const { return background_; }
    void setBackground(std::shared_ptr<plat::ImageView> view) { background_ = std::move(view); }
    const std::shared_ptr<plat::ImageView>& checkbox() const { return checkbox_; }
    void setCheckbox(std::shared_ptr<plat::ImageView> view) { checkbox_ = std::move(view); }

    // How many fades update() has started; lets owners and tests tell a
    // real change from a repeated one.
    int fadesStarted() const { return fadesStarted_; }
    bool isFading() const;

private:
    class Fade;
    void fadeFinished();

    bool isChecked_ = false;
    bool isSelected_ = false;
    std::shared_ptr<plat::ImageView> background_;
    std::shared_ptr<plat::ImageView> checkbox_;
    std::unique_ptr<Fade> fade_;
    int fadesStarted_ = 0;
};

}  // namespace lumoro
