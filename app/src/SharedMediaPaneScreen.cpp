/*
 * Fills a pane screen with a collection page and points that page at the conversation its subject
 * carries.
 */
#include "app/SharedMediaPaneScreen.h"

#include "schema/Schema.h"

namespace lumoro {

SharedMediaPaneScreen::SharedMediaPaneScreen(plat::Rect frame) : RightPaneScreen(frame) {}

void SharedMediaPaneScreen::loadView() {
    RightPaneScreen::loadView();
    page_ = OVViewController::make<OVCollectionPageController>(view()->bounds());
    page_->view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    view()->addSubview(page_->view());
}

void SharedMediaPaneScreen::setSubject(const PaneSubject& subject) {
    subject_ = subject;
    // Loads the view if needed, because page_ is made in loadView.
    view();
    // The pane hands the conversation over as its subject's object.
    auto conversation = std::const_pointer_cast<TL_conversation>(std::static_pointer_cast<const TL_conversation>(subject.object));
    // A subject without an object leaves the page on its earlier conversation.
    if (conversation) page_->setConversation(conversation);
}

}  // namespace lumoro
