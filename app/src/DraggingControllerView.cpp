#include "app/DraggingControllerView.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {

constexpr double kMargin = 20;
int overlayType = DraggingControllerView::kBothZones;

// Never destroyed: a view must not outlive the application at exit.
std::shared_ptr<DraggingControllerView>& shared() {
    static auto* overlay = new std::shared_ptr<DraggingControllerView>();
    return *overlay;
}

}  // namespace

void DraggingControllerView::setType(int type) { overlayType = type; }
int DraggingControllerView::type() { return overlayType; }

std::shared_ptr<DraggingControllerView> DraggingControllerView::view(plat::Rect bounds) {
    std::shared_ptr<DraggingControllerView>& overlay = shared();
    if (!overlay) overlay = OVView::make<DraggingControllerView>(bounds);
    overlay->setFrame(bounds);
    overlay->layoutZones();
    return overlay;
}

void DraggingControllerView::dismiss() {
    if (shared()) shared()->removeFromSuperview();
}

void DraggingControllerView::initialize() {
    setBackgroundColor(plat::Color::rgb255(255, 255, 255, 0.92));
    media_ = OVView::make<DraggingItemView>(plat::Rect{}, false);
    document_ = OVView::make<DraggingItemView>(plat::Rect{}, true);
    addSubview(media_);
    addSubview(document_);
}

void DraggingControllerView::layoutZones() {
    const plat::Rect box = bounds();
    const double height = box.height() - 2 * kMargin;
    if (overlayType == kDocumentsOnly) {
        media_->setHidden(true);
        document_->setFrame({kMargin, kMargin, box.width() - 2 * kMargin, height});
    } else {
        const double width = (box.width() - 3 * kMargin) / 2;
        media_->setHidden(false);
        media_->setFrame({kMargin, kMargin, width, height});
        document_->setFrame({2 * kMargin + width, kMargin, width, height});
    }
    document_->setHidden(false);
    setNeedsDisplay(true);
}

DraggingItemView* DraggingControllerView::zoneAt(plat::Point p) const {
    for (const auto& zone : {media_, document_})
        if (!zone->isHidden() && zone->frame().contains(p)) return zone.get();
    return nullptr;
}

void DraggingControllerView::drawRect(const plat::Rect& dirty) { OVView::drawRect(dirty); }

}  // namespace lumoro
