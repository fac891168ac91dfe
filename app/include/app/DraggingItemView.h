#pragma once
// One zone of the drop overlay: photos (media) or documents. It takes a
// drag of files with the copy operation and, on the drop, sends the files
// into the conversation the overlay was laid for; the end of the drag takes
// the overlay away.

#include <memory>
#include <string>

#include "platform/ui/DragDestination.h"
#include "platform/ui/DraggingInfo.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class ConversationScreen;
class OVTextField;

class DraggingItemView : public OVView, public plat::DragDestination {
public:
    DraggingItemView(plat::Rect frame, bool asDocument);
    void initialize() override;

    bool asDocument() const { return asDocument_; }
    plat::DragOperation draggingEntered(const plat::DraggingInfo& drag) override;
    void draggingExited() override;
    // True when the drop was taken (files were handed to the sender).
    bool performDragOperation(const plat::DraggingInfo& drag) override;
    void draggingEnded() override;
    bool isHighlighted() const { return highlighted_; }
    void drawRect(const plat::Rect& dirty) override;
    void setFrame(const plat::Rect& frame) override;

private:
    bool asDocument_;
    bool highlighted_ = false;
    std::shared_ptr<OVTextField> title_;
};

}  // namespace lumoro
