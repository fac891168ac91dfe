#pragma once
// One row of the conversation screen's message list. A schema item shows a
// chat message of the schema (`message`); a service item shows a message of
// the service's own format (`message1`). The item keeps what the list needs
// of a row: its author, creation time (milliseconds), the pick mark, whether
// the author header shows, and its size for the list's content width.
//
// Kinds: the typing row, text, photo, audio, document and the unread mark.
// An item is built on the chat stage queue and then used on the main thread
// only.

#include <cstdint>
#include <memory>
#include <string>

#include "chat/store/HistoryItem.h"
#include "platform/ui/Geometry.h"
#include "store/lumMessage.h"

namespace lumoro {

class MessageTableItem : public HistoryItem {
public:
    // Room above the content for the author header, and around the content.
    static constexpr double kHeaderHeight = 20;
    static constexpr double kContentPadding = 8;

    ~MessageTableItem() override = default;

    // The item of a schema message by its kind; null for a kind without one.
    static std::shared_ptr<MessageTableItem> messageItemFromObject(const std::shared_ptr<TL_localMessage>& message);
    // The item of a service message by its type (0 text, 1 audio, 2 photo,
    // 3 document); null for any other type.
    static std::shared_ptr<MessageTableItem> messageItemFromObject1(const lumMessage& message);

    std::shared_ptr<SVMessage> message() const override { return message_; }
    std::shared_ptr<const lumMessage> message1() const override { return message1_; }
    void setMessage(std::shared_ptr<SVMessage> message) { message_ = std::move(message); }
    void setMessage1(std::shared_ptr<const lumMessage> message) { message1_ = std::move(message); }
    void setLumUser(std::shared_ptr<const DirectoryUserRecord> user) override { lumUser_ = std::move(user); }
    const std::shared_ptr<const DirectoryUserRecord>& lumUser() const { return lumUser_; }

    int64_t createTime() const { return createTime_; }
    void setCreateTime(int64_t milliseconds) { createTime_ = milliseconds; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }
    bool isHeaderMessage() const { return isHeaderMessage_; }
    void setIsHeaderMessage(bool header) { isHeaderMessage_ = header; }
    bool isHeaderForwardedMessage() const { return isHeaderForwardedMessage_; }
    void setIsHeaderForwardedMessage(bool header) { isHeaderForwardedMessage_ = header; }

    // The author's id ("" without an author record) and the sender id of
    // the message (the service's "fromuserid", or the schema sender).
    std::string authorId() const;
    std::string senderId() const;
    // The time shown beside the content, "HH:MM" local time.
    std::string timeText() const;

    // Computes the sizes for a content width in whole points; `viewSize`
    // is then the row's size, with room for the header when it shows.
    virtual void makeSizeByWidth(int32_t width);
    plat::Size viewSize() const;
    plat::Size contentSize() const { return contentSize_; }
    // Cancels the item's sender and download; the plain kinds have none.
    virtual void clean() {}

    // An own service message's delivery (main thread): none for received
    // and schema messages, then sending, sent or failed. A failed one keeps
    // the wire text it was posted with, so sending it again posts the same
    // message (its "local_msg_id" too), and its stored row, if any.
    enum class Delivery { None, Sending, Sent, Failed };
    Delivery delivery() const { return delivery_; }
    void setDelivery(Delivery delivery) { delivery_ = delivery; }
    const std::string& sentJson() const { return sentJson_; }
    void setSentJson(std::string json) { sentJson_ = std::move(json); }
    int32_t storedRowId() const { return storedRowId_; }
    void setStoredRowId(int32_t rowId) { storedRowId_ = rowId; }

    // The cell's reuse identifier ("text", "photo", "audio", "file"); empty
    // for a row without a cell.
    virtual std::string identifier() const { return {}; }

protected:
    plat::Size contentSize_;
    int32_t width_ = 0;

private:
    std::shared_ptr<SVMessage> message_;
    std::shared_ptr<const lumMessage> message1_;
    std::shared_ptr<const DirectoryUserRecord> lumUser_;
    int64_t createTime_ = 0;
    bool isSelected_ = false;
    bool isHeaderMessage_ = true;
    bool isHeaderForwardedMessage_ = true;
    Delivery delivery_ = Delivery::None;
    std::string sentJson_;
    int32_t storedRowId_ = 0;
};

using MessageTableItemPtr = std::shared_ptr<MessageTableItem>;

}  // namespace lumoro
