#pragma once
// The cell of a photo message: the picture at the item's block size with a
// 1-point light grey frame of radius 4, blurred while the photo is being
// sent (cell state 4) and sharp again once it is there (state 2). A click
// opens the photo's file in the media viewer; a drag that starts on the
// picture hands the file out to other programs (its path as a file and as
// text, and the picture as TIFF) on the application's own pasteboard
// "SVImagePasteType", which the conversation's drop overlay ignores. Only
// the item's own file in the "msgimage" folder is ever opened or handed out.

#include <memory>
#include <optional>

#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/MessageTableItemPhoto.h"
#include "platform/ui/DragSource.h"

namespace lumoro {

class BluredPhotoImageView;

class MessageTableCellPhotoView : public MessageTableCellContainerView {
public:
    static constexpr char kImagePasteboard[] = "SVImagePasteType";

    explicit MessageTableCellPhotoView(plat::Rect frame = {});
    void initialize() override;

    void setItem(const MessageTableItemPtr& item) override;
    std::shared_ptr<MessageTableItemPhoto> photoItem() const;
    void setCellState(int32_t state);
    int32_t cellState() const { return cellState_; }
    void updateCellState();
    // The image view's tap: the photo's file in the media viewer.
    void open();
    // What a drag of the photo carries; none without a file to hand out.
    std::optional<plat::DragContents> dragContents() const;
    void mouseDragged(const plat::Event& e) override;

    const std::shared_ptr<BluredPhotoImageView>& imageView() const { return imageView_; }

protected:
    void drawContent(const plat::Rect& rect) override;

private:
    std::shared_ptr<BluredPhotoImageView> imageView_;
    int32_t cellState_ = 0;
};

}  // namespace lumoro
