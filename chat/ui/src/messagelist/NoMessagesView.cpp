#include "chat/ui/messagelist/NoMessagesView.h"

#include <algorithm>
#include <cmath>

#include "foundation/LocalizedStringTable.h"

namespace lumoro {

void NoMessagesView::initialize() {
    setBackgroundColor(plat::Color::rgb255(255, 255, 255));
    label_ = std::make_shared<plat::TextField>(plat::Rect{{0, 0}, {kTextWidth, 40}});
    label_->setEditable(false);
    label_->setSelectable(false);
    label_->setBordered(false);
    label_->setDrawsBackground(false);
    label_->setAlignment(plat::TextAlignment::Center);
    label_->setTextColor(plat::Color::rgb255(150, 150, 150));
    addSubview(label_);
    setConversation(nullptr);
}

void NoMessagesView::setConversation(std::shared_ptr<TL_conversation> conversation) {
    conversation_ = std::move(conversation);
    label_->setStringValue(loading_ ? std::string() : LocalizedStringTable::lookup("Conversation.NoMessages"));
    place();
}

void NoMessagesView::setLoading(bool loading) {
    if (loading == loading_) return;
    loading_ = loading;
    setConversation(conversation_);
}

std::string NoMessagesView::text() const { return label_->stringValue(); }

void NoMessagesView::setFrame(const plat::Rect& frame) {
    OVView::setFrame(frame);
    place();
}

void NoMessagesView::place() {
    if (!label_) return;
    const plat::Rect b = bounds();
    label_->setFrame({{std::round((b.width() - kTextWidth) / 2), std::round((b.height() - 40) / 2)}, {kTextWidth, 40}});
}

}  // namespace lumoro
