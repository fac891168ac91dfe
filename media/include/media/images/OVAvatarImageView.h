#pragma once
// The round picture that stands for a person or a group chat: the record's
// photo when it has one, otherwise its initials on a colour gradient chosen
// from its id. Finished pictures are kept per preset size in process-wide
// caches keyed by a hash (of the photo location or of the initials), so a row
// shown again needs no drawing; drawing and decoding run on a global queue
// and the result is shown on the main queue only while `currentHash` still
// names it. The drawing reads nothing of the view: its size, font and colour
// are read on the main thread. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "uikit/images/BTRImageView.h"
#include "uikit/images/DownloadItem.h"
#include "uikit/images/ImageCache.h"
#include "uikit/images/SVFileLocation.h"

namespace lumoro {

// What the avatar needs of a user or a group chat.
struct AvatarRecord {
    int32_t n_id = 0;
    std::string first_name;
    std::string last_name;
    std::string title;  // group chats
    SVPictureLocationPtr photo_small;
    SVPictureLocationPtr photo_big;
};
using AvatarRecordPtr = std::shared_ptr<AvatarRecord>;

class OVAvatarImageView : public BTRImageView {
public:
    enum Kind : int32_t { User = 0, Chat = 1, Text = 2 };
    static constexpr int32_t kNotificationsUserId = 777000;

    // Follows the event bus from the start: photo and name changes of the
    // user shown ("USER_UPDATE_PHOTO", "USER_UPDATE_NAME") and photo and
    // title changes of the chat shown ("CHAT_UPDATE_PHOTO", "CHAT_UPDATE_TITLE").
    explicit OVAvatarImageView(plat::Rect frame = {});
    ~OVAvatarImageView() override;

    // The presets: frame, the per-size cache they share and their font.
    static std::shared_ptr<OVAvatarImageView> standartTableAvatar();                 // 50 points
    static std::shared_ptr<OVAvatarImageView> standartNewConversationTableAvatar();  // 44
    static std::shared_ptr<OVAvatarImageView> standartMessageTableAvatar();          // 36
    static std::shared_ptr<OVAvatarImageView> standartUserInfoAvatar();              // 130, large photo
    static std::shared_ptr<OVAvatarImageView> standardConfAvatar();                  // 80, large photo

    // The same id as shown does nothing.
    void setUser(AvatarRecordPtr user, bool animated = false);
    void setChat(AvatarRecordPtr chat, bool animated = false);
    // The same text as shown does nothing.
    void setText(const std::string& text);
    void rebuild(bool animated);
    // A view that was given its first size (or one after none) rebuilds: a
    // view without a size draws nothing and caches nothing.
    void setFrame(const plat::Rect& frame) override;

    // The initials (or the text) drawn on the colour of `colorIndex` (-1: a
    // grey ring and grey text), made round at the view's size. Main thread:
    // the view's own drawing reads its size there and draws on the global queue.
    plat::ImagePtr generateTextAvatar(int32_t colorIndex, const std::string& text, int32_t kind) const;
    // The placeholder text of a user: two initials, "A" without any name.
    static std::string userInitials(const AvatarRecord& user);
    // The colour index of a record id for the signed-in account's call id
    // (0 to 7; -1 for id -1), remembered for the process.
    static int32_t colorIndexForId(int32_t id);
    // Where the signed-in account's call id comes from (the session store).
    static void setCallIdSource(std::function<std::string()> source);
    static plat::Color gradientTop(int32_t index);
    static plat::Color gradientBottom(int32_t index);

    int32_t kind() const { return kind_; }
    const AvatarRecordPtr& record() const { return record_; }
    const plat::Font& avatarFont() const { return font_; }
    bool takeBigPhoto() const { return takeBigPhoto_; }
    const std::string& text() const { return text_; }
    uint64_t currentHash() const { return currentHash_; }
    const ImageCachePtr& cacheDictionary() const { return cacheDictionary_; }
    void setCacheDictionary(ImageCachePtr cache) { cacheDictionary_ = std::move(cache); }
    void setAvatarFont(plat::Font font) { font_ = std::move(font); }
    void setOffsetTextY(int32_t offset) { offsetTextY_ = offset; }
    void setTakeBigPhoto(bool big) { takeBigPhoto_ = big; }
    bool isNeedPlaceholder() const { return isNeedPlaceholder_; }
    void setIsNeedPlaceholder(bool need) { isNeedPlaceholder_ = need; }
    SVPictureLocationPtr fileLocation() const { return takeBigPhoto_ ? fileLocationBig_ : fileLocationSmall_; }
    const DownloadItemPtr& downloadItem() const { return downloadItem_; }
    // Told of every picture the view shows, for owners that show it elsewhere
    // too (a toolbar button).
    void setImageChangedHandler(std::function<void(const plat::ImagePtr&)> handler) { imageChanged_ = std::move(handler); }
    // A picture its owner has for the record shown (the signed-in user's
    // head image, a photo just uploaded): shown at once and kept over the
    // initials and photos drawn later, until another record is set.
    void setOwnPicture(const plat::ImagePtr& picture);
    const plat::ImagePtr& ownPicture() const { return ownPicture_; }

    // A change of the record shown: rebuilt (keeping the old picture until the
    // new one is ready) when its photo changed, or when it has none and the
    // text shown is not the one the record gives.
    void recordChanged(Kind kind, const AvatarRecordPtr& changed, const std::string& fullText);

    // The process-wide photo caches (unrounded photos by location hash).
    static ImageCache& photosSmallCache();
    static ImageCache& photosBigCache();

private:
    static std::shared_ptr<OVAvatarImageView> preset(plat::Rect frame, const ImageCachePtr& cache, plat::Font font);
    void setRecord(Kind kind, AvatarRecordPtr record, bool animated);
    void show(const plat::ImagePtr& image);
    void startDownload(const SVPictureLocationPtr& location, uint64_t key, bool animated);
    void downloadCompleted(const DownloadItemPtr& item, uint64_t key, bool animated);
    void drawTextPicture(uint64_t key);
    void textPictureDrawn(const plat::ImagePtr& picture, plat::Size drawnSize, uint64_t key);
    std::string placeholderText() const;

    Kind kind_ = User;
    AvatarRecordPtr record_;
    std::string text_;
    plat::Font font_ = plat::Font::named("HelveticaNeue", 12);
    int32_t offsetTextY_ = 0;
    bool takeBigPhoto_ = false;
    bool isNeedPlaceholder_ = true;
    bool waitsForSize_ = false;  // rebuilt with no size: rebuilds again once it has one
    ImageCachePtr cacheDictionary_;
    SVPictureLocationPtr fileLocationBig_;
    SVPictureLocationPtr fileLocationSmall_;
    DownloadItemPtr downloadItem_;
    DownloadEventListenerPtr downloadListener_;
    uint64_t currentHash_ = 0;
    std::function<void(const plat::ImagePtr&)> imageChanged_;
    plat::ImagePtr ownPicture_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};
using OVAvatarImageViewPtr = std::shared_ptr<OVAvatarImageView>;

}  // namespace lumoro
