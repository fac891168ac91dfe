/*
 * Turns a message into the item that stands for one row, and holds what the kinds of row share:
 * sender, date texts, header, height and download. Messages come in two forms, each with its own
 * factory and init method; the init stores the message in message_ or message1_, and later methods
 * test those pointers to see which form they have. Both init methods set the creation time, then
 * build the date, then the header. Downloads run through a single held DownloadItem, which is
 * replaced together with its listener.
 */
#include "chat/ui/messagelist/MessageTableItem.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

#include "chat/engine/ChatInAppLinks.h"
#include "chat/engine/SenderItem.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/messagelist/MessageTableItemAudio.h"
#include "chat/ui/messagelist/MessageTableItemContact.h"
#include "chat/ui/messagelist/MessageTableItemDocument.h"
#include "chat/ui/messagelist/MessageTableItemGeo.h"
#include "chat/ui/messagelist/MessageTableItemGif.h"
#include "chat/ui/messagelist/MessageTableItemPhoto.h"
#include "chat/ui/messagelist/MessageTableItemServiceMessage.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "chat/ui/messagelist/MessageTableItemVideo.h"
#include "foundation/FileUtils.h"
#include "foundation/SVDateUtils.h"
#include "foundation/TimeTool.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "schema/local/LocalMessages.h"
#include "store/DirectoryUserRecord.h"
#include "store/SettingsArchiver.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

// Atomic, so items made on different threads still get distinct numbers.
std::atomic<int64_t> gItemSequence{0};

template <class Item>
MessageTableItemPtr schemaItem(const std::shared_ptr<TL_localMessage>& message) {
    // The item must be owned by a shared_ptr before its init runs, since an init may hand out
    // pointers to the item itself.
    auto item = std::make_shared<Item>();
    item->initWithObject(message);
    return item;
}

template <class Item>
MessageTableItemPtr serviceItem(const lumMessage& message) {
    auto item = std::make_shared<Item>();
    item->initWithObject1(message);
    return item;
}

// Compares the reported class name, so an object that reports a derived class's name does not
// match, where a dynamic_cast would accept it.
bool isExactly(const TLObject& object, const char* className) { return std::string(object.className()) == className; }

MessageTableItemPtr itemForMedia(const std::shared_ptr<TL_localMessage>& message) {
    const auto& media = message->media;
    // Missing or empty media means a plain text row. Media that none of the branches below
    // recognises gives null, which the factory passes on to its caller.
    if (!media || dynamic_cast<TL_messageMediaEmpty*>(media.get())) return schemaItem<MessageTableItemText>(message);
    if (dynamic_cast<TL_messageMediaUnsupported*>(media.get())) {
        // The notice is written into the shared message itself, so whoever else holds that message
        // sees the replaced text too.
        message->message = MessageTableItem::unsupportedMediaNotice();
        return schemaItem<MessageTableItemText>(message);
    }
    if (dynamic_cast<TL_messageMediaPhoto*>(media.get())) return schemaItem<MessageTableItemPhoto>(message);
    if (dynamic_cast<TL_messageMediaVideo*>(media.get())) return schemaItem<MessageTableItemVideo>(message);
    if (dynamic_cast<TL_messageMediaDocument*>(media.get())) {
        const auto& document = media->document;
        // A GIF row needs the MIME type and a real thumbnail; an image/gif document without one
        // becomes an ordinary document row.
        const bool gif = document && document->mime_type == "image/gif" && document->thumb &&
                         !dynamic_cast<TL_photoSizeEmpty*>(document->thumb.get());
        return gif ? schemaItem<MessageTableItemGif>(message) : schemaItem<MessageTableItemDocument>(message);
    }
    if (dynamic_cast<TL_messageMediaContact*>(media.get())) return schemaItem<MessageTableItemContact>(message);
    if (dynamic_cast<TL_messageMediaGeo*>(media.get())) return schemaItem<MessageTableItemGeo>(message);
    if (dynamic_cast<TL_messageMediaAudio*>(media.get())) return schemaItem<MessageTableItemAudio>(message);
    return nullptr;
}

}  // namespace

MessageTableItem::MessageTableItem() : sequence_(++gItemSequence) {}

std::string MessageTableItem::unsupportedMediaNotice() {
    return "This message is not supported on your version of Sorvanta. Update the app to view: "
           "https://lumoro.example/sorvanta_osx";
}

MessageTableItemPtr MessageTableItem::messageItemFromObject(const std::shared_ptr<TL_localMessage>& message) {
    if (!message) return nullptr;
    if (isExactly(*message, "TL_localMessage") || isExactly(*message, "TL_localMessageForwarded") ||
        isExactly(*message, "TL_destructMessage"))
        return itemForMedia(message);
    if (dynamic_cast<TL_localMessageService*>(message.get())) return schemaItem<MessageTableItemServiceMessage>(message);
    return nullptr;
}

MessageTableItemPtr MessageTableItem::messageItemFromObject1(const lumMessage& message) {
    // Here mType alone picks the kind of row, and a value outside 0 to 3 gives null, so callers
    // must check the result.
    switch (message.mType) {
    case 0: return serviceItem<MessageTableItemText>(message);
    case 2: return serviceItem<MessageTableItemPhoto>(message);
    case 1: return serviceItem<MessageTableItemAudio>(message);
    case 3: return serviceItem<MessageTableItemDocument>(message);
    default: return nullptr;
    }
}

void MessageTableItem::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    localMessage_ = message;
    message_ = message;
    // A null message is accepted and leaves the item without sender, date or header.
    if (!message) return;
    // The schema date is in seconds and createTime_ in milliseconds: 1700000000 becomes
    // 1700000000000. Widening before the multiplication keeps it from overflowing 32 bits.
    createTime_ = int64_t{message->date} * 1000;
    isForwadedMessage_ = dynamic_cast<TL_localMessageForwarded*>(message.get()) != nullptr ||
                         dynamic_cast<TL_messageForwarded*>(static_cast<SVMessage*>(message.get())) != nullptr;
    // The group flag and both users must be set before headerStringBuilder() runs, because it
    // reads them to choose the names.
    isChat_ = isGroupMessage();
    user_ = UsersManager::sharedManager().find(message->from_id);
    if (isForwadedMessage_) fwdUser_ = UsersManager::sharedManager().find(message->fwd_from_id);
    rebuildDate();
    headerStringBuilder();
}

void MessageTableItem::initWithObject1(const lumMessage& message) {
    // The item keeps its own constant copy, so the caller's message may change or go away
    // afterwards.
    message1_ = std::make_shared<const lumMessage>(message);
    createTime_ = message.mCreateTime;
    rebuildDate1();
    headerStringBuilder();
}

plat::ImagePtr MessageTableItem::pictureOfBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    return plat::Image::fromData(std::string(bytes.begin(), bytes.end()));
}

bool MessageTableItem::isGroupMessage() const {
    return message_ && dynamic_cast<TL_peerChat*>(message_->to_id.get()) != nullptr;
}

MessageTableItem::SelectionKey MessageTableItem::selectionKey() const {
    // Items with equal creation times still need different keys. The message id serves when it is
    // not 0; otherwise the item's own sequence number does, which is unique within the process but
    // differs from run to run.
    if (message_ && message_->n_id != 0) return {createTime_, message_->n_id};
    return {createTime_, sequence_};
}

std::string MessageTableItem::authorId() const { return lumUser_ ? lumUser_->lumUserId() : std::string(); }

std::string MessageTableItem::senderId() const {
    // The id is text in one form and a number in the other, so the number is turned into decimal
    // text. An item with neither message gives an empty string.
    if (message1_) return message1_->mFromUserId.value_or("");
    if (message_) return std::to_string(message_->from_id);
    return {};
}

void MessageTableItem::setDateTexts(double seconds, double shownSeconds) {
    date_ = seconds;
    const plat::Font font = plat::Font::named("HelveticaNeue", 11);
    // Measures dateStr_, so the callers must set that text before they come here.
    const plat::Size size = font.sizeOfText(dateStr_);
    dateSize_ = {std::round(size.width), std::round(size.height)};
    const std::time_t whole = static_cast<std::time_t>(shownSeconds);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share one buffer between
    // threads. The text comes out like "Jan  5, 2024, 14:03", with %e padding a one-digit day with
    // a blank.
    localtime_r(&whole, &local);
    char text[64];
    std::strftime(text, sizeof text, "%b %e, %Y, %H:%M", &local);
    fullDate_ = text;
}

void MessageTableItem::rebuildDate() {
    if (!message_) return;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // The skew is how far the sqlBase clock runs ahead of this machine's. With sqlBase at 1010,
    // the machine at 1000 and a message dated 1000, the skew is 10 and the shown time 990, so the
    // message is 10 seconds old by either clock.
    const int64_t skew = int64_t{sqlBase::getCurrentTime()} - now.count();
    const int64_t shown = int64_t{message_->date} - skew;
    dateStr_ = SVDateUtils::stringForMessageListDate(shown);
    // Only the short text uses the shifted time; date_ and the full date keep the message's own.
    setDateTexts(message_->date, double(message_->date));
}

void MessageTableItem::rebuildDate1() {
    if (!message1_) return;
    const int64_t created = message1_->mCreateTime;
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    // The same shift as in rebuildDate(), but in milliseconds, which is why the values are divided
    // by 1000 for setDateTexts().
    const int64_t shown = created - (sqlBase::getCurrentTimeMsg() - now.count());
    dateStr_ = TimeTool::getTimeStringAutoShort2(TimeTool::dateFromMilliseconds(shown), true);
    setDateTexts(double(created) / 1000.0, double(created) / 1000.0);
}

void MessageTableItem::headerStringBuilder() {
    // Without a known user the header name is left as it was.
    if (user_) headerName_ = isChat_ ? fullName(user_) : dialogFullName(*user_);
    headerColor_ = plat::Color::rgb255(29, 128, 204);
    if (!isForwadedMessage_ || !message_) return;
    // Starting from an empty string lets the header be rebuilt without repeating its parts. It
    // holds the linked name, two blanks and the forward date; when the forwarded user is not
    // found, the name is left out and the rest remains.
    forwardHeader_ = plat::AttributedString();
    plat::TextStyle name;
    name.font = plat::Font::named("HelveticaNeue-Medium", 13);
    name.foregroundColor = plat::Color::rgb255(29, 128, 204);
    if (fwdUser_) {
        name.link = ChatInAppLinks::userProfile(fwdUser_->n_id);
        forwardHeader_.append(plat::AttributedString(fullName(fwdUser_), name));
    }
    plat::TextStyle plain;
    plain.font = plat::Font::named("HelveticaNeue", 12);
    plain.foregroundColor = plat::Color::rgb255(144, 144, 144);
    forwardHeader_.append(plat::AttributedString(std::string("  "), plain));
    plain.foregroundColor = plat::Color::rgb255(190, 190, 190);
    forwardHeader_.append(plat::AttributedString(SVDateUtils::stringForLastSeen(message_->fwd_date), plain));
}

bool MessageTableItem::makeSizeByWidth(int32_t) { return false; }

void MessageTableItem::setBlockSize(plat::Size size) {
    // The size given here is that of the content alone; viewSize() adds the space of the row
    // around it on each call, so callers must not include it.
    blockSize_ = size;
    viewSize_ = size;
}

plat::Size MessageTableItem::viewSize() const {
    double height = viewSize_.height;
    const double forwarded = isForwadedMessage_ ? kForwardedAllowance : 0;
    // The minimum height applies to header rows only. The allowance for a forward header is added
    // after it, so such a row grows even when the minimum has decided its height.
    if (isHeaderMessage_) height = std::max(height + kHeaderRowAllowance + forwarded, kHeaderRowMinimum);
    else height += kPlainRowAllowance + forwarded;
    if (isForwadedMessage_ && isHeaderForwardedMessage_) height += kForwardHeaderAllowance;
    return {viewSize_.width, height};
}

void MessageTableItem::setDownloadItem(DownloadItemPtr item) {
    downloadItem_ = std::move(item);
    // A listener belongs to the item it was made for, so the old one is dropped before the new
    // item gets its own. Passing null leaves both empty.
    downloadListener_.reset();
    if (!downloadItem_) return;
    downloadListener_ = DownloadEventListener::initWithItem(downloadItem_);
    downloadItem_->addEvent(downloadListener_);
}

void MessageTableItem::checkStartDownload(int32_t settingFlag, int32_t size, DownloadItem::Kind kind) {
    const auto& settings = SettingsArchiver::instance();
    autoStart_ = settings.checkMaskedSetting(settingFlag);
    // Compared unsigned: a negative size counts as huge.
    if (uint64_t(int64_t{size}) > uint64_t(int64_t{settings.autoDownloadLimitSize()})) autoStart_ = false;
    const auto state = downloadItem_ ? downloadItem_->downloadState() : DownloadItem::New;
    // A completed or cancelled download cannot serve again, so if the file is still absent a fresh
    // item takes its place. If the file is present, the old item stays.
    const bool spent = !downloadItem_ || state == DownloadItem::Completed || state == DownloadItem::Cancelled;
    const bool present = isset();
    if (spent && !present) {
        DownloadItemPtr fresh = downloadItemForKind(kind);
        if (fresh) setDownloadItem(std::move(fresh));
    }
    // With automatic download off and the file absent, a fresh item is made and startDownload() is
    // reached, but without force it starts nothing. The item then waits, ready for a later forced
    // start.
    if ((downloadItem_ && downloadItem_->downloadState() != DownloadItem::Cancelled) ||
        (autoStart_ && !downloadItem_ && !present))
        startDownload(kind, false);
}

void MessageTableItem::startDownload(DownloadItem::Kind kind, bool force) {
    if (!downloadItem_) setDownloadItem(downloadItemForKind(kind));
    if (!downloadItem_) return;
    const auto state = downloadItem_->downloadState();
    // Only a new or cancelled item is started, so repeated calls do not restart one in any other
    // state. Either force or autoStart_ must also allow it.
    if ((state == DownloadItem::New || state == DownloadItem::Cancelled) && (force || autoStart_)) downloadItem_->start();
}

DownloadItemPtr MessageTableItem::downloadItemForKind(DownloadItem::Kind kind) const {
    // Gives null when there is no schema message or its media does not carry the part that matches
    // the kind, so callers must test the result.
    const auto& media = message_ ? message_->media : nullptr;
    if (!media) return nullptr;
    DownloadItem::Media fields;
    MessageMediaInfo info;
    if (kind == DownloadItem::Kind::Audio && media->audio) {
        fields = {media->audio->n_id, media->audio->access_hash, media->audio->dc_id, media->audio->size, {}};
        info.kind = MessageMediaKind::Audio;
    } else if (kind == DownloadItem::Kind::Video && media->video) {
        fields = {media->video->n_id, media->video->access_hash, media->video->dc_id, media->video->size, {}};
        info.kind = MessageMediaKind::Video;
    } else if (kind == DownloadItem::Kind::Document && media->document) {
        const auto& document = *media->document;
        fields = {document.n_id, document.access_hash, document.dc_id, document.size, {}};
        info.kind = MessageMediaKind::Document;
        info.document = {document.file_name, document.mime_type, document.size, false, {}};
    } else {
        return nullptr;
    }
    info.id = fields.id;
    info.accessHash = fields.accessHash;
    // The path is worked out from the kind, id and access hash, so info must be filled first.
    // Without a path, localPath stays empty.
    if (auto path = mediaFilePath(info)) fields.localPath = *path;
    return DownloadItem::mediaItem(kind, std::move(fields));
}

void MessageTableItem::clean() {
    // The sender and the download are cancelled before their pointers are dropped, since
    // afterwards the item has no way to reach them. Clearing the download also drops its listener.
    if (messageSender_) messageSender_->cancel();
    messageSender_.reset();
    if (downloadItem_) downloadItem_->cancel();
    setDownloadItem(nullptr);
}

}  // namespace lumoro
