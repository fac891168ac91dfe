/*
 * Shows one centred title that follows the current action. Each change of action calls refresh,
 * and so does the end of loadView, so an action chosen before the view exists still gets its
 * title.
 */
#include "PlaceholderNewConversationScreen.h"

#include "foundation/LocalizedStringTable.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

// Action 0, the starting value, and any number not listed get the new-message title.
const char* newConversationTitleKeyOf(int action) {
    switch (action) {
        case 1: return "Compose.NewGroup";
        case 2: return "Compose.NewSecretChat";
        case 3: return "Compose.Picker";
        default: return "Compose.NewMessage";
    }
}

}  // namespace

void PlaceholderNewConversationScreen::loadView() {
    const plat::Rect frame = frameInit();
    auto view = OVView::make(frame);
    view->setBackgroundColor(plat::Color::white(1));
    title_ = OVTextField::defaultTextField();
    title_->setBezeled(false);
    title_->setFont(plat::Font::named("HelveticaNeue", 15));
    title_->setAlignment(plat::TextAlignment::Center);
    title_->setFrame({10, frame.height() - 40, frame.width() - 20, 22});
    view->addSubview(title_);
    setView(view);
    refresh();
}

void PlaceholderNewConversationScreen::refresh() {
    // The label exists only once loadView has run; until then the action is just kept.
    if (title_) title_->setStringValue(LocalizedStringTable::lookup(newConversationTitleKeyOf(action_)));
}

}  // namespace lumoro
