#include "app/DraggingItemView.h"

#include "app/DraggedFilesSender.h"
#include "app/DraggingControllerView.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

DraggingItemView::DraggingItemView(plat::Rect frame, bool asDocument) : OVView(frame), asDocument_(asDocument) {}

void DraggingItemView::initialize() {
    title_ = OVTextField::defaultTextField();
    title_->setBezeled(false);
    title_->setFont(plat::Font::named("HelveticaNeue-Light", 20));
    title_->setTextColor(plat::Color::rgb255(80, 133, 189));
    title_->setAlignment(plat::TextAlignment::Center);
    title_->setStringValue(LocalizedStringTable::lookup(asDocument_ ? "Conversation.DropAsFiles"
                                                                    : "Conversation.DropQuick"));
    title_->sizeToFit();
    addSubview(title_);
    auto self = std::static_pointer_cast<DraggingItemView>(shared_from_this());
    plat::registerForDraggedTypes(*this, {plat::kFilenamesPboardType}, std::weak_ptr<plat::DragDestination>(self));
}

void DraggingItemView::setFrame(const plat::Rect& frame) {
    OVView::setFrame(frame);
    if (title_) setCenterByView(*title_, this);
}

plat::DragOperation DraggingItemView::draggingEntered(const plat::DraggingInfo& drag) {
    if (!drag.hasType(plat::kFilenamesPboardType)) return plat::DragOperation::None;
    highlighted_ = true;
    setNeedsDisplay(true);
    return plat::DragOperation::Copy;
}

void DraggingItemView::draggingExited() {
    highlighted_ = false;
    setNeedsDisplay(true);
}

bool DraggingItemView::performDragOperation(const plat::DraggingInfo& drag) {
    highlighted_ = false;
    if (!drag.hasType(plat::kFilenamesPboardType) || drag.filenames.empty()) return false;
    auto* overlay = dynamic_cast<DraggingControllerView*>(superview());
    std::shared_ptr<ConversationScreen> screen = overlay ? overlay->conversationScreen() : nullptr;
    if (!screen) return false;
    DraggedFilesSender::sendDraggedFiles(drag.filenames, *screen, asDocument_);
    return true;
}

void DraggingItemView::draggingEnded() {
    highlighted_ = false;
    DraggingControllerView::dismiss();
}

void DraggingItemView::drawRect(const plat::Rect&) {
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Color edge = highlighted_ ? plat::Color::rgb255(80, 133, 189) : plat::Color::rgb255(190, 205, 222);
    context->fillRoundedRect(bounds(), 8, plat::Color::rgb255(244, 248, 252));
    context->strokeRoundedRect(bounds().insetBy(1, 1), 8, edge, 2);
}

}  // namespace lumoro
