/*
 * Shows read-only text whose links get a hand pointer, react to a click and can offer a menu to
 * copy their address. layout_ holds the text as laid out for finding links: a new text drops it,
 * the cursor pass or a mouse click builds it again, and linkRects needs it to exist. A click
 * counts when the press and the release find the same address. Drawing makes a layout of its own
 * and does not touch layout_.
 */
#include "uikit/text/OVHyperlinkTextField.h"

#include "foundation/LocalizedStringTable.h"
#include "foundation/images/LinkFinder.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVInAppLinks.h"

namespace lumoro {

using plat::Point;
using plat::Rect;

namespace {

// The largest 32-bit float: a container that never ends downwards.
constexpr double kUnboundedHeight = 3.4028234663852886e38;

// The part of `view`'s bounds that its ancestors do not clip, in its own coordinates.
Rect visibleRectOf(const plat::View& view) {
    Rect visible = view.bounds();
    for (const plat::View* ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        // Each ancestor's bounds are converted to the view's own coordinates before the cut, so
        // nested scroll views narrow the result step by step.
        visible = visible.intersection(view.convertRect(ancestor->bounds(), ancestor));
    }
    return visible;
}

}  // namespace

OVHyperlinkTextField::OVHyperlinkTextField(Rect frame) : OVTextField(frame) {
    setEditable(false);
    setSelectable(false);
    updateTrackingRect();
}

std::shared_ptr<OVHyperlinkTextField> OVHyperlinkTextField::defaultTextField() {
    return OVTextField::defaultTextField<OVHyperlinkTextField>();
}

void OVHyperlinkTextField::setStringValue(const std::string& utf8) {
    // Goes through the attributed setter, so that dropping the layout and renewing the cursor
    // areas happen in one place.
    setAttributedStringValue(plat::AttributedString(utf8));
}

void OVHyperlinkTextField::setAttributedStringValue(const plat::AttributedString& text) {
    layout_.reset();  // rebuilt for the new text by the next cursor pass
    OVTextField::setAttributedStringValue(text);
    if (auto* w = window()) w->invalidateCursorRectsForView(this);
}

void OVHyperlinkTextField::setFrame(const Rect& frame) {
    OVTextField::setFrame(frame);
    updateTrackingRect();
}

void OVHyperlinkTextField::updateTrackingRect() {
    // The tracking area has fixed bounds, so a resize needs a new one, and the old one has to be
    // removed first.
    if (trackingRect_) removeTrackingArea(trackingRect_);
    trackingRect_ = std::make_shared<plat::TrackingArea>(
        bounds(), plat::TrackingOption::MouseEnteredAndExited | plat::TrackingOption::ActiveAlways, this);
    addTrackingArea(trackingRect_);
}

Rect OVHyperlinkTextField::cellFrame() const {
    return bounds().insetBy(plat::TextField::kTextInsetX, plat::TextField::kTextInsetY);
}

void OVHyperlinkTextField::buildLayout() {
    const Rect cell = cellFrame();
    // With no limit in height, text below the field's edge is laid out too; linkRects cuts the
    // results to the visible cell.
    layout_ = std::make_unique<plat::TextLayout>(attributedStringValue(), plat::Size{cell.width(), kUnboundedHeight},
                                                 kLineFragmentPadding);
}

std::vector<Rect> OVHyperlinkTextField::linkRects(plat::TextRange range) const {
    std::vector<Rect> rects;
    const Rect cell = cellFrame();
    for (const Rect& r : layout_->rectsForRange(range)) {
        // The layout measures from its own corner, so its rects are moved to the cell's position
        // before they are cut to it.
        rects.push_back(r.offsetBy(cell.minX(), cell.minY()).intersection(cell));
    }
    return rects;
}

std::vector<Rect> OVHyperlinkTextField::linkCursorRects() {
    std::vector<Rect> cursorRects;
    const plat::AttributedString text = attributedStringValue();
    if (text.length() == 0) return cursorRects;
    if (!layout_) buildLayout();
    const Rect visible = visibleRectOf(*this);
    int64_t index = 0;
    while (index < text.length()) {
        plat::TextRange run;
        const plat::TextStyle style = text.styleAt(index, &run);
        // Moves on by at least one character, so a run that reports no length cannot make the loop
        // endless.
        const int64_t next = std::max(run.end(), index + 1);
        if (style.link) {
            for (const Rect& link : linkRects({index, next - index})) {
                const Rect shown = link.intersection(visible);
                // The offsets are added here just as in drawRect and taken off again in
                // urlAtPoint, so the pointer, the drawing and the clicks agree. Change all three
                // together.
                if (!shown.isEmpty()) cursorRects.push_back(shown.offsetBy(hardXOffset_, hardYOffset_));
            }
        }
        index = next;
    }
    return cursorRects;
}

void OVHyperlinkTextField::resetCursorRects() {
    for (const Rect& r : linkCursorRects()) addCursorRect(r, plat::Cursor::pointingHand());
}

void OVHyperlinkTextField::mouseEntered(const plat::Event& e) {
    OVTextField::mouseEntered(e);
    if (auto* w = window()) w->invalidateCursorRectsForView(this);
}

std::optional<std::string> OVHyperlinkTextField::urlAtMouse(const plat::Event& e) const {
    return urlAtPoint(convertPointFromWindow(e.locationInWindow));
}

std::optional<std::string> OVHyperlinkTextField::urlAtPoint(Point inField) const {
    const Rect cell = cellFrame();
    // Undoes the offset of the drawing: with hardXOffset_ at 3, a click at x 50 is looked up at
    // 47.
    const Point p{inField.x - hardXOffset_, inField.y - hardYOffset_};
    if (!layout_ || layout_->text().length() == 0 || !cell.contains(p)) return std::nullopt;
    const plat::AttributedString& text = layout_->text();
    // The layout counts from the cell's corner, so the corner is subtracted, the reverse of the
    // shift in linkRects.
    const int64_t index = layout_->characterIndexAtPoint({p.x - cell.minX(), p.y - cell.minY()});
    if (index < 0) return std::nullopt;
    plat::TextRange run;
    const plat::TextStyle style = text.styleAt(index, &run);
    if (!style.link) return std::nullopt;
    // The run from the character on: a press left of it on the same line is not on this link.
    const plat::TextRange linkRange{index, run.end() - index};
    // In a run from 10 to 20, a hit on character 14 searches 6 characters from 14 on. The point
    // must also lie in one of their rects; finding the character alone is not enough.
    for (const Rect& r : linkRects(linkRange)) {
        if (r.contains(p)) {
            // Link text that is not a valid address is treated as no link, so a press on it goes
            // to the base class like one on plain text.
            if (!isValidUrlText(*style.link)) return std::nullopt;
            return style.link;
        }
    }
    return std::nullopt;
}

void OVHyperlinkTextField::mouseDown(const plat::Event& e) {
    // A click may come before the window's cursor pass has laid the links out.
    if (!layout_) buildLayout();
    // Remembered for mouseUp to compare with. A press on a link is kept from the base class.
    clickedURL_ = urlAtMouse(e);
    if (!clickedURL_) OVTextField::mouseDown(e);
}

void OVHyperlinkTextField::mouseUp(const plat::Event& e) {
    // The text may have been replaced between press and release, which drops the layout.
    if (!layout_) buildLayout();
    const std::optional<std::string> url = urlAtMouse(e);
    LUM_LOG_RAW(plat::log::Level::Debug, "%s [Line %d]  %s", __func__, __LINE__, url ? url->c_str() : "(null)");
    // Pressing on one link and releasing on another does nothing. The field's own delegate comes
    // before the installed handler.
    if (url && url == clickedURL_) {
        if (urlDelegate_) {
            urlDelegate_->handleURLClick(*this, *url);
        } else if (const auto& links = OVInAppLinks::installed()) {
            links->parseUrlAndDo(*url);
        }
    }
    // Cleared after each release, so an old press cannot pair with a later one.
    clickedURL_.reset();
    if (!url) OVTextField::mouseUp(e);
}

plat::MenuPtr OVHyperlinkTextField::menuForEvent(const plat::Event& e) {
    if (!canCopyURLs_) return nullptr;
    const std::optional<std::string> url = urlAtMouse(e);
    if (!url) return nullptr;
    auto menu = plat::Menu::make("Conversation.CopyURL");
    // The field keeps the menu in contextMenu_, and a strong pointer in the menu's action would
    // make the two keep each other alive.
    std::weak_ptr<plat::View> weak = weak_from_this();
    auto item = plat::MenuItem::make(LocalizedStringTable::lookup("Conversation.CopyURL"), [weak](std::any sender) {
        auto self = std::static_pointer_cast<OVHyperlinkTextField>(weak.lock());
        // The pointer form of any_cast gives null for a sender of another type instead of
        // throwing.
        const auto* chosen = std::any_cast<plat::MenuItemPtr>(&sender);
        if (self && chosen && *chosen) self->copyURL(**chosen);
    });
    // The address is fixed when the menu is made, so a text change while it is open does not alter
    // what is copied.
    item->setRepresentedObject(*url);
    menu->addItem(item);
    return menu;
}

void OVHyperlinkTextField::rightMouseDown(const plat::Event& e) {
    // Held in a member so that the menu outlives this call. With no menu to show, the click goes
    // to the base class.
    contextMenu_ = menuForEvent(e);
    if (!contextMenu_) {
        OVTextField::rightMouseDown(e);
        return;
    }
    plat::Menu::popUpContextMenu(*contextMenu_, e.locationInWindow, *this);
}

void OVHyperlinkTextField::copyURL(const plat::MenuItem& item) {
    const auto* url = std::any_cast<std::string>(&item.representedObject());
    if (!url) return;
    plat::Pasteboard::general().setString(*url);
}

void OVHyperlinkTextField::drawRect(const Rect& dirty) {
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    if (drawsBackground() && backgroundColor()) context->fillRect(bounds(), *backgroundColor());
    const Rect cell = cellFrame();
    // Laid out anew at each drawing, so the text on screen is right even before the cursor pass
    // has built layout_.
    plat::TextLayout drawn(attributedStringValue(), {cell.width(), kUnboundedHeight}, kLineFragmentPadding);
    drawn.draw(*context, cell.offsetBy(hardXOffset_, hardYOffset_));
    (void)dirty;
}

}  // namespace lumoro
