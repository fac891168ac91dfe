// Files dragged onto the right pane: whether the drag concerns the open
// conversation, and which zones of the drop overlay it gets.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/DraggingControllerView.h"
#include "app/RightViewController.h"
#include "foundation/FileUtils.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

// The pasteboard of a photo dragged out of a message cell.
constexpr char kSVImagePType[] = "SVImagePasteType";

bool isMediaPath(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::vector<std::string> media = mediaTypes();
    return std::find(media.begin(), media.end(), extension) != media.end();
}

// The pane's view hears drags through this.
class PaneDropTarget : public plat::DragDestination {
public:
    explicit PaneDropTarget(RightViewController& pane) : pane_(pane) {}
    plat::DragOperation draggingEntered(const plat::DraggingInfo& drag) override { return pane_.draggingEntered(drag); }

private:
    RightViewController& pane_;
};

}  // namespace

void RightViewController::registerForDrops() {
    dropTarget_ = std::make_shared<PaneDropTarget>(*this);
    plat::registerForDraggedTypes(*view(), {plat::kFilenamesPboardType, plat::kTIFFPboardType, plat::kStringPboardType},
                                  dropTarget_);
}

plat::DragOperation RightViewController::draggingEntered(const plat::DraggingInfo& drag) {
    (void)view();
    if (!messages_->dialog() || !isActiveDialog()) return plat::DragOperation::None;
    if (drag.pasteboardName == kSVImagePType) {
        std::string kinds;
        for (const std::string& kind : drag.types) kinds += (kinds.empty() ? "" : ", ") + kind;
        LUM_LOG_INFO("a photo dragged out of the list (%s) is not dropped back into it", kinds.c_str());
        return plat::DragOperation::None;
    }
    const bool files = drag.hasType(plat::kFilenamesPboardType);
    if (!files && !drag.hasType(plat::kTIFFPboardType)) return plat::DragOperation::None;
    if (files) {
        const bool oneDocument = drag.filenames.size() == 1 && !isMediaPath(drag.filenames.front());
        DraggingControllerView::setType(oneDocument ? DraggingControllerView::kDocumentsOnly
                                                    : DraggingControllerView::kBothZones);
    }
    std::shared_ptr<DraggingControllerView> overlay = DraggingControllerView::view(view()->bounds());
    overlay->setConversationScreen(messages_);
    if (overlay->superview() != view().get()) view()->addSubview(overlay);
    // The pane never takes the drop itself: the overlay's zones do.
    return plat::DragOperation::None;
}

}  // namespace lumoro
