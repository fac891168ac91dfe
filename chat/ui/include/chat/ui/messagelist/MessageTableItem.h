#pragma once
// One row of the conversation screen's message list. A schema item shows a
// chat message of the schema (`message`); a service item shows a message of
// the service's own format (`message1`). The item keeps what the row's cell
// needs: its author and forward headers, its date texts, its block (the
// content: text or media) and row sizes, the pick mark, and the sender or
// download that moves its media.
//
// Kinds: text, photo, GIF, location, document, voice, video, contact and
// service message, and the marker rows (typing, unread mark, header). The
// factories pick the kind. An item is built on the chat stage queue (history
// and arrivals) or the main thread (sent messages); once handed to the main
// queue it is used on the main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/store/HistoryItem.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "store/lumMessage.h"
#include "uikit/images/DownloadItem.h"

namespace lumoro {

class SenderItem;
class TL_localMessage;

class MessageTableItem : public HistoryItem {
public:
    // Where the cell puts the author header and the content inside the row.
    static constexpr double kHeaderHeight = 20;
    static constexpr double kContentPadding = 8;
    // What a row adds to its block: with the author header (at least
    // kHeaderRowMinimum in all), without it, and for a forwarded message and
    // its shown forward header.
    static constexpr double kHeaderRowAllowance = 38;
    static constexpr double kHeaderRowMinimum = 50;
    static constexpr double kPlainRowAllowance = 12;
    static constexpr double kForwardedAllowance = 24;
    static constexpr double kForwardHeaderAllowance = 28;

    // Orders the rows' selections as the list orders its messages: by
    // creation time, then by the message id (schema) or the order in which
    // the items were made (service). Unique per item.
    struct SelectionKey {
        int64_t time = 0;
        int64_t sequence = 0;
        auto operator<=>(const SelectionKey&) const = default;
    };

    MessageTableItem();
    ~MessageTableItem() override = default;

    // The item of a schema message by its class and media; null for a kind without one.
    static std::shared_ptr<MessageTableItem> messageItemFromObject(const std::shared_ptr<TL_localMessage>& message);
    // The item of a service message by its type, tested in the order 0 text,
    // 2 photo, 1 voice, 3 document; null for any other type.
    static std::shared_ptr<MessageTableItem> messageItemFromObject1(const lumMessage& message);
    // The notice that stands in for a message whose media this client cannot show.
    static std::string unsupportedMediaNotice();

    // The schema path's set-up: message, forwarded and group flags, authors, dates, header.
    virtual void initWithObject(const std::shared_ptr<TL_localMessage>& message);
    // The service path's set-up: the record, its dates.
    virtual void initWithObject1(const lumMessage& message);

    std::shared_ptr<SVMessage> message() const override { return message_; }
    const std::shared_ptr<TL_localMessage>& localMessage() const { return localMessage_; }
    std::shared_ptr<const lumMessage> message1() const override { return message1_; }
    // Whether the item has a service record, without taking a share of it.
    bool hasMessage1() const { return message1_ != nullptr; }
    void setMessage(std::shared_ptr<SVMessage> message) { message_ = std::move(message); }
    void setMessage1(std::shared_ptr<const lumMessage> message) { message1_ = std::move(message); }
    void setLumUser(std::shared_ptr<const DirectoryUserRecord> user) override { lumUser_ = std::move(user); }
    const std::shared_ptr<const DirectoryUserRecord>& lumUser() const { return lumUser_; }
    const std::shared_ptr<SVUser>& user() const { return user_; }
    const std::shared_ptr<SVUser>& fwdUser() const { return fwdUser_; }

    int64_t createTime() const { return createTime_; }
    void setCreateTime(int64_t milliseconds) { createTime_ = milliseconds; }
    SelectionKey selectionKey() const;
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }
    bool isHeaderMessage() const { return isHeaderMessage_; }
    void setIsHeaderMessage(bool header) { isHeaderMessage_ = header; }
    bool isHeaderForwardedMessage() const { return isHeaderForwardedMessage_; }
    void setIsHeaderForwardedMessage(bool header) { isHeaderForwardedMessage_ = header; }
    bool isForwadedMessage() const { return isForwadedMessage_; }
    void setIsForwadedMessage(bool forwarded) { isForwadedMessage_ = forwarded; }
    bool isChat() const { return isChat_; }
    bool autoStart() const { return autoStart_; }

    // The author's id ("" without an author record) and the sender id of
    // the message (the service's "fromuserid", or the schema sender).
    std::string authorId() const;
    std::string senderId() const;
    // The time shown beside the content.
    std::string timeText() const { return dateStr_; }
    const std::string& dateStr() const { return dateStr_; }
    const std::string& fullDate() const { return fullDate_; }
    double date() const { return date_; }
    plat::Size dateSize() const { return dateSize_; }
    void setDateSize(plat::Size size) { dateSize_ = size; }
    void rebuildDate();
    void rebuildDate1();

    const std::string& headerName() const { return headerName_; }
    plat::Color headerColor() const { return headerColor_; }
    const plat::AttributedString& forwardMessageAttributedString() const { return forwardHeader_; }

    // Measures the item for the list's content width; true when it measured
    // itself again (the base measures nothing).
    virtual bool makeSizeByWidth(int32_t width);
    // The row's size: the stored size plus the header and forward allowances.
    virtual plat::Size viewSize() const;
    void setViewSize(plat::Size size) { viewSize_ = size; }
    plat::Size storedViewSize() const { return viewSize_; }
    plat::Size blockSize() const { return blockSize_; }
    // Also makes the block the row's stored size.
    void setBlockSize(plat::Size size);
    plat::Size contentSize() const { return blockSize_; }
    plat::Size previewSize() const { return previewSize_; }
    void setPreviewSize(plat::Size size) { previewSize_ = size; }

    // The text the selection registry's ranges index (UTF-16); empty for media.
    virtual std::u16string selectableText() const { return {}; }

    // Media hooks of the kinds.
    virtual void doAfterDownload() {}
    virtual bool canDownload() const { return false; }
    virtual bool isset() const { return true; }
    virtual bool needUploader() const { return false; }

    const std::shared_ptr<SenderItem>& messageSender() const { return messageSender_; }
    virtual void setMessageSender(std::shared_ptr<SenderItem> sender) { messageSender_ = std::move(sender); }
    const DownloadItemPtr& downloadItem() const { return downloadItem_; }
    const DownloadEventListenerPtr& downloadListener() const { return downloadListener_; }
    // Stores the download and registers a new listener with it (none: drops both).
    void setDownloadItem(DownloadItemPtr item);
    // The automatic download of a schema item's media: `settingFlag` bits of
    // the settings mask, the media's byte size, and the kind of download.
    void checkStartDownload(int32_t settingFlag, int32_t size, DownloadItem::Kind kind);
    void startDownload(DownloadItem::Kind kind, bool force);
    // Cancels the item's sender and download before its row goes.
    virtual void clean();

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
    // The picture of the bytes a schema message carries (an embedded small
    // picture); none when they are no picture.
    static plat::ImagePtr pictureOfBytes(const std::vector<uint8_t>& bytes);
    // Whether the message goes to a group chat (settings flags differ).
    bool isGroupMessage() const;
    void setAutoStart(bool start) { autoStart_ = start; }
    // A new download of the schema message's media of that kind; none without one.
    virtual DownloadItemPtr downloadItemForKind(DownloadItem::Kind kind) const;

private:
    void headerStringBuilder();
    void setDateTexts(double seconds, double shownSeconds);

    std::shared_ptr<SVMessage> message_;
    std::shared_ptr<TL_localMessage> localMessage_;
    std::shared_ptr<const lumMessage> message1_;
    std::shared_ptr<const DirectoryUserRecord> lumUser_;
    std::shared_ptr<SVUser> user_;
    std::shared_ptr<SVUser> fwdUser_;
    std::shared_ptr<SenderItem> messageSender_;
    DownloadItemPtr downloadItem_;
    DownloadEventListenerPtr downloadListener_;
    int64_t createTime_ = 0;
    int64_t sequence_ = 0;
    double date_ = 0;
    std::string dateStr_;
    std::string fullDate_;
    std::string headerName_;
    plat::Color headerColor_ = plat::Color::rgb255(29, 128, 204);
    plat::AttributedString forwardHeader_;
    plat::Size dateSize_;
    plat::Size blockSize_;
    plat::Size previewSize_;
    plat::Size viewSize_;
    bool isForwadedMessage_ = false;
    bool isChat_ = false;
    bool autoStart_ = false;
    bool isSelected_ = false;
    bool isHeaderMessage_ = true;
    bool isHeaderForwardedMessage_ = true;
    Delivery delivery_ = Delivery::None;
    std::string sentJson_;
    int32_t storedRowId_ = 0;
};

using MessageTableItemPtr = std::shared_ptr<MessageTableItem>;

}  // namespace lumoro
