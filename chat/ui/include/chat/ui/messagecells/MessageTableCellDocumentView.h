#pragma once
// The cell of a document message: a square attach button holding the
// thumbnail (blurred until the file is there) or a file icon, the file name
// and size text on one line beside it, and under them the action links
// ("download", or "show" and "finder") or the progress of a download or
// upload. Texts stand at x = thumbnail width + 14: 114, 64 and 52 for the
// 100, 50 and 38 point squares. The cell state comes from the item (its
// sender, download and file), so a file still uploading or absent never
// offers the open and show-in-folder links. A link or click acts only on the
// file the cell's own item names, inside the "msgfile" folder.

#include <memory>
#include <string>

#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/MessageTableItemDocument.h"

namespace lumoro {

class BluredPhotoImageView;
class OVHyperlinkTextField;
class OVImageButton;
class OVTextField;

class MessageTableCellDocumentView : public MessageTableCellContainerView {
public:
    explicit MessageTableCellDocumentView(plat::Rect frame = {});
    ~MessageTableCellDocumentView() override;
    void initialize() override;

    void setItem(const MessageTableItemPtr& item) override;
    std::shared_ptr<MessageTableItemDocument> documentItem() const;
    void setCellState(int32_t state);
    int32_t cellState() const { return cellState_; }
    void updateCellState();
    void setFrame(const plat::Rect& frame) override;
    // Lays the name and the size text out on their line.
    void buildSizes();
    void setProgressStringValue(float value, const std::string& formatKey);

    // Follows the item's download: its progress in the action line, and at
    // its end the cell state from the file (the download item is dropped).
    void updateDownloadState();
    // Starts the item's document download (forced) and follows it.
    void startDownload();

    // The attach button's click, by the item's document state.
    void attachClicked();
    // The action line's links: "download", "show", "finder".
    void handleURLClick(const std::string& link);
    void open();

    const std::shared_ptr<OVImageButton>& attachButton() const { return attachButton_; }
    const std::shared_ptr<BluredPhotoImageView>& thumbView() const { return thumbView_; }
    const std::shared_ptr<OVTextField>& fileNameTextField() const { return fileName_; }
    const std::shared_ptr<OVTextField>& fileSizeTextField() const { return fileSize_; }
    const std::shared_ptr<OVHyperlinkTextField>& actionsTextField() const { return actions_; }
    // The named image over the thumbnail now ("" for none).
    const std::string& iconName() const { return iconName_; }

protected:
    void drawContent(const plat::Rect& rect) override;

private:
    void showIcon(const std::string& name);
    void placeTexts();

    std::shared_ptr<OVImageButton> attachButton_;
    std::shared_ptr<BluredPhotoImageView> thumbView_;
    std::shared_ptr<plat::ImageView> icon_;
    std::shared_ptr<OVTextField> fileName_;
    std::shared_ptr<OVTextField> fileSize_;
    std::shared_ptr<OVHyperlinkTextField> actions_;
    std::shared_ptr<class DocumentLinkRelay> relay_;
    std::string iconName_;
    int32_t cellState_ = 0;
};

}  // namespace lumoro
