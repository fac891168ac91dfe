/*
 * Shows a checkbox with a title beside it that can be switched by mouse or by the space bar. Both
 * inputs end in click, which flips the box and then runs the action. The on/off state is held by
 * the box, and initialize has to run before the other methods because they use the box and title
 * unchecked.
 */
#include "conference/compose/ConferenceVideoCheckBox.h"

#include <algorithm>

#include "foundation/images/BundleImage.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

namespace lumoro {

ConferenceVideoCheckBox::ConferenceVideoCheckBox(plat::Rect frame) : OVView(frame) {}

void ConferenceVideoCheckBox::initialize() {
    double height = frame().size.height;
    plat::Rect boxFrame(0, (height - kBoxSide) / 2, kBoxSide, kBoxSide);
    box_ = OVCheckBox::make(boxFrame);
    auto background = std::make_shared<plat::ImageView>(plat::Rect(0, 0, kBoxSide, kBoxSide));
    background->setImage(imageNamed("unchecked"));
    auto mark = std::make_shared<plat::ImageView>(plat::Rect(0, 0, kBoxSide, kBoxSide));
    mark->setImage(imageNamed("checked"));
    box_->setBackground(background);
    box_->setCheckbox(mark);
    box_->addSubview(background);
    // Added after the background so that the mark lies over it; it starts hidden to match an
    // unchecked box.
    box_->addSubview(mark);
    mark->setHidden(true);
    addSubview(box_);

    title_ = OVTextField::defaultTextField();
    title_->setBezeled(false);
    title_->setTextColor(plat::Color::rgb255(60, 60, 60));
    addSubview(title_);
}

void ConferenceVideoCheckBox::setTitle(const std::string& title, const plat::Font& font) {
    title_->setFont(font);
    title_->setStringValue(title);
    // Only the fitted height is kept, to centre the title vertically. Its width becomes whatever
    // is right of the box, and the max stops it going negative in a narrow control.
    title_->sizeToFit();
    plat::Size fitted = title_->frame().size;
    double x = kBoxSide + 6;
    title_->setFrame(plat::Rect(x, (frame().size.height - fitted.height) / 2,
                                std::max(0.0, frame().size.width - x), fitted.height));
}

void ConferenceVideoCheckBox::click() {
    box_->setChecked(!box_->isChecked());
    // Runs after the flip, so the action sees the new state.
    if (action_) action_();
}

void ConferenceVideoCheckBox::mouseDown(const plat::Event&) {
    // Taking the focus lets a following space key reach keyDown.
    if (auto* owner = window()) owner->makeFirstResponder(this);
    click();
}

void ConferenceVideoCheckBox::keyDown(const plat::Event& e) {
    // Only a lone space toggles; other keys go on to the base class.
    if (e.characters == " ") {
        click();
        return;
    }
    OVView::keyDown(e);
}

}  // namespace lumoro
