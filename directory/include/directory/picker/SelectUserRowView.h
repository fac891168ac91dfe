#pragma once
// One directory user in the user picker: the round picture with the
// presence icon in its corner, the name, the id with the extension, the
// round check button while the picker lets rows be checked, and the
// separator. It lays itself out from its item's origins and carries out the
// picker's click rule. 50 points high; reused for other items by the table.
// The two text lines are drawn by the row itself, each clipped to its line's
// frame as a label would be: a list shows many rows at once, and a label
// per line would be two more widgets a row.

#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "directory/picker/SelectCheckLayer.h"
#include "uikit/lists/OVRowView.h"

namespace lumoro {

namespace picker {
class SelectUserItem;
}
class SelectUsersTableView;

class SelectUserRowView : public OVRowView {
public:
    static constexpr double kHeight = 50;
    static constexpr double kAvatarSide = 36;
    static constexpr double kCheckX = 20;

    using OVRowView::OVRowView;
    void initialize() override;
    void redrawRow() override;
    void drawRect(const plat::Rect& dirty) override;
    void mouseDown(const plat::Event& e) override;

    static constexpr double kSlideSeconds = 0.1;
    static constexpr double kPulseStepSeconds = 1.0 / 36;
    static constexpr double kPulseScale = 0.9;

    // True while the row shows the check button (the picker's limit is 1 or more).
    virtual bool isEditable() const;
    // The picker's limit changed: lay out with or without the button, the
    // button sliding in or out and pulsing to its state.
    void needUpdateSelectType();
    // The check button's resting origin: x 20 while the row is checkable, else 0.
    plat::Point selectOrigin() const;
    // Shows or hides the check button; with animation, and while the row can
    // be seen, it slides to its place and fades in or out over 0.1 s.
    void setEditable(bool editable, bool animation);
    // The check button's state; with animation it pulses (90 % and back).
    void setSelected(bool selected, bool animation);
    void setSelected(bool selected) { setSelected(selected, false); }
    const std::shared_ptr<SelectCheckLayer>& selectButton() const { return selectButton_; }
    // A click on the row or its button: toggles when allowed, tells the
    // picker's delegate; true when the click was taken.
    bool toggleByClick();

    std::shared_ptr<picker::SelectUserItem> item() const;
    // Where the name and the id line are drawn now (each 17 points high).
    const plat::Rect& titleFrame() const { return titleFrame_; }
    const plat::Rect& lastSeenFrame() const { return lastSeenFrame_; }
    const std::string& statusImageName() const { return statusImage_; }
    // Where the check button rests, and where the avatar and separator are drawn now.
    plat::Rect checkFrame() const;
    plat::Rect avatarFrame() const;
    double separatorStartX() const;

protected:
    SelectUsersTableView* picker() const;
    void drawSeparator(double startX, double rightMargin);
    void drawPerson();
    void drawTexts();

private:
    void requestPicture();
    void layOutTexts();
    bool isPartlyVisible() const;

    std::shared_ptr<SelectCheckLayer> selectButton_;
    plat::Rect titleFrame_, lastSeenFrame_;
    plat::ImagePtr avatar_;
    std::string statusImage_ = "icon_offline";
};

}  // namespace lumoro
