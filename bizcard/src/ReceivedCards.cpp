// Cards and files announced by chat messages: fetched from the file store
// into their kind folders, the card stored in the local card table, the
// screens told on the default centre.
//
// A card counts the downloads it started; only when the last of them has
// ended does it answer, once: 1 when its card file was stored, else 0. So
// a card is never announced before its card file is in, nor when that
// file failed.

#include <cstdlib>
#include <string_view>

#include "bizcard/businessCardUtils.h"
#include "ReceivedDocumentNotices.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/NotificationCenter.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MoveIntoPlace.h"
#include "platform/core/MainQueue.h"
#include "service/HttpClient.h"
#include "service/UrlEncoding.h"
#include "store/CardFolders.h"
#include "store/DocumentDownloads.h"
#include "store/ReceivedDocuments.h"
#include "store/SettingsArchiver.h"
#include "store/sqlBase.h"

namespace fs = std::filesystem;

namespace lumoro {

struct businessCardUtils::ReceivedCard {
    lumMessage message;
    ReceiveCallback callback;
    std::string key;
    int outstanding = 0;
    bool namesCardFile = false;
    bool stored = false;
    bool allArrived = true;
};

namespace {

bool named(const std::optional<std::string>& name) { return name && !name->empty(); }

// A document's name as it was sent: what its content ends with.
std::string documentLocalName(const lumMessage& message) {
    const std::string content = message.mContent.value_or("");
    const size_t colon = content.rfind(':');
    return colon == std::string::npos ? content : content.substr(colon + 1);
}

// The size a document's content announces ("E-FILE-SIZE:20.00M ..." in
// millions of bytes, "...KB" in thousands); none when it says none.
std::optional<uint64_t> announcedBytes(const std::string& content) {
    static constexpr std::string_view kSizePrefix = "E-FILE-SIZE:";
    if (content.compare(0, kSizePrefix.size(), kSizePrefix) != 0) return std::nullopt;
    const char* start = content.c_str() + kSizePrefix.size();
    char* end = nullptr;
    const double amount = std::strtod(start, &end);
    if (end == start || !(amount >= 0) || amount > 1e9) return std::nullopt;
    const std::string_view unit(end, content.size() - size_t(end - content.c_str()));
    if (unit.rfind("M", 0) == 0) return uint64_t(amount * 1e6);
    if (unit.rfind("KB", 0) == 0) return uint64_t(amount * 1e3);
    return std::nullopt;
}

// The card kind and store operation of an organisation card message type.
int32_t storeCard(sqlBase& store, const lumMessage& message, const std::string& file) {
    const std::string orgUuid = message.field("orguuid").value_or("");
    const bool isNew = message.field("isnew") == std::optional<std::string>("YES");
    switch (message.mType) {
        case 4: store.saveReceiveOrgBizcard(file, bizcard_kind::kOrganisationInvitation); return 1;
        case 7: store.saveReceiveOrgBizcard(file, bizcard_kind::kOthersOrganisation); return 1;
        case 5: store.saveReceiveJoinOrgBizcard(file, bizcard_kind::kJoinInvitation, orgUuid); return 1;
        case 8: store.saveOrgMemberBizcard(file, bizcard_kind::kOrganisationMember, orgUuid, isNew); return 1;
        default: return store.saveReceiveBizcard(file);
    }
}

}  // namespace

std::pair<std::string, int> businessCardUtils::messageFileKind(const std::string& name) {
    if (name.find(".jpg") != std::string::npos) return {"image/jpeg", kChatImages};
    if (name.find(".m4a") != std::string::npos) return {"audio/m4a", kVoiceMessages};
    return {"file/file", kDocuments};
}

void businessCardUtils::postOnMain(const std::string& name, const plat::Value* userInfo) const {
    UserInfoPtr info = userInfo && userInfo->is_object() ? UserInfo::fromValue(*userInfo) : nullptr;
    plat::dispatchMain([name, info] { NotificationCenter::defaultCenter().post(name, {}, info); });
}

void businessCardUtils::notifyBizcardDownloaded(const lumMessage& message) const {
    postOnMain(kOnReceiveBizcard, &message.mFields);
}

void businessCardUtils::receiveBizcard(const lumMessage& message, ReceiveCallback callback) {
    auto card = std::make_shared<ReceivedCard>();
    card->message = message;
    card->callback = std::move(callback);
    card->key = message.mContent.value_or("");
    struct Wanted {
        std::optional<std::string> name;
        int category;
        bool isCardJson;
    };
    std::vector<Wanted> wanted;
    wanted.push_back({message.mFilename, 0, true});
    if (named(message.mImage)) wanted.push_back({getBizcardThumbnailFilename(*message.mImage), 0, false});
    wanted.push_back({message.mImage, 0, false});
    wanted.push_back({message.mHeadImage, 2, false});
    std::vector<Wanted> started;
    for (const Wanted& file : wanted) {
        if (!named(file.name)) continue;
        if (!fileInKind(*file.name, kCardFiles)) {
            LUM_LOG_ERROR("get bizcard file failed. a name of %zu characters is no file name", file.name->size());
            if (file.isCardJson) card->namesCardFile = true;  // named, so the card cannot be stored
            card->allArrived = false;
            continue;
        }
        if (file.isCardJson) card->namesCardFile = true;
        started.push_back(file);
    }
    card->outstanding = static_cast<int>(started.size());
    if (started.empty()) {
        finishOne(card);  // answers at once (from the main queue): nothing could be fetched
        return;
    }
    for (const Wanted& file : started) downloadCardFile(card, *file.name, file.category, file.isCardJson);
}

void businessCardUtils::downloadCardFile(const std::shared_ptr<ReceivedCard>& card, const std::string& name,
                                         int category, bool isCardJson) {
    std::weak_ptr<int> alive = alive_;
    auto arrived = [this, alive, card, name, isCardJson](const plat::Value&, const std::optional<FileStoreError>& error) {
        if (alive.expired()) return;
        if (error) {
            if (isCardJson) {
                LUM_LOG_ERROR("get bizcard file failed. %s (%d)", error->domain.c_str(), error->code);
                card->allArrived = false;
                finishOne(card);
            } else {
                LUM_LOG_ERROR("get bizcard image failed. %s (%d)", error->domain.c_str(), error->code);
                fetchLegacyFallback(card, name);
            }
            return;
        }
        if (isCardJson && store()) {
            card->stored = storeCard(*store(), card->message, name) > 0;
            if (card->stored) postOnMain(kOnBizcardChanged, nullptr);
        }
        finishOne(card);
    };
    const std::string type = isCardJson ? "text/json" : "image/jpeg";
    if (category > 0)
        getBaseS3().downloadFile(name, type, kCardFiles, category, card->key, arrived);
    else
        getBaseS3().downloadFile(name, type, kCardFiles, card->key, arrived);
}

// A picture the file store could not give is asked of the legacy picture
// host, into the card folder under its own (bare) name; only a complete 2xx
// answer is kept.
void businessCardUtils::fetchLegacyFallback(const std::shared_ptr<ReceivedCard>& card, const std::string& name) {
    const std::optional<fs::path> file = fileInKind(name, kCardFiles);
    const std::string root = getImageFileDownloadRoot();
    if (!file || root.empty() || !parts_.http) {
        card->allArrived = false;
        finishOne(card);
        return;
    }
    HttpRequest request;
    request.url = root + url::encodeComponent(name);
    request.downloadFile = file->string() + ".fallback";
    request.timeoutSeconds = 60;
    std::weak_ptr<int> alive = alive_;
    parts_.http->start(std::move(request), [this, alive, card, file = *file](const HttpResponse& response,
                                                                           const std::optional<RestError>& error) {
        const fs::path partial = file.string() + ".fallback";
        std::error_code failed;
        bool kept = !error && response.status >= 200 && response.status < 300;
        if (kept) plat::moveIntoPlace(partial, file, failed);
        if (!kept || failed) fs::remove(partial, failed);
        if (alive.expired()) return;
        if (!kept) card->allArrived = false;
        finishOne(card);
    });
}

void businessCardUtils::finishOne(const std::shared_ptr<ReceivedCard>& card) {
    if (card->outstanding > 0) --card->outstanding;
    if (card->outstanding > 0) return;
    const bool success = card->namesCardFile ? card->stored : card->allArrived;
    if (card->stored) notifyBizcardDownloaded(card->message);
    ReceiveCallback callback = std::move(card->callback);
    card->callback = nullptr;
    if (!callback) return;
    plat::dispatchMain([callback, success] { callback(success ? 1 : 0); });
}

void businessCardUtils::receiveFileMessage(const lumMessage& message, ReceiveCallback callback) {
    const std::string name = message.mFilename.value_or("");
    const auto [type, kind] = messageFileKind(name);
    const std::string localName = kind == kDocuments ? documentLocalName(message) : name;
    auto answer = [callback](const plat::Value&, const std::optional<FileStoreError>& error) {
        if (error)
            LUM_LOG_ERROR("downloading image from amazon s3 error, %s (%d)", error->domain.c_str(), error->code);
        else
            LUM_LOG_INFO("downloading image from amazon s3 successful.");
        if (callback) callback(error ? 0 : 1);
    };
    if (!fileInKind(name, kind) || !fileInKind(localName, kind)) {
        LUM_LOG_ERROR("downloading image from amazon s3 error, the message names no plain file (%zu, %zu characters)",
                      name.size(), localName.size());
        if (callback) plat::dispatchMain([callback] { callback(0); });
        return;
    }
    const std::string sender = message.mFromUserId.value_or("");
    if (kind == kDocuments) {
        const std::optional<uint64_t> bytes = announcedBytes(message.mContent.value_or(""));
        const int64_t limit = SettingsArchiver::instance().autoDownloadLimitSize();
        if (bytes && int64_t(*bytes) > limit) {
            LUM_LOG_INFO("the document %s of about %llu bytes waits for the user's Download: the automatic "
                         "downloads stop at %lld bytes", name.c_str(), static_cast<unsigned long long>(*bytes),
                         static_cast<long long>(limit));
            if (callback) plat::dispatchMain([callback] { callback(1); });
            return;
        }
        return receiveDocument(name, localName, sender, std::move(callback));
    }
    getBaseS3().downloadFile(name, type, kind, sender, answer);
}

void businessCardUtils::downloadDocumentOf(const lumMessage& message) {
    const std::string name = message.mFilename.value_or("");
    const std::string localName = documentLocalName(message);
    if (messageFileKind(name).second != kDocuments || !fileInKind(name, kDocuments) ||
        !fileInKind(localName, kDocuments)) {
        LUM_LOG_ERROR("a Download was asked for a message that names no document");
        return;
    }
    const fs::path folder = FileUtilsHost::current()->documentsFolder();
    const std::optional<uint64_t> bytes = announcedBytes(message.mContent.value_or(""));
    std::error_code unknown;
    const fs::space_info room = fs::space(folder, unknown);
    if (bytes && !unknown && room.available < *bytes) {
        LUM_LOG_WARN("the document %s of about %llu bytes is not downloaded: %llu bytes are free", name.c_str(),
                     static_cast<unsigned long long>(*bytes), static_cast<unsigned long long>(room.available));
        const std::string reason = "the disk has no room for it";
        DocumentDownloads::shared().end(name, reason);
        received_document_notices::notSaved(localName, reason);
        return;
    }
    LUM_LOG_INFO("the user's Download of the document %s starts", name.c_str());
    receiveDocument(name, localName, message.mFromUserId.value_or(message.mFromUUID.value_or("")), nullptr);
}

// A document goes to the user's documents folder, under a name of its own there.
void businessCardUtils::receiveDocument(const std::string& remoteName, const std::string& localName,
                                        const std::string& sender, ReceiveCallback callback) {
    ReceivedDocuments& documents = ReceivedDocuments::shared();
    if (documents.fileOf(remoteName)) {
        LUM_LOG_INFO("the document %s is already saved", remoteName.c_str());
        if (callback) plat::dispatchMain([callback] { callback(1); });
        return;
    }
    if (!DocumentDownloads::shared().begin(remoteName)) {
        LUM_LOG_INFO("the document %s is on its way already", remoteName.c_str());
        if (callback) plat::dispatchMain([callback] { callback(1); });
        return;
    }
    std::optional<ReservedDocument> reserved =
        documents.reserveOpen(FileUtilsHost::current()->documentsFolder(), localName);
    if (!reserved) {
        const std::string reason = "the documents folder has no room for it under its name";
        DocumentDownloads::shared().end(remoteName, reason);
        received_document_notices::notSaved(localName, reason);
        if (callback) plat::dispatchMain([callback] { callback(0); });
        return;
    }
    getBaseS3().downloadDocumentInto(
        remoteName, reserved->folder, reserved->name, sender,
        [callback, remoteName, localName, reserved = *reserved](const plat::Value&,
                                                                const std::optional<FileStoreError>& error) {
            std::error_code failed;
            if (error) {
                LUM_LOG_ERROR("downloading document from amazon s3 error, %s (%d)", error->domain.c_str(), error->code);
                reserved.folder->remove(reserved.name, failed);
                const std::string reason = error->domain == FileStoreError::kUnwritable
                                               ? "it could not be written into the documents folder"
                                               : "its download failed";
                DocumentDownloads::shared().end(remoteName, reason);
                received_document_notices::notSaved(localName, reason);
            } else {
                // Where it is now: the folder may have been moved while it arrived.
                const fs::path file = reserved.currentPath();
                LUM_LOG_INFO("the document %s is saved as %s", remoteName.c_str(), file.c_str());
                ReceivedDocuments::shared().remember(remoteName, file);
                DocumentDownloads::shared().end(remoteName, std::nullopt);
                if (reserved.folder->hasMoved())
                    received_document_notices::savedInAnotherFolder(localName, file);
                else if (reserved.name != localName)
                    received_document_notices::savedUnderAnotherName(localName, reserved.name);
            }
            if (callback) callback(error ? 0 : 1);
        });
}

void businessCardUtils::downloadAndSaveOrgMemberCard(const std::string& file, const std::string& headImage,
                                                     const std::string& image, const std::string& orgUuid, bool isNew) {
    lumMessage message;
    message.mType = 8;
    message.mFilename = file;
    message.mHeadImage = headImage;
    message.mImage = image;
    message.addField(orgUuid, "orguuid");
    message.addField(isNew ? "YES" : "NO", "isnew");
    receiveBizcard(message, [](int) {});
}

std::optional<CardFace> businessCardUtils::cardByUUID(const std::string& uuid) {
    if (!store() || uuid.empty()) return std::nullopt;
    std::optional<lumBizcardRecord> card = store()->getBizcardRecordByUUID(uuid);
    if (!card) return std::nullopt;
    return CardFace{card->displayName.value_or(""), card->headImage.value_or("")};
}

std::optional<std::string> businessCardUtils::userIdWithUUID(const std::string& uuid) { return lookupInboxUUID(uuid); }

}  // namespace lumoro
