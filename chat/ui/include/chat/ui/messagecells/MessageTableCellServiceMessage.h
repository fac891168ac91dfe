#pragma once
// The row of a group chat's service message: its text centred in the row,
// with the chat's new photo under it for a photo change; or, for a date
// row, the date at a fixed place. It stores its item and lays it out; it
// has none of the message container's parts.

#include <memory>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "uikit/text/OVHyperlinkTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class SVImageView;

class MessageTableCellServiceMessage : public OVView {
public:
    static constexpr double kTextY = 8;
    static constexpr double kPhotoY = 5;
    static constexpr double kPhotoGap = 5;
    static constexpr plat::Point kDateOrigin{74, 8};

    using OVView::OVView;
    void initialize() override;

    void setItem(const MessageTableItemPtr& item);
    const MessageTableItemPtr& item() const { return item_; }
    const std::shared_ptr<OVHyperlinkTextField>& textField() const { return textField_; }
    const std::shared_ptr<SVImageView>& photoImageView() const { return photoImageView_; }

private:
    double centredX(double width) const;

    MessageTableItemPtr item_;
    std::shared_ptr<OVHyperlinkTextField> textField_;
    std::shared_ptr<SVImageView> photoImageView_;
};

}  // namespace lumoro
