/*
 * Draws one drop zone and takes the drag that lands on it. initialize() builds the text field and
 * registers the view for drags; draggingEntered() then decides whether to take a drag and lights
 * the border. performDragOperation() finds the conversation through the overlay above and passes
 * the file names to DraggedFilesSender. draggingEnded() puts the idle look back and takes the
 * overlay down.
 */
#include "app/DraggingItemView.h"

#include <cmath>

#include "app/DraggedFilesSender.h"
#include "app/DraggingControllerView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextLayout.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

const plat::Color kPanelGrey = plat::Color::rgb255(161, 161, 161);
const plat::Color kSubtitleGrey = plat::Color::rgb255(51, 51, 51);
const plat::Color kEnteredBorder = plat::Color::rgb255(72, 184, 237);
const plat::Color kIdleBorder = plat::Color::rgb255(222, 222, 222);

plat::AttributedString centredText(const std::string& text, const plat::Color& color, double size) {
    plat::TextStyle style;
    style.font = plat::Font::named("HelveticaNeue", size);
    style.foregroundColor = color;
    style.alignment = int(plat::TextAlignment::Center);
    return plat::AttributedString(text, style);
}

// The panel's text: the title over the subtitle, each line centred, in one field.
class DropPanelField : public OVTextField {
public:
    using OVTextField::OVTextField;
    void drawRect(const plat::Rect&) override {
        auto* context = plat::GraphicsContext::current();
        if (!context) return;
        const plat::AttributedString text = attributedStringValue();
        const plat::Rect box = bounds();
        const plat::TextLayout layout(text, {box.width(), box.height()});
        // Centred in height as well; the layout runs from the top of its rectangle.
        const double used = layout.usedSize().height;
        // Half of the unused height goes above the text: 44 used out of 50 starts it 3 down. Text
        // taller than the box gets a negative offset and runs over equally at both ends.
        layout.draw(*context, {box.minX(), box.minY() + (box.height() - used) / 2, box.width(), used});
    }
};

}  // namespace

DraggingItemView::DraggingItemView(plat::Rect frame, int type) : OVView(frame), type_(type) {}

void DraggingItemView::initialize() {
    // The layer has to exist before its mask is set and before applyLook(), which does nothing
    // without one.
    setWantsLayer(true);
    layer()->setMasksToBounds(true);
    setBackgroundColor(plat::Color::rgb255(255, 255, 255));
    const double width = frame().width();
    field_ = OVTextField::defaultTextField<DropPanelField>();
    field_->setBordered(false);
    field_->setBezeled(false);
    field_->setDrawsBackground(false);
    // The vertical place is reckoned from the width, which works because the panel starts out
    // square: a side of 200 puts the field at 75, with its middle at 100. The flexible margins set
    // below keep it centred when the panel is resized.
    field_->setFrame({0, double(std::round(float(width / 2))) - 25, width, 50});
    using namespace plat::Autoresizing;
    field_->setAutoresizingMask(WidthSizable | MinYMargin | MaxYMargin);
    field_->setTextColor(kPanelGrey);
    addSubview(field_);
    applyLook();
    // Needs a view already owned by a shared pointer, so this cannot move to the constructor. The
    // registration gets a weak pointer and does not keep the view alive.
    auto self = std::static_pointer_cast<DraggingItemView>(shared_from_this());
    plat::registerForDraggedTypes(*this, {plat::kFilenamesPboardType, plat::kStringPboardType},
                                  std::weak_ptr<plat::DragDestination>(self));
}

void DraggingItemView::setTitle(std::string title) {
    title_ = std::move(title);
    updateField();
}

void DraggingItemView::setSubtitle(std::string subtitle) {
    subtitle_ = std::move(subtitle);
    updateField();
}

void DraggingItemView::updateField() {
    plat::AttributedString text;
    if (!title_.empty()) text.append(centredText(title_, kPanelGrey, 13));
    // The line break belongs to the subtitle, so a panel with a title alone has no empty second
    // line.
    if (!subtitle_.empty()) text.append(centredText("\n" + subtitle_, kSubtitleGrey, 22));
    // Before initialize() there is no field. The texts are kept in the members, and the next
    // setter call shows them.
    if (field_) field_->setAttributedStringValue(text);
}

void DraggingItemView::setDragEntered(bool entered) {
    dragEntered_ = entered;
    applyLook();
    setNeedsDisplay(true);
}

void DraggingItemView::applyLook() {
    plat::Layer* look = layer();
    if (!look) return;
    look->setBorderWidth(2);
    look->setBorderColor(dragEntered_ ? kEnteredBorder : kIdleBorder);
    look->setOpacity(dragEntered_ ? 1.0 : 0.97);
    look->setCornerRadius(5);
}

plat::DragOperation DraggingItemView::draggingEntered(const plat::DraggingInfo& drag) {
    // The type alone is not enough; the list of names must hold something. Plain text is a
    // registered type too, but a drag with nothing else gets None.
    const bool files = drag.hasType(plat::kFilenamesPboardType) && !drag.filenames.empty();
    // A drag from the image pasteboard, or one whose source allows no operation, is turned away
    // before the highlight is set.
    if (!files || drag.pasteboardName == kImagePasteboard || drag.allowedOperations == 0)
        return plat::DragOperation::None;
    setDragEntered(true);
    return plat::DragOperation::Link;
}

void DraggingItemView::draggingExited() { setDragEntered(false); }

bool DraggingItemView::performDragOperation(const plat::DraggingInfo& drag) {
    // The tests on names and pasteboard are made again here, so the drop does not depend on what
    // draggingEntered() answered earlier.
    if (!drag.hasType(plat::kFilenamesPboardType) || drag.filenames.empty()) return false;
    if (drag.pasteboardName == kImagePasteboard) return false;
    // The zone must be a direct child of the overlay, which knows the conversation. Under any
    // other parent, or without a screen, the drop is declined.
    auto* overlay = dynamic_cast<DraggingControllerView*>(superview());
    std::shared_ptr<ConversationScreen> screen = overlay ? overlay->conversationScreen() : nullptr;
    if (!screen) return false;
    // True means that the conversation takes messages, not that each file was sent; refused files
    // are reported by the sender's own alerts.
    return DraggedFilesSender::sendDraggedFiles(drag.filenames, *screen, asDocument()).accepted;
}

void DraggingItemView::draggingEnded() {
    // The highlight goes first, since the overlay and its panels are used again for the next drag.
    setDragEntered(false);
    DraggingControllerView::dismiss();
}

void DraggingItemView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    // Sets the border, opacity and corners again on each draw, so they follow dragEntered_
    // whatever touched the layer in between.
    applyLook();
}

}  // namespace lumoro
