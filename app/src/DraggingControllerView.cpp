/*
 * Keeps one overlay with two drop panels, media above documents, and lays it over a conversation
 * pane while files are dragged. view() makes the overlay on first use and calls configure() every
 * time, which sizes the panels by the current type and clears their highlights. The overlay leaves
 * its superview when the mouse exits or dismiss() is called, but the object stays for the next
 * drag.
 */
#include "app/DraggingControllerView.h"

#include "foundation/LocalizedStringTable.h"

namespace lumoro {

namespace {

// One setting for the whole process. Only configure() acts on it, so setType() has to come before
// view() to affect the drag at hand.
int overlayType = DraggingControllerView::kBothZones;

// Never destroyed: a view must not outlive the application at exit.
std::shared_ptr<DraggingControllerView>& shared() {
    static auto* overlay = new std::shared_ptr<DraggingControllerView>();
    return *overlay;
}

std::shared_ptr<DraggingItemView> dropPanel(int kind, const char* subtitleKey) {
    const double side = DraggingControllerView::kPanelSide;
    auto panel = OVView::make<DraggingItemView>(plat::Rect{0, 0, side, side}, kind);
    panel->setTitle(LocalizedStringTable::lookup("Conversation.DropTitle"));
    panel->setSubtitle(LocalizedStringTable::lookup(subtitleKey));
    return panel;
}

}  // namespace

void DraggingControllerView::setType(int type) { overlayType = type; }
int DraggingControllerView::type() { return overlayType; }

std::shared_ptr<DraggingControllerView> DraggingControllerView::view(plat::Rect bounds) {
    std::shared_ptr<DraggingControllerView>& overlay = shared();
    if (!overlay) overlay = OVView::make<DraggingControllerView>(plat::Rect{0, 0, bounds.width(), bounds.height()});
    overlay->configure(bounds);
    return overlay;
}

void DraggingControllerView::dismiss() {
    // The shared pointer is kept; just the place in the view tree is given up.
    if (shared()) shared()->removeFromSuperview();
}

void DraggingControllerView::initialize() {
    media_ = dropPanel(DraggingItemView::kMediaZone, "Conversation.DropQuickDescription");
    document_ = dropPanel(DraggingItemView::kDocumentZone, "Conversation.DropAsFilesDescription");
    addSubview(media_);
    addSubview(document_);
}

void DraggingControllerView::configure(plat::Rect paneFrame) {
    const double width = paneFrame.width(), height = paneFrame.height();
    // Three gaps, above, between and below, are taken off and the rest is halved: a height of 330
    // with a gap of 10 would give two zones of 150.
    const double zone = double(float((height - 3 * kGap) / 2));
    setFrame({0, 0, width, height});
    media_->setHidden(overlayType == kDocumentsOnly);
    media_->setFrame({kGap, kGap, width - 2 * kGap, zone});
    const plat::Rect media = media_->frame();
    // With the media panel hidden, the document panel takes the full height less the top and
    // bottom gaps.
    if (media_->isHidden())
        document_->setFrame({kGap, kGap, media.width(), height - 2 * kGap});
    else
        document_->setFrame({kGap, media.minY() + zone + kGap, media.width(), zone});
    document_->setHidden(false);
    // The panels are reused, so a highlight left from the last drag is cleared here.
    media_->setDragEntered(false);
    document_->setDragEntered(false);
    updateTrackingAreas();
    setNeedsDisplay(true);
}

void DraggingControllerView::updateTrackingAreas() {
    OVView::updateTrackingAreas();
    // The area is built from the bounds of the moment; the old one has to go first, or both would
    // report the mouse.
    if (trackingArea_) removeTrackingArea(trackingArea_);
    using namespace plat::TrackingOption;
    trackingArea_ = std::make_shared<plat::TrackingArea>(bounds(), MouseEnteredAndExited | ActiveAlways, this);
    addTrackingArea(trackingArea_);
}

void DraggingControllerView::mouseExited(const plat::Event&) {
    // Holds the view until the method returns, even if the superview's reference goes.
    auto keep = shared_from_this();
    removeFromSuperview();
}

DraggingItemView* DraggingControllerView::zoneAt(plat::Point p) const {
    // The hidden test matters: a hidden media panel still has a frame, and it lies inside the
    // enlarged document panel.
    for (const auto& zone : {media_, document_})
        if (!zone->isHidden() && zone->frame().contains(p)) return zone.get();
    return nullptr;
}

void DraggingControllerView::drawRect(const plat::Rect& dirty) { OVView::drawRect(dirty); }

}  // namespace lumoro
