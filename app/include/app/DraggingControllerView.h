#pragma once
// The drop overlay laid over the right pane while files are dragged onto an
// open conversation: type 0 shows a media zone and a document zone side by
// side, type 1 the document zone alone. One overlay serves the process; its
// type stays until a drag with file names sets it again.

#include <memory>

#include "app/DraggingItemView.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class ConversationScreen;

class DraggingControllerView : public OVView {
public:
    static constexpr int kBothZones = 0;
    static constexpr int kDocumentsOnly = 1;

    static void setType(int type);
    static int type();
    // The overlay, laid out over `bounds` (the right pane's).
    static std::shared_ptr<DraggingControllerView> view(plat::Rect bounds);
    // Removes the overlay from wherever it is shown.
    static void dismiss();

    using OVView::OVView;
    void initialize() override;
    void layoutZones();
    void drawRect(const plat::Rect& dirty) override;

    const std::shared_ptr<DraggingItemView>& mediaZone() const { return media_; }
    const std::shared_ptr<DraggingItemView>& documentZone() const { return document_; }
    std::shared_ptr<ConversationScreen> conversationScreen() const { return screen_.lock(); }
    void setConversationScreen(const std::shared_ptr<ConversationScreen>& screen) { screen_ = screen; }
    // The zone under a point of the overlay, if any.
    DraggingItemView* zoneAt(plat::Point p) const;

private:
    std::shared_ptr<DraggingItemView> media_;
    std::shared_ptr<DraggingItemView> document_;
    std::weak_ptr<ConversationScreen> screen_;
};

}  // namespace lumoro
