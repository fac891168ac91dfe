// Sending a voice message: the recording is copied into the voice-message
// folder under its message file name, shown at once as sending, uploaded
// (encrypted) to the file store and, once stored there, sent as an audio
// message (type 1) to the peer or posted to the group.
#include <filesystem>

#include "chat/ui/conversation/MessagesViewController.h"
#include "conference/lumConference.h"
#include "foundation/FileUtils.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "bizcard/businessCardUtils.h"
#include "media/filestore/qorbUtils.h"
#include "media/voice/OVAudioRecorder.h"
#include "platform/core/Log.h"
#include "store/CardFolders.h"
#include "store/DirectoryUserRecord.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace fs = std::filesystem;

namespace {
// Used twice, for the local folder and for the upload. The upload receives the bare file name and
// this number, not a path, so both uses have to agree.
constexpr int kVoiceFolderKind = 2;  // "msgvoice"
constexpr int32_t kVoiceMessageType = 1;

std::string voiceFileName() { return "voicemsg_" + lumMessage::uuidString() + ".m4a"; }
}  // namespace

// The recorder is shared and can outlive this screen, so its callback holds a weak pointer: a
// recording that ends after the screen is gone is logged and dropped. shared_from_this needs an
// owner, so this can't run from the constructor.
void MessagesViewController::takeVoiceMessages() {
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    OVAudioRecorder::sharedInstance().setSendAudio([weak](const std::string& path) {
        if (auto self = weak.lock()) self->sendAudio(path);
        else LUM_LOG_WARN("no conversation screen takes the voice message");
    });
}

void MessagesViewController::sendAudio(const std::optional<std::string>& path) {
    if (!path) return;
    // Checked before the copy, so a refused recording leaves nothing in the voice folder. The
    // alert shows the file name without its path.
    if (!check_file_size(*path)) {
        alert_bad_files({fs::path(*path).filename().string()});
        return;
    }
    const std::string fileName = voiceFileName();
    const fs::path folder = cards().getFolderPathForFileType(kVoiceFolderKind);
    std::error_code error;
    // The error_code overloads report instead of throwing. copy_file sets the same variable anew,
    // so the one check below serves both calls: a folder that could not be made shows up as a
    // failed copy.
    fs::create_directories(folder, error);
    fs::copy_file(*path, folder / fileName, fs::copy_options::overwrite_existing, error);
    if (error) LUM_LOG_ERROR("Copy audio file from direct to direct error, %s", error.message().c_str());
    if (!dialog_) return;

    const std::string own = ownId();
    lumMessage message = lumMessage::initAudioMessageWithContent(fileName, own);
    // Stamped in milliseconds, as every other own message is.
    message.mCreateTime = sqlBase::getCurrentTimeMsg();
    message.mFromUUID = own;
    // wType picks the addressing: 1 fills mToUUID with the peer, 2 and 3 fill mToGroupUUID from
    // the conference. With another value, such as 0, the method ends without a message or a row.
    if (dialog_->wType == 1) {
        const std::optional<std::string> addressee = oneToOneAddressee();
        if (!addressee) {
            LUM_LOG_WARN("the conversation has no peer: the voice message is not sent");
            return;
        }
        message.mToUUID = addressee;
        message.mIsGroupChat = 0;
    } else if (dialog_->wType == 2 || dialog_->wType == 3) {
        const auto& conference = dialog_->conference;
        if (!conference || !conference->groupUuid || conference->groupUuid->empty()) {
            LUM_LOG_WARN("the group conversation has no group: the voice message is not sent");
            return;
        }
        message.mToGroupUUID = conference->groupUuid;
        message.mFromUserId = own;
        // wType 2 gives 0 here, the same flag a one-to-one message carries, so the flag alone
        // doesn't tell a group message from a private one; mToGroupUUID does.
        message.mIsGroupChat = dialog_->wType == 3 ? 1 : 0;
    } else {
        return;
    }
    // Encoded after the sender and addressee fields are set, since the text has to contain them. A
    // message that can't be encoded gets no row.
    const std::optional<std::string> json = message.encodeToString();
    if (!json) {
        LUM_LOG_ERROR("the voice message has no wire form and is not sent");
        return;
    }
    auto item = fileServiceItem(message, nullptr);
    if (!item) return;
    // postToGroup is later handed nothing but the item, so the encoded text is put on it here,
    // before the upload can finish.
    item->setSentJson(*json);
    item->setDelivery(MessageTableItem::Delivery::Sending);
    uploadVoice(fileName, item, message);
}

// Runs once per attempt. A retry comes back with the same file name, row and message, so it makes
// neither a second copy nor a second row.
void MessagesViewController::uploadVoice(const std::string& fileName, const MessageTableItemPtr& item,
                                         const lumMessage& message) {
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    auto dialog = dialog_;
    cards().uploadImageFileASI(
        fileName, 0, kVoiceFolderKind, ownId(),
        [weak, item, message, dialog, fileName](const std::string&, const std::optional<FileStoreError>& error) {
            auto self = weak.lock();
            if (error) {
                LUM_LOG_ERROR("Upload image failed, error: %s %d", error->domain.c_str(), error->code);
                // The retry closure holds the screen weakly too, so a failed row waiting for its
                // retry doesn't keep a closed conversation screen alive.
                if (self) self->uploadFailed(item, [weak, item, message, fileName] {
                    if (auto again = weak.lock()) again->uploadVoice(fileName, item, message);
                });
                return;
            }
            LUM_LOG_INFO("Upload audio successful");
            // The conversation may have changed during the upload: send to the one recorded in.
            if (!self || self->dialog_ != dialog) {
                LUM_LOG_WARN("the conversation changed during the upload: the voice message is not sent");
                // The closure shares ownership of the row, so it can be marked as failed even when
                // the screen itself is gone.
                item->setDelivery(MessageTableItem::Delivery::Failed);
                return;
            }
            // sendAudio lets just 1, 2 and 3 through, so the else branch stands for both group
            // kinds.
            if (dialog->wType == 1) self->postOneToOne(item, message, kVoiceMessageType);
            else self->postToGroup(item);
            Notification::performData(WHATSUP_UPDATE);
        });
}

}  // namespace lumoro
