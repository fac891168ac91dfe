// Sending documents and pictures on the service path. A file gets its
// message file name, goes (encrypted) to the file store through the card
// helper's uploads, and the message naming it then takes the road of a text:
// one-to-one pictures through the telephony service, group and conference
// pictures posted to the group, documents posted to the peer and stored
// (type 3) once the service says "ok".
//
// Every item shows at once as sending and ends sent or failed; a failed
// upload is tried again by a resend. A picture is decoded, scaled and
// encoded on a global queue, a document read there, so a large file does not
// hold the main thread. The completion of each send runs exactly once, when
// the send has ended either way, so a list of files always goes on.
#include <filesystem>
#include <fstream>

#include "bizcard/businessCardUtils.h"
#include "chat/engine/MessageSender.h"
#include "chat/ui/conversation/FileMessageTexts.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "StoredMessageStates.h"
#include "chat/ui/messagelist/MessageTableItemPhoto.h"
#include "conference/lumConference.h"
#include "foundation/FileUtils.h"
#include "foundation/Notification.h"
#include "foundation/OrderedPosts.h"
#include "foundation/NotificationNames.h"
#include "foundation/images/ImageUtils.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"
#include "service/lumRestfulAPI.h"
#include "store/DirectoryUserRecord.h"
#include "store/ReceivedDocuments.h"
#include "store/lumUserInfo.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

namespace fs = std::filesystem;

namespace {

constexpr int kImageFolderKind = 3;      // "msgimage"
constexpr int kDocumentFolderKind = 13;  // "msgfile"
constexpr int32_t kImageMessageType = 2;
constexpr int32_t kDocumentMessageType = 3;
constexpr int32_t kPictureBound = 800;
constexpr float kJpegQuality = 0.7f;

// Runs once, whoever calls it first (a completion must not run twice).
std::function<void()> once(std::function<void()> completion) {
    auto pending = std::make_shared<std::function<void()>>(std::move(completion));
    return [pending] {
        if (!*pending) return;
        auto run = std::move(*pending);
        *pending = nullptr;
        run();
    };
}

// The JPEG of a picture: given data is re-encoded as it is; a file is
// scaled to fit the bound first.
std::optional<std::string> pictureJpeg(const std::optional<std::string>& path, const std::optional<std::string>& data) {
    if (data) return compressImage(*data, kJpegQuality);
    if (!path || !FileMessageTexts::isSendableFile(*path)) return std::nullopt;
    plat::ImagePtr picture = imageFromFile(*path);
    if (!picture || !picture->isValid()) return std::nullopt;
    plat::ImagePtr scaled = strongResize(picture, kPictureBound);
    if (!scaled) return std::nullopt;
    return compressImage(*scaled, kJpegQuality);
}

bool writeAtomically(const fs::path& file, const std::string& bytes) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    const fs::path part = file.parent_path() / ("." + file.filename().string() + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            fs::remove(part, error);
            return false;
        }
    }
    fs::rename(part, file, error);
    if (error) fs::remove(part, error);
    return !error;
}

bool serviceAccepted(const plat::Value& reply) {
    return reply.is_object() && reply.contains("response") && reply.at("response").is_object() &&
           reply.at("response").value("status", plat::Value()) == "ok";
}

}  // namespace

businessCardUtils& MessagesViewController::cards() const {
    return links_.cards ? *links_.cards : businessCardUtils::shareMyBizcardUtils();
}

// ---- The attach button --------------------------------------------------------------

void MessagesViewController::showAttachPanel() {
    if (!dialog_) return;
    if (!attachPanel_) attachPanel_ = std::make_shared<plat::OpenPanel>();
    attachPanel_->setAllowsMultipleSelection(true);
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    LUM_LOG_INFO("the composer's attach button opens the file chooser");
    attachPanel_->beginSheetModalForWindow(view()->window(), [weak](std::vector<fs::path> chosen) {
        auto self = weak.lock();
        if (!self || chosen.empty()) return;
        std::vector<std::string> paths;
        for (const fs::path& file : chosen) paths.push_back(file.string());
        LUM_LOG_INFO("%zu chosen files go to the conversation", paths.size());
        self->sendFilesByPath(std::move(paths));
    });
}

void MessagesViewController::sendFilesByPath(std::vector<std::string> paths) {
    std::vector<std::string> refused;
    for (const std::string& path : paths) {
        if (!check_file_size(path)) refused.push_back(fs::path(path).filename().string());
        else sendFileInTurn(path, false);
    }
    if (!refused.empty()) alert_bad_files(refused);
}

void MessagesViewController::takeFiles() {
    MessageSender::setConversationFiles(std::static_pointer_cast<MessagesViewController>(shared_from_this()));
}

void MessagesViewController::sendFileInTurn(const std::string& path, bool asDocument) {
    sendInTurn([path, asDocument](MessagesViewController& self, std::function<void()> done) {
        if (!asDocument && FileMessageTexts::kindOfPath(path) == SentFileKind::Picture)
            self.sendImage(path, std::nullopt, std::move(done));
        else
            self.sendDocument(path, std::move(done));
    });
}

void MessagesViewController::sendInTurn(SendTurn turn) {
    waitingSends_.push_back(std::move(turn));
    if (!sendOnItsWay_) sendNextInTurn();
}

void MessagesViewController::sendNextInTurn() {
    if (waitingSends_.empty()) {
        sendOnItsWay_ = false;
        return;
    }
    sendOnItsWay_ = true;
    SendTurn turn = std::move(waitingSends_.front());
    waitingSends_.pop_front();
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    // Never inside the turn's own call: a turn that ends at once does not nest the next.
    auto goOn = once([weak] {
        plat::dispatchMain([weak] {
            if (auto self = weak.lock()) self->sendNextInTurn();
        });
    });
    turn(*this, goOn);
}

// ---- Pictures -------------------------------------------------------------------------

void MessagesViewController::sendImage(const std::optional<std::string>& path, const std::optional<std::string>& data) {
    sendImage(path, data, nullptr);
}

void MessagesViewController::sendImage(const std::optional<std::string>& path, const std::optional<std::string>& data,
                                       std::function<void()> completion) {
    auto done = once(std::move(completion));
    if (!dialog_ || (dialog_->wType != 1 && dialog_->wType != 2 && dialog_->wType != 3)) {
        LUM_LOG_INFO("this conversation sends no pictures");
        return done();
    }
    const std::string fileName = FileMessageTexts::imageFileName();
    const fs::path file = cards().getFolderPathForFileType(kImageFolderKind) / fileName;
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    auto dialog = dialog_;
    const double scale = plat::mainScreenBackingScale();
    plat::DispatchQueue::global()->async([weak, dialog, path, data, file, fileName, scale, done] {
        const std::optional<std::string> jpeg = pictureJpeg(path, data);
        const bool read = jpeg.has_value();
        const bool written = read && writeAtomically(file, *jpeg);
        // The cell's pictures too, so that the main thread only shows them.
        PhotoPictures pictures = written ? MessageTableItemPhoto::sentPictures(file, scale) : PhotoPictures{};
        plat::dispatchMain([weak, dialog, read, written, fileName, pictures = std::move(pictures), done]() mutable {
            if (!read) {
                LUM_LOG_ERROR("the picture cannot be read: nothing is sent");
                return done();
            }
            if (!written) {
                LUM_LOG_ERROR("the picture could not be written to the picture folder: nothing is sent");
                return done();
            }
            auto self = weak.lock();
            if (!self || self->dialog_ != dialog) {
                LUM_LOG_WARN("the conversation changed while the picture was prepared: it is not sent");
                return done();
            }
            self->sendPreparedImage(fileName, std::move(pictures), done);
        });
    });
}

void MessagesViewController::sendPreparedImage(const std::string& fileName, PhotoPictures pictures,
                                               std::function<void()> done) {
    const std::string own = ownId();
    lumMessage message;
    if (dialog_->wType == 1) {
        const std::optional<std::string> addressee = oneToOneAddressee();
        if (!addressee) {
            LUM_LOG_WARN("the conversation has no peer: the picture is not sent");
            return done();
        }
        message = lumMessage::initTextMessageWithContent(own);
        message.mToUUID = addressee;
    } else {
        const auto& conference = dialog_->conference;
        if (!conference || !conference->groupUuid || conference->groupUuid->empty()) {
            LUM_LOG_WARN("the group conversation has no group: the picture is not sent");
            return done();
        }
        message = lumMessage::initAudioMessageWithContent(fileName, own);
        // Stamped in milliseconds, as every other own message is.
        message.mCreateTime = sqlBase::getCurrentTimeMsg();
        message.mToGroupUUID = conference->groupUuid;
        message.mFromUserId = own;
        message.mIsGroupChat = dialog_->wType == 3 ? 1 : 0;
    }
    message.mType = kImageMessageType;
    message.mFromUUID = own;
    message.mFilename = fileName;
    const std::optional<std::string> json = message.encodeToString();
    if (!json) {
        LUM_LOG_ERROR("the picture message has no wire form and is not sent");
        return done();
    }
    auto item = fileServiceItem(message, nullptr);
    if (!item) return done();
    if (auto photo = std::dynamic_pointer_cast<MessageTableItemPhoto>(item)) photo->usePictures(std::move(pictures));
    item->setSentJson(*json);
    item->setDelivery(MessageTableItem::Delivery::Sending);
    uploadImage(fileName, item, message, std::move(done));
}

void MessagesViewController::uploadImage(const std::string& fileName, const MessageTableItemPtr& item,
                                         const lumMessage& message, std::function<void()> done) {
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    auto dialog = dialog_;
    cards().uploadImageFileASI(
        fileName, 0, kImageFolderKind, ownId(),
        [weak, item, message, dialog, fileName, done](const std::string&, const std::optional<FileStoreError>& error) {
            auto self = weak.lock();
            if (error) {
                LUM_LOG_ERROR("Upload image failed, error: %s %d", error->domain.c_str(), error->code);
                if (self) self->uploadFailed(item, [weak, item, message, fileName] {
                    if (auto again = weak.lock()) again->uploadImage(fileName, item, message, nullptr);
                });
                if (done) done();
                return;
            }
            LUM_LOG_INFO("Upload image successful");
            if (!self || self->dialog_ != dialog) {
                LUM_LOG_WARN("the conversation changed during the upload: the picture is not sent");
                item->setDelivery(MessageTableItem::Delivery::Failed);
            } else if (dialog->wType == 1) {
                self->postOneToOne(item, message, kImageMessageType);
                Notification::performData(WHATSUP_UPDATE);
            } else {
                self->postToGroup(item);
                Notification::performData(WHATSUP_UPDATE);
            }
            if (done) done();
        });
}

void MessagesViewController::uploadFailed(const MessageTableItemPtr& item, std::function<void()> retry) {
    failedUploads_[item.get()] = {item, std::move(retry)};
    setDelivery(item, MessageTableItem::Delivery::Failed);
}

bool MessagesViewController::retryUpload(const MessageTableItemPtr& item) {
    auto found = failedUploads_.find(item.get());
    if (found == failedUploads_.end() || found->second.item.lock() != item) return false;
    auto retry = std::move(found->second.retry);
    failedUploads_.erase(found);
    setDelivery(item, MessageTableItem::Delivery::Sending);
    if (retry) retry();
    return true;
}

// ---- Documents ------------------------------------------------------------------------

void MessagesViewController::downloadDocumentOfItem(const MessageTableItemPtr& item) {
    if (!item || !item->message1()) return;
    cards().downloadDocumentOf(*item->message1());
}

void MessagesViewController::documentDownloadChanged(const NotificationEvent& event) {
    const std::string* remoteName = std::any_cast<std::string>(&event.object);
    if (!remoteName || !table_) return;
    for (const MessageTableItemPtr& item : messages_) {
        const auto& announced = item->message1();
        if (!announced || announced->mFilename != *remoteName) continue;
        if (const size_t index = indexOfObject(item.get()); index != size_t(-1)) table_->reloadRows({index});
    }
}

void MessagesViewController::sendDocument(const std::string& path) { sendDocument(path, nullptr); }

void MessagesViewController::sendDocument(const std::string& path, std::function<void()> completion) {
    auto done = once(std::move(completion));
    if (!dialog_) return done();
    if (!FileMessageTexts::isSendableFile(path)) {
        LUM_LOG_ERROR("the document is no readable file: nothing is sent");
        return done();
    }
    if (!check_file_size(path)) {
        alert_bad_files({fs::path(path).filename().string()});
        return done();
    }
    std::error_code error;
    const uint64_t bytes = fs::file_size(path, error);
    if (error) {
        LUM_LOG_ERROR("the document's size cannot be read: nothing is sent");
        return done();
    }
    const std::string own = ownId();
    const std::string fileName = FileMessageTexts::documentFileName(path);
    lumMessage message = lumMessage::initTextMessageWithContent(FileMessageTexts::documentContent(bytes, path));
    message.mType = kDocumentMessageType;
    message.mFromUUID = own;
    message.mFilename = fileName;
    // Into a group it goes as the group's own message, as a text or a
    // picture there does: stored and listed in the group's one conversation.
    const bool intoGroup = dialog_->wType == 2 || dialog_->wType == 3;
    const auto& conference = dialog_->conference;
    const bool hasGroup = conference && conference->groupUuid && !conference->groupUuid->empty();
    const std::optional<std::string> addressee = intoGroup ? std::nullopt : oneToOneAddressee();
    if (intoGroup && hasGroup) {
        message.mCreateTime = sqlBase::getCurrentTimeMsg();
        message.mToGroupUUID = conference->groupUuid;
        message.mFromUserId = own;
        message.mIsGroupChat = dialog_->wType == 3 ? 1 : 0;
    }
    if (addressee) message.mToUUID = addressee;
    auto item = fileServiceItem(message, nullptr);
    if (!item) return done();
    item->setDelivery(MessageTableItem::Delivery::Sending);
    if (intoGroup ? !hasGroup : !addressee) {
        LUM_LOG_WARN("the conversation has no peer: the document is not uploaded");
        setDelivery(item, MessageTableItem::Delivery::Failed);
        return done();
    }
    uploadDocument(path, fileName, item, message, std::move(done));
}

void MessagesViewController::uploadDocument(const std::string& path, const std::string& fileName,
                                            const MessageTableItemPtr& item, const lumMessage& message,
                                            std::function<void()> done) {
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    // The conversation it was sent in, whichever is open when the upload ends.
    const std::shared_ptr<TL_conversation> into = dialog_;
    auto retry = [weak, path, fileName, item, message] {
        if (auto self = weak.lock()) self->uploadDocument(path, fileName, item, message, nullptr);
    };
    // Read from disk piece by piece as it goes out: a document is never held whole.
    cards().uploadFileFromPath(
        fileName, path, kDocumentFolderKind, ownId(),
        [weak, item, message, done, retry, path, into](const std::string& uploaded,
                                                       const std::optional<FileStoreError>& error) {
            auto self = weak.lock();
            if (error) {
                LUM_LOG_ERROR("Upload image failed, error: %s %d", error->domain.c_str(), error->code);
                if (self) self->uploadFailed(item, retry);
                return done ? done() : void();
            }
            LUM_LOG_INFO("Upload image successful");
            // The sender's own row opens the file it was sent from.
            ReceivedDocuments::shared().remember(uploaded, path);
            if (!self) return done ? done() : void();
            lumMessage sent = message;
            sent.mFilename = uploaded;
            self->postDocument(item, sent, into, done);
        });
}

void MessagesViewController::postDocument(const MessageTableItemPtr& item, lumMessage message,
                                          const std::shared_ptr<TL_conversation>& into, std::function<void()> done) {
    auto answered = once(std::move(done));
    const std::optional<std::string> json = message.encodeToString();
    if (!json) {
        LUM_LOG_ERROR("the document message has no wire form and is not sent");
        setDelivery(item, MessageTableItem::Delivery::Failed);
        return answered();
    }
    item->setSentJson(*json);
    if (message.mToGroupUUID && !message.mToGroupUUID->empty()) {
        // The group's posts keep their order themselves.
        postToGroup(item);
        Notification::performData(WHATSUP_UPDATE);
        return answered();
    }
    const std::string own = ownId();
    const std::string peer = message.mToUUID.value_or("");
    // Stored under the conversation's ids, as its texts are: a group's row stays the group's one.
    const auto [localUuid, remoteUuid] = storedIdsIn(into.get(), peer);
    const std::optional<lumUserInfo> account = store().getLastLoginUserInfo();
    lumRestfulAPI& api = links_.api ? *links_.api : lumRestfulAPI::shareRestfulAPI();
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    sqlBase* rows = &store();
    // In its turn among the conversation's texts, which wait for its answer:
    // the peer gets them all in the order they were sent.
    auto post = [poster = &api, weak, item, message, json = *json, own, localUuid, remoteUuid, peer, rows, answered,
                 password = account ? account->userPassword : std::string()](OrderedPosts::Done done) {
        poster->sendConfMessage(
            own, peer, json, password,
            [weak, item, message, json, localUuid, remoteUuid, peer, rows, answered,
             done](const plat::Value& reply, const std::optional<RestError>& error) {
                const bool accepted = !error && serviceAccepted(reply);
                if (!accepted) LUM_LOG_WARN("the service did not take the document message");
                plat::runOnMainQueue([weak, item, message, json, localUuid, remoteUuid, peer, rows, accepted, answered,
                                      done] {
                    if (accepted) {
                        const std::string myPhone = plat::UserDefaults::standard().string("myPhone");
                        const int32_t row = rows->saveSendMessage(peer, localUuid, remoteUuid, peer, myPhone, json,
                                                                  message, kDocumentMessageType);
                        // Stored once the service took it: it is sent, not waiting,
                        // when the conversation is read from the store again.
                        if (row != 0) rows->updateSendMessageState(row, kStoredSent);
                        item->setStoredRowId(row);
                        Notification::performData(WHATSUP_UPDATE);
                    }
                    const auto delivery = accepted ? MessageTableItem::Delivery::Sent : MessageTableItem::Delivery::Failed;
                    if (auto self = weak.lock()) self->setDelivery(item, delivery);
                    else item->setDelivery(delivery);
                    done();
                    answered();
                });
            });
    };
    if (links_.telephony) links_.telephony->postInTurn(remoteUuid, std::move(post));
    else post([] {});
}

}  // namespace lumoro
