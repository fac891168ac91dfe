#pragma once
// The rows that are not messages: a group chat's service message (centred
// text, with the new photo of a photo change) or a date row; the unread mark
// lives in MessageTableItemUnreadMark, the typing row in
// MessageTableItemTyping, and the blank header row here. Their row size is
// their stored size, with no header allowance.

#include <memory>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/ui/Image.h"
#include "uikit/images/SVImageObject.h"

namespace lumoro {

class MessageTableItemServiceMessage : public MessageTableItem {
public:
    enum Type : int32_t { Service = 0, DateRow = 1 };
    static constexpr int32_t kTextWidth = 400;

    void initWithObject(const std::shared_ptr<TL_localMessage>& message) override;
    void initWithDate(int32_t unixTime);
    // The row of a text block and a photo (height 0: none).
    static plat::Size rowSize(plat::Size block, plat::Size photo);
    plat::Size viewSize() const override { return storedViewSize(); }

    int32_t type() const { return type_; }
    const plat::AttributedString& messageAttributedString() const { return text_; }
    plat::Size photoSize() const { return photoSize_; }
    const plat::ImagePtr& cachePhoto() const { return cachePhoto_; }
    const std::shared_ptr<SVImageObject>& imageObject() const { return imageObject_; }

private:
    void takePhoto(const SVPhoto& photo);

    int32_t type_ = Service;
    plat::AttributedString text_;
    plat::Size photoSize_;
    plat::ImagePtr cachePhoto_;
    std::shared_ptr<SVImageObject> imageObject_;
};

class MessageTableHeaderItem : public MessageTableItem {
public:
    MessageTableHeaderItem() { setViewSize({0, 300}); }
    plat::Size viewSize() const override { return storedViewSize(); }
};

}  // namespace lumoro
