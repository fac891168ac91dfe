#include "app/ShellPaneScreens.h"

#include "app/MessagesConversationScreen.h"
#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "app/standins/ServiceConversationList.h"

namespace lumoro {

std::shared_ptr<plat::View> ShellPaneScreens::makeList(PaneList list, plat::Rect frame) {
    if (list != PaneList::Dialogs) return PlaceholderPaneScreens::makeList(list, frame);
    auto view = OVView::make<ServiceConversationList>(frame, store_, directory_, [](const std::shared_ptr<TL_conversation>& conversation) {
        if (auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController()))
            right->showByDialog1(conversation, std::any());
    });
    view->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    return view;
}

std::shared_ptr<ConversationScreen> ShellPaneScreens::makeConversation(plat::Rect frame) {
    return OVViewController::make<MessagesConversationScreen>(frame, links_);
}

}  // namespace lumoro
