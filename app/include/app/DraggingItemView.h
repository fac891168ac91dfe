#pragma once
// One zone of the drop overlay, a white rounded panel with a centred title
// and subtitle: the media zone (kind 1: pictures as photos, the rest as
// documents) or the document zone (kind 2: everything as documents). A drag
// of files that is not the application's own photo drag lights its border
// blue and answers the link operation; the drop sends the files into the
// conversation the overlay was laid for and answers what the sending
// answers; the end of the drag takes the overlay away.

#include <memory>
#include <string>

#include "platform/ui/DragDestination.h"
#include "platform/ui/DraggingInfo.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVTextField;

class DraggingItemView : public OVView, public plat::DragDestination {
public:
    static constexpr int kMediaZone = 1;
    static constexpr int kDocumentZone = 2;
    // The application's own photo drag (a photo dragged out of the list).
    static constexpr char kImagePasteboard[] = "SVImagePasteType";

    DraggingItemView(plat::Rect frame, int type);
    void initialize() override;

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    bool asDocument() const { return type_ == kDocumentZone; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& subtitle() const { return subtitle_; }
    void setSubtitle(std::string subtitle);
    bool dragEntered() const { return dragEntered_; }
    void setDragEntered(bool entered);
    const std::shared_ptr<OVTextField>& field() const { return field_; }

    plat::DragOperation draggingEntered(const plat::DraggingInfo& drag) override;
    void draggingExited() override;
    // True when the conversation took the files.
    bool performDragOperation(const plat::DraggingInfo& drag) override;
    void draggingEnded() override;
    void drawRect(const plat::Rect& dirty) override;

private:
    void updateField();
    void applyLook();

    int type_;
    bool dragEntered_ = false;
    std::string title_;
    std::string subtitle_;
    std::shared_ptr<OVTextField> field_;
};

}  // namespace lumoro
