#pragma once
// The business-card helper: one per process. It knows the numbered local
// folders of the application (business cards, message media, templates, QR
// codes, avatars, ...), turns cards into their card files and message texts,
// moves card and message files through the cloud file store, receives the
// cards and files that chat messages announce, and holds the session's
// company directory with its user lookups and cached pictures.
//
// Main thread only, except `getUserInfo`, `companyDirectory` and the small
// utilities, which any thread may call: the directory is an immutable
// snapshot that a replacement never changes under a reader.
//
// The helper implements the narrow links the layers below it ask for: the
// REST client's local folders, the store's card directory and receiver of
// announced files, and the session's directory holder.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bizcard/LocationProvider.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/core/Value.h"
#include "service/LocalFolderSet.h"
#include "store/MessageLinks.h"
#include "store/UserLocation.h"
#include "store/lumBizcardRecord.h"
#include "store/lumBizcardTemplate.h"
#include "store/lumMessage.h"

namespace lumoro {

class DecodedPictures;

class HttpClient;
class bizcardRestfullAPI;
class lumRestfulAPI;
class qorbUtils;
class sqlBase;
struct FileStoreError;

// The default centre's names of a received card.
inline constexpr const char* kOnReceiveBizcard = "ONRECEIVEBIZCARD";
inline constexpr const char* kOnBizcardChanged = "ONBIZCARDCHANGED";

class businessCardUtils : public LocalFolderSet,
                          public DirectoryHolder,
                          public ReceivedFileHandler,
                          public CardDirectory {
public:
    // The folder kinds.
    static constexpr int kCardFiles = 1, kVoiceMessages = 2, kChatImages = 3, kQrcodes = 4, kTemplates = 5,
                         kAvatars = 6, kGroups = 7, kDownloads = 12, kDocuments = 13;

    // What the helper works with; the shared helper gets the process's own.
    struct Parts {
        std::filesystem::path applicationFolder;  // "<data folder>/Lumoro Phone"
        std::filesystem::path downloadsFolder;    // the user's Downloads folder
        std::filesystem::path resourceFolder;     // the bundle's resources
        qorbUtils* fileStore = nullptr;
        lumRestfulAPI* api = nullptr;
        bizcardRestfullAPI* cards = nullptr;
        std::function<sqlBase*()> store;  // the local store, once it is open
        HttpClient* http = nullptr;
        std::function<std::string()> callId;  // the session's call id
    };

    using Flag = std::function<void(bool)>;
    using IntFlag = std::function<void(int)>;
    using FileDone = std::function<void(const std::string& name, const std::optional<FileStoreError>& error)>;
    using TemplatesDone = std::function<void(const std::vector<lumBizcardTemplate>& templates)>;
    using JsonDone = std::function<void(const std::optional<plat::Value>& json, const std::optional<std::string>& error)>;

    // The one helper; the first call makes the twelve kind folders.
    static businessCardUtils& shareMyBizcardUtils();

    explicit businessCardUtils(Parts parts);
    ~businessCardUtils() override;
    businessCardUtils(const businessCardUtils&) = delete;
    businessCardUtils& operator=(const businessCardUtils&) = delete;

    // ---- Folders and files ---------------------------------------------------
    std::filesystem::path getFolderPathForFileType(int kind) const;
    std::filesystem::path getFolderPathWithLocalFolder(const std::string& folderName) const;
    void createFolderIfNotExist(const std::string& folderName) const;
    void createLocalFileBucket() const;
    // LocalFolderSet
    std::filesystem::path folderPathForFileType(int kind) const override { return getFolderPathForFileType(kind); }
    // <folder of kind>/<name>; none for a name that is not a bare file name
    // ("/", "\\", "..", control characters) or an unknown kind.
    std::optional<std::filesystem::path> fileInKind(const std::string& name, int kind) const;
    // Compact JSON, written atomically; false when not written.
    bool writeDictionaryAsJsonToFile(const plat::Value& dictionary, const std::string& name, int kind) const;
    std::optional<plat::Value> readDictionaryFromJsonFile(const std::string& name, int kind) const;
    // Removes the named file of a kind folder; false when there was none.
    bool deleteFileInKind(const std::string& name, int kind) const;
    void deleteUserDomainFile(const std::string& loginIdentifier) const;
    static bool dataIsValidJPEG(const std::string& bytes);

    // The user's Documents folder, where the card service reads card files from.
    // Names are bare file names: a name with a folder part touches nothing.
    // A dictionary property list in a kind folder; none when missing or no such list.
    std::optional<plat::Value> getDictionaryFromFile(const std::string& name, int kind) const;
    // Removes the file ("Unable to move file: %@" when that fails).
    void deleteFileFromDocumentFolder(const std::string& name) const;
    // Removes the file; "Can not find file to delete, %@." when there is none.
    void removeFileFromDocumentDirectory(const std::string& name) const;
    // Renames the file to "<name>.bak"; an existing backup makes the rename fail (logged).
    void moveFileFromDocumentDirectoryToBackup(const std::string& name) const;

    // ---- Card files and message texts ---------------------------------------------
    plat::Value generateBizcardDictionary(lumBizcardRecord& card, bool anonymous) const;
    std::optional<std::string> generateBizcardString(lumBizcardRecord& card, bool anonymous) const;
    // Writes the card file into the card folder; the file name either way.
    std::string saveBizcardToFile(lumBizcardRecord& card, bool anonymous) const;
    static std::optional<plat::Value> parseStringAsBizcardMessage(const std::string& text);
    static std::optional<std::string> generateMessageString(const lumBizcardRecord& card, const std::string& action,
                                                            const std::optional<plat::Value>& originCard);
    static std::optional<std::string> generateFileMessage(const std::string& name, const std::string& type);
    static std::optional<plat::Value> parseStringAsFileMessage(const std::string& text);
    // Removes the local file a stored message names (kind folders only).
    void deleteMessageFileIfExist(const std::string& messageText) const;
    static std::string generateBizcardUUID();
    static std::string generateImageMessageUUID();
    static std::string generateFileMessageUUID();
    static std::string generateVoiceMessageUUID();
    static std::string generateAppDeviceUUID();
    // Neither sends anything: the first answers true, the second false.
    bool sendBizcardNotificationMessage(const lumMessage& /*message*/, const lumBizcardRecord& /*card*/) { return true; }
    bool sendOrgMembershipAcceptMessage(const plat::Value& /*object*/) { return false; }

    // ---- Templates and the card layout ---------------------------------------------
    // The local list at once; `done` with the refreshed list after a good download.
    std::vector<lumBizcardTemplate> downloadTemplatesJson(TemplatesDone done);
    void downloadTemplateJson(const std::string& name, JsonDone done);
    std::optional<plat::Value> getLocalTemplateJson(const std::string& name) const;
    // The template's first card layout filled with the person; none without one.
    static std::optional<plat::Value> populateBizcard(const plat::Value& person, plat::Value templateLayout);

    // ---- The file store ---------------------------------------------------------------
    qorbUtils& getBaseS3() const;
    std::string getImageFileDownloadRoot();
    void uploadImageFileASI(const std::string& name, int category, int kind, const std::string& key, FileDone done);
    void uploadImageFileASI(const std::string& name, const std::string& data, const std::string& directory, int number,
                            const std::string& key, FileDone done);
    // The file at `source` uploaded sealed under `name`, read from disk as it
    // goes out (documents, which may be large).
    void uploadFileFromPath(const std::string& name, const std::filesystem::path& source, int number,
                            const std::string& key, FileDone done);
    // Fetches a named file into its kind folder; `done` once: YES, or NO.
    void downloadImage(const std::string& name, int category, int kind, const std::string& key, Flag done);
    static std::string contentTypeForUpload(const std::string& name);
    static bool Contains(const std::string& needle, const std::string& haystack);
    static std::string generateNextVersionFilename(const std::string& name);
    static std::string getFilenamePartWithoutVersion(const std::string& name);
    static std::string getBizcardUUIDFromImageFilename(const std::string& name);
    static std::string getBizcardThumbnailFilename(const std::string& name);
    void downloadAndSaveOwnCard(const plat::Value& request);
    // Saves one of the user's own cards (its card file in the Documents
    // folder) on the card service; the outcome is only logged.
    void saveBizcardToCloudDB(const std::string& cardFile);
    // Asks the card service whether it knows the own card, and saves it there
    // when it does not (the file store's check of its three files answers nothing).
    void checkMyBizcardIntegraty(const lumBizcardRecord& card);
    // These do nothing.
    void checkAllMyBizcardIntegraty() {}
    void downloadAndSaveNewerVersionOfOwnCard(const lumBizcardRecord& /*card*/, const std::string& /*cardId*/) {}
    void checkMyBox(const plat::Value& /*argument*/) {}
    // Fetches a URL into a local path (never a path ending in "Documents");
    // `done` with no error, or the failure. The path must be the caller's own.
    using UrlDone = std::function<void(const std::optional<std::string>& error)>;
    void downloadImageFile(const std::filesystem::path& path, const std::string& url, UrlDone done);
    // Fetches a URL, percent-escaped first, into a local path, as downloadImageFile does.
    void downloadFile(const std::filesystem::path& path, const std::string& url, UrlDone done);
    // Asks the card service for a QR code of the card, fetches its picture
    // into the QR folder and uploads it to the file store (category 1 under
    // `key`); answers the picture's file name at once. `done` gets a failed
    // fetch or a picture that does not load, or none once the upload has
    // ended (its outcome is only logged); a refused request ends silently.
    std::string generateBizcardQrcode(const std::optional<std::string>& name, const std::string& key, UrlDone done);

    // ---- Received cards and files (ReceivedFileHandler) -------------------------------
    // Fetches the card's files (key: the message content) and stores the card;
    // the completion once, after the last download: 1 when stored, else 0.
    void receiveBizcard(const lumMessage& message, ReceiveCallback callback) override;
    // Fetches the file (key: the sender) into its kind folder, a document into
    // the documents folder under a name of its own there (ReceivedDocuments); 1 or 0.
    // A document announced larger than the automatic downloads' limit of the
    // settings is not fetched: it waits for the user's "Download" (1).
    void receiveFileMessage(const lumMessage& message, ReceiveCallback callback) override;
    // The user's "Download" of a received document, of any size: fetched as
    // above while the disk has room for it; how it goes is told through
    // DocumentDownloads.
    void downloadDocumentOf(const lumMessage& message);
    void notifyBizcardDownloaded(const lumMessage& message) const;
    // The content type and kind folder of a message file, told by its name:
    // ".jpg" an image (3), ".m4a" a voice message (2), else a document (13).
    static std::pair<std::string, int> messageFileKind(const std::string& name);
    void downloadAndSaveOrgMemberCard(const std::string& file, const std::string& headImage, const std::string& image,
                                      const std::string& orgUuid, bool isNew);
    // Fetches the pictures of the cards whose picture or head picture is
    // missing from the card folder (the card file itself is only logged).
    void checkBizcardForMissingFiles(const std::vector<lumBizcardRecord>& cards);
    void freshOrgMembers(const plat::Value& /*object*/) {}

    // ---- CardDirectory ------------------------------------------------------------------
    std::optional<CardFace> cardByUUID(const std::string& uuid) override;
    std::optional<std::string> userIdWithUUID(const std::string& uuid) override;

    // ---- The directory (DirectoryHolder) ---------------------------------------------------
    std::shared_ptr<lumCompanyDirectory> companyDirectory() const override;
    void setCompanyDirectory(std::shared_ptr<lumCompanyDirectory> directory) override;
    std::shared_ptr<lumDirectoryUser> getUserInfo(const std::string& key) override;
    void getGroupInfo(const std::string& groupId, GroupAnswer answer) override;
    plat::ImagePtr getDirectoryImageFromFileOrDownload(const std::string& path, ImageAnswer answer) override;
    void refreshCompanyDirectory(Done done) override;
    void getCompanyDirectory(Done done) override;
    void clear() override;
    void refreshPbxLumoroUserInfo(const std::string& callId, IntFlag done);
    std::shared_ptr<const DirectoryUserRecord> mLumoroUserInfo() const;
    void setMLumoroUserInfo(std::shared_ptr<const DirectoryUserRecord> user);
    // The cache file of a directory path: <kind 1>/<md5 of path><extension>.
    std::filesystem::path directoryPictureFile(const std::string& path) const;
    std::string getUserHeadImageURL(const std::string& path) const;

    // ---- Inbox and badges ---------------------------------------------------------------------
    void loadInboxItems(const plat::Value& brief);
    std::optional<std::string> lookupInboxUUID(const std::string& uuid) const;
    std::optional<std::string> getUserIdWithUUID(const std::string& uuid) const { return lookupInboxUUID(uuid); }
    std::string getBizcardUUIDByUserid(const std::string& userId) const;
    static std::optional<std::string> getBadgeString(int kind);
    static int getBadgeCount(int kind) { return 1; }

    // ---- Group notices and share records ------------------------------------------------------
    // Tells a card group of the user's answer ("accept", "reject", "removegroup").
    void notifyGroupInviteAccepted(const std::string& groupUuid) { notifyGroup(groupUuid, "accept", "notifyGroupInviteAccepted"); }
    void notifyGroupWithdraw(const std::string& groupUuid) { notifyGroup(groupUuid, "reject", "notifyGroupWithdraw"); }
    void notifyGroupRemove(const std::string& groupUuid) { notifyGroup(groupUuid, "removegroup", "notifyGroupRemove"); }
    // The share records of one card: ("records", none), or (none, none) for
    // a refused or unexpected reply; a transport failure only logs.
    using RecordsDone = std::function<void(const std::optional<plat::Value>& records)>;
    bool getBizcardShareRecords(const std::string& cardName, RecordsDone done);
    // The cards the user has shared: the reply's "data" inside "response", or
    // none for a refused reply or one without it; a transport failure only logs.
    using SharedCardsDone = std::function<void(const std::optional<plat::Value>& data,
                                               const std::optional<std::string>& error)>;
    bool getBizcardShareRecords(SharedCardsDone done);
    // Suggestions go nowhere: nothing is sent and `done` is never called.
    void postSuggestion(const std::string& /*suggestion*/, const Flag& /*done*/) {}

    // ---- Group pictures ------------------------------------------------------------------------
    // The group's composed picture when it is cached (<kind 1>/<md5 of the
    // UUID>.jpg). Else none now: the pictures of the first nine members
    // (their directory head pictures, or the default picture) are fetched,
    // composed off the main thread and cached, and `done` gets the picture
    // on the main thread (none with fewer than two members).
    plat::ImagePtr getGroupUIImageWithUuid(const std::string& groupUuid, const std::vector<std::string>& members,
                                           ImageAnswer done);
    std::filesystem::path groupPictureFile(const std::string& groupUuid) const;
    // The picture URLs of the first nine members, in member order.
    std::vector<std::string> groupPictureURLs(const std::vector<std::string>& members);

    // ---- QR pictures ---------------------------------------------------------------------------
    // The QR picture in the QR folder when it loads; else none now, and when
    // the file store gives it (category 1 under `key`), `done` with it.
    plat::ImagePtr getQrcodeFromFileOrDownload(const std::string& name, const std::string& key, ImageAnswer done);

    // Does nothing and answers none.
    plat::ImagePtr downloadAndSaveQrcode(const std::string& /*name*/, const std::string& /*key*/, const UrlDone& /*done*/) {
        return nullptr;
    }

    // ---- Pictures of people and cards -------------------------------------------------------------
    // The JPEG picture of a kind folder's file ("Image corrupted" for a file
    // that is no JPEG); none when there is no such picture.
    plat::ImagePtr getNSImageFromFile(const std::string& name, int kind) const;
    // The same, or none now and, when the file store gives the file (under
    // `key`, from the category's folder, or the name's with none), `done` with it.
    static constexpr int kHeadImageCategory = 2, kTemplateCategory = 7;
    plat::ImagePtr getNSImageFromFileOrDownload(const std::string& name, const std::string& key, int kind,
                                                ImageAnswer done, int category = 0);
    // A user's head picture: their card's in the card folder, else
    // "<user id>_head.jpg" in the avatar folder, both keyed by the user id.
    plat::ImagePtr getNSImageOfHeadImageFromUserIdOrDownload(const std::string& userId, ImageAnswer done);
    // The signed-in account's banner: the named image of that name, else its
    // picture in the template folder.
    plat::ImagePtr getDefaultBanner(ImageAnswer done);

    // ---- Avatars --------------------------------------------------------------------------------
    std::optional<plat::Value> getAvatarsFromFile() const;
    // The local list at once; `done` with the refreshed one after a good download.
    std::optional<plat::Value> getAvatarsFromFileAndFromS3(std::function<void(const std::optional<plat::Value>&)> done);
    // The avatar picture when it is in its folder; else none now, and `done`
    // with the picture once downloaded.
    plat::ImagePtr getAvatarImageFromFileOrDownload(const std::string& name, ImageAnswer done);

    // ---- Location -------------------------------------------------------------------------------
    // None: updates and geocoding do nothing (the program installs none).
    void setLocationProvider(LocationProvider* provider) { location_ = provider; }
    // Starts updates (accuracy ten metres, distance filter 50 metres); YES.
    bool updateLocation(const std::string& name, int32_t expiresSeconds, Flag callback);
    // The same with 600 seconds; NO.
    bool updateLocation(const std::string& name, Flag callback);
    void stopUpdateLocation();
    // The location manager's report: the locations are not kept.
    void locationManagerDidUpdateLocations(const std::vector<UserLocation>& /*locations*/) {}
    // These keep nothing: YES, no effect; the pin operations store nothing and read none.
    bool revokeUpdate(const Flag& /*done*/) { return true; }
    void pinToLocation() { setPinLocationInfo(kPinSeconds); }
    void setPinLocationInfo(int32_t /*seconds*/) {}
    void unpinToLocation() {}
    std::optional<plat::Value> getPinLocationInfo() const { return std::nullopt; }
    static constexpr int32_t kPinSeconds = 10800;
    bool isUpdatingLocation() const { return updatingLocation_; }
    // Fills the record's address from its coordinates; `done` with YES, or
    // NO on an error; an answer without a place changes nothing and says nothing.
    void getLocationInfo(const std::shared_ptr<UserLocation>& location, Flag done);
    // Keeps a pinned location in the user defaults ("latitude", "longtitude", "expiration").
    void setPinLocationInfo(float latitude, float longitude, int32_t expiration) const;
    void getPeopleNearBy(int32_t radius, std::function<void(const plat::Value&, const std::optional<std::string>&)> done);

    // ---- Small utilities ----------------------------------------------------------------------
    static std::string getUUID();
    static std::string formatNameString(const std::optional<std::string>& first, const std::optional<std::string>& middle,
                                        const std::optional<std::string>& last);
    static std::string genRandStringLength(int length);
    static std::string platformString();
    static bool NSStringIsValidEmail(const std::string& text);
    static std::string formatPhoneNumber(const std::string& number);

    std::string mLoginuuid;
    int64_t mHostStatus = 0;

    struct DirectorySnapshot;
    struct ReceivedCard;

private:
    void handleDirectoryReply(const std::string& callId, const plat::Value& reply,
                              const std::optional<std::string>& error, const Done& done);
    void fetchDirectoryPicture(const std::string& path, const std::filesystem::path& file);
    void downloadCardFile(const std::shared_ptr<ReceivedCard>& card, const std::string& name, int category,
                          bool isCardJson);
    void fetchLegacyFallback(const std::shared_ptr<ReceivedCard>& card, const std::string& name);
    void receiveDocument(const std::string& remoteName, const std::string& localName, const std::string& sender,
                         ReceiveCallback callback);
    void finishOne(const std::shared_ptr<ReceivedCard>& card);
    void postOnMain(const std::string& name, const plat::Value* userInfo) const;
    void notifyGroup(const std::string& groupUuid, const std::string& action, const char* operation);
    void composeGroupPicture(const std::string& groupUuid, const std::vector<std::string>& urls,
                             const std::filesystem::path& file);
    void answerGroupPicture(const std::string& groupUuid, const plat::ImagePtr& picture);
    void uploadQrcode(const std::string& name, const std::string& key, UrlDone done);

    sqlBase* store() const { return parts_.store ? parts_.store() : nullptr; }

    Parts parts_;
    std::string imageRoot_;
    mutable std::mutex directoryMutex_;
    std::shared_ptr<const DirectorySnapshot> directory_;
    std::shared_ptr<const DirectoryUserRecord> ownUser_;
    struct GroupRecord {
        bool answered = false;
        bool found = false;
        plat::Value reply;
        std::vector<GroupAnswer> waiting;
    };
    std::map<std::string, GroupRecord> groups_;
    // Directory pictures being fetched, with the answers waiting for them.
    std::map<std::string, std::vector<ImageAnswer>> picturesInFlight_;
    // Directory pictures whose fetch failed this session: not asked again.
    std::set<std::string> picturesFailed_;
    std::unique_ptr<DecodedPictures> decodedPictures_;
    // Group pictures being composed, by group UUID, with the answers waiting.
    std::map<std::string, std::vector<ImageAnswer>> groupPicturesInFlight_;
    std::unordered_map<std::string, std::string> inboxLookup_;
    LocationProvider* location_ = nullptr;
    bool updatingLocation_ = false;
    int32_t expiration_ = 0;
    std::string updateLocationName_;
    Flag updateCallback_;
    uint64_t session_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
