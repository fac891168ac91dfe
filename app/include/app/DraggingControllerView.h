#pragma once
// The drop overlay laid over the right pane while files are dragged onto an
// open conversation: type 0 stacks the document zone over the media zone,
// each (H - 30) / 2 high with 10-point gaps; type 1 shows the document zone
// alone over the whole pane less the gaps. One overlay serves the process;
// its type stays until a drag with file names sets it again. The mouse
// leaving it takes it away.

#include <memory>

#include "app/DraggingItemView.h"
#include "platform/ui/TrackingArea.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class ConversationScreen;

class DraggingControllerView : public OVView {
public:
    static constexpr int kBothZones = 0;
    static constexpr int kDocumentsOnly = 1;
    static constexpr double kGap = 10;
    static constexpr double kPanelSide = 300;

    static void setType(int type);
    static int type();
    // The overlay, laid out over `bounds` (the right pane's).
    static std::shared_ptr<DraggingControllerView> view(plat::Rect bounds);
    // Removes the overlay from wherever it is shown.
    static void dismiss();

    using OVView::OVView;
    void initialize() override;
    // Lays the overlay and its zones out over the pane's frame.
    void configure(plat::Rect paneFrame);
    void drawRect(const plat::Rect& dirty) override;
    void updateTrackingAreas() override;
    void mouseExited(const plat::Event& e) override;

    const std::shared_ptr<DraggingItemView>& mediaZone() const { return media_; }
    const std::shared_ptr<DraggingItemView>& documentZone() const { return document_; }
    std::shared_ptr<ConversationScreen> conversationScreen() const { return screen_.lock(); }
    void setConversationScreen(const std::shared_ptr<ConversationScreen>& screen) { screen_ = screen; }
    // The zone under a point of the overlay, if any.
    DraggingItemView* zoneAt(plat::Point p) const;

private:
    std::shared_ptr<DraggingItemView> media_;
    std::shared_ptr<DraggingItemView> document_;
    plat::TrackingAreaPtr trackingArea_;
    std::weak_ptr<ConversationScreen> screen_;
};

}  // namespace lumoro
