#include "chat/ui/messagelist/MessageTableItem.h"

#include <cmath>
#include <ctime>

#include "chat/engine/MessageCategory.h"
#include "chat/ui/messagelist/MessageTableItemMedia.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

MessageTableItemPtr MessageTableItem::messageItemFromObject(const std::shared_ptr<TL_localMessage>& message) {
    if (!message) return nullptr;
    MessageTableItemPtr item;
    const int32_t kind = filterType(*message);
    if (kind & filter_bit::kPhoto) item = std::make_shared<MessageTableItemMedia>(MessageTableItemMedia::Kind::Photo, "");
    else if (kind & filter_bit::kAudio) item = std::make_shared<MessageTableItemMedia>(MessageTableItemMedia::Kind::Audio, "");
    else if (kind & filter_bit::kDocument) item = std::make_shared<MessageTableItemMedia>(MessageTableItemMedia::Kind::Document, "");
    else if ((kind & filter_bit::kText) || !message->media) item = std::make_shared<MessageTableItemText>(message->message);
    if (!item) return nullptr;
    item->setMessage(message);
    item->setCreateTime(int64_t{message->date} * 1000);
    return item;
}

MessageTableItemPtr MessageTableItem::messageItemFromObject1(const lumMessage& message) {
    MessageTableItemPtr item;
    const std::string file = message.mFilename.value_or("");
    switch (message.mType) {
    case 0: item = std::make_shared<MessageTableItemText>(message.mContent.value_or("")); break;
    case 1: item = std::make_shared<MessageTableItemMedia>(MessageTableItemMedia::Kind::Audio, file); break;
    case 2: item = std::make_shared<MessageTableItemMedia>(MessageTableItemMedia::Kind::Photo, file); break;
    case 3: item = std::make_shared<MessageTableItemMedia>(MessageTableItemMedia::Kind::Document, file); break;
    default: return nullptr;
    }
    item->setMessage1(std::make_shared<const lumMessage>(message));
    item->setCreateTime(message.mCreateTime);
    return item;
}

std::string MessageTableItem::authorId() const { return lumUser_ ? lumUser_->lumUserId() : std::string(); }

std::string MessageTableItem::senderId() const {
    if (message1_) return message1_->mFromUserId.value_or("");
    if (message_) return std::to_string(message_->from_id);
    return {};
}

std::string MessageTableItem::timeText() const {
    const std::time_t seconds = static_cast<std::time_t>(createTime_ / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

void MessageTableItem::makeSizeByWidth(int32_t width) {
    width_ = width;
    contentSize_ = {double(width), 20};
}

plat::Size MessageTableItem::viewSize() const {
    double height = contentSize_.height + 2 * kContentPadding;
    if (isHeaderMessage_) height += kHeaderHeight;
    return {double(width_), std::ceil(height)};
}

}  // namespace lumoro
