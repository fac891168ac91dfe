/*
 * Draws a grey title in the middle of a white page and records the subject handed to it. The title
 * is fixed at construction, and a new subject doesn't change what is drawn.
 */
#include "PlaceholderScreen.h"

#include "uikit/text/OVTextField.h"

namespace lumoro {

PlaceholderScreen::PlaceholderScreen(plat::Rect frame, std::string title)
    : RightPaneScreen(frame), title_(std::move(title)) {}

void PlaceholderScreen::loadView() {
    const plat::Rect frame = frameInit();
    auto view = OVView::make(frame);
    view->setBackgroundColor(plat::Color::white(1));
    view->setAutoresizesSubviews(true);
    label_ = OVTextField::defaultTextField();
    label_->setBezeled(false);
    label_->setFont(plat::Font::named("HelveticaNeue", 14));
    label_->setTextColor(plat::Color::rgb255(150, 150, 150));
    label_->setAlignment(plat::TextAlignment::Center);
    label_->setStringValue(title_);
    // Half the label's height is taken off the middle to centre it: in a view 300 high it spans
    // 139 to 161.
    label_->setFrame({16, frame.height() / 2 - 11, frame.width() - 32, 22});
    label_->setAutoresizingMask(plat::Autoresizing::MinYMargin | plat::Autoresizing::MaxYMargin |
                                plat::Autoresizing::WidthSizable);
    view->addSubview(label_);
    setView(view);
}

// The count rises even when the same subject comes again, so repeated hand-overs can be told
// apart.
void PlaceholderScreen::setSubject(const PaneSubject& subject) {
    subject_ = subject;
    ++handOvers_;
}

}  // namespace lumoro
