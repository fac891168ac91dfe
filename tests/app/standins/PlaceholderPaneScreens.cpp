/*
 * Makes a new placeholder for each request and keeps none of them, so the caller holds the only
 * reference it gets back. Lists and right-pane screens differ only by their title: the enum value
 * picks a key, and the localized string table turns the key into the text shown. Lists come back
 * as finished views, while the other screens are controllers that build their view in loadView.
 */
#include "PlaceholderPaneScreens.h"

#include "PlaceholderConversationScreen.h"
#include "PlaceholderScreen.h"
#include "conference/compose/ComposeAction.h"
#include "foundation/LocalizedStringTable.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

// The switch has no default, so a compiler can warn when a new screen lacks a title. The empty key
// at the end serves a value outside the enum.
const char* titleKeyOf(RightScreen screen) {
    switch (screen) {
        case RightScreen::UserInfo: return "Profile.Info";
        case RightScreen::ChatInfo: return "Conversation.ChatInfo";
        case RightScreen::BroadcastInfo: return "Conversation.BroadcastInfo";
        case RightScreen::Collection: return "Conversation.SharedMedia";
        case RightScreen::NotSelected: return "Conversation.NotSelected";
        case RightScreen::ComposePicker: return "Compose.Picker";
        case RightScreen::ComposeChatCreate: return "Compose.NewGroup";
        // This key is a plain phrase and not a dotted name, but it goes through the same look-up
        // as the others.
        case RightScreen::ComposeConferenceCreate: return "New Conference";
        case RightScreen::ComposeBroadcastList: return "Compose.BroadcastList";
        case RightScreen::EncryptedKey: return "Conversation.EncryptionKey";
    }
    return "";
}

// Overload for the lists, chosen by the enum's type, with the same empty key for a value outside
// it.
const char* titleKeyOf(PaneList list) {
    switch (list) {
        case PaneList::Contacts: return "Contacts.Empty";
        case PaneList::Dialogs: return "Conversations.Empty";
        case PaneList::CallHistory: return "Calls.Empty";
    }
    return "";
}

}  // namespace

std::shared_ptr<plat::View> PlaceholderPaneScreens::makeList(PaneList list, plat::Rect frame) {
    auto view = OVView::make(frame);
    view->setBackgroundColor(plat::Color::rgb255(255, 255, 255));
    auto label = OVTextField::defaultTextField();
    label->setBezeled(false);
    label->setFont(plat::Font::named("HelveticaNeue", 13));
    label->setTextColor(plat::Color::rgb255(150, 150, 150));
    label->setAlignment(plat::TextAlignment::Center);
    label->setStringValue(LocalizedStringTable::lookup(titleKeyOf(list)));
    // The label starts at half the height: in a frame of 200 by 240 it is 184 wide and spans 120
    // to 140. Both vertical margins are flexible, so it stays near the middle when the pane is
    // resized.
    label->setFrame({8, frame.height() / 2, frame.width() - 16, 20});
    label->setAutoresizingMask(plat::Autoresizing::MinYMargin | plat::Autoresizing::MaxYMargin |
                               plat::Autoresizing::WidthSizable);
    view->addSubview(label);
    return view;
}

OVViewControllerPtr PlaceholderPaneScreens::makeAccountSettings(plat::Rect frame) {
    return OVViewController::make<PlaceholderScreen>(frame, LocalizedStringTable::lookup("Tab.Settings"));
}

std::shared_ptr<SearchScreen> PlaceholderPaneScreens::makeSearch(plat::Rect frame) {
    return OVViewController::make<PlaceholderSearchScreen>(frame);
}

std::shared_ptr<ConversationScreen> PlaceholderPaneScreens::makeConversation(plat::Rect frame) {
    return OVViewController::make<PlaceholderConversationScreen>(frame);
}

// Only the title depends on the screen asked for; what it is to show comes later through
// setSubject.
std::shared_ptr<RightPaneScreen> PlaceholderPaneScreens::makeScreen(RightScreen screen, plat::Rect frame) {
    return OVViewController::make<PlaceholderScreen>(frame, LocalizedStringTable::lookup(titleKeyOf(screen)));
}

// The flow is not looked at, so every flow gets the base behaviour. It is passed as a factory
// because the behaviour is built with a reference to its action.
std::shared_ptr<ComposeAction> PlaceholderPaneScreens::makeComposeAction(ComposeFlow) {
    return ComposeAction::initWithBehaviorClass(
        [](ComposeAction& action) { return std::make_unique<ComposeActionBehavior>(action); });
}

std::shared_ptr<NewConversationScreen> PlaceholderPaneScreens::makeNewConversation(plat::Rect frame) {
    return OVViewController::make<PlaceholderNewConversationScreen>(frame);
}

}  // namespace lumoro
