/*
 * Shows a round avatar for a user, a chat or a plain text: the photo if there is one, otherwise
 * initials or a first character. Setters and update notifications lead to rebuild, which tries the
 * caches, shows something at once and then starts a download or a background drawing. Results
 * return to the main thread, fill the caches and are shown only if currentHash_ is still the key
 * they were made for. cacheDictionary_ holds rounded pictures, while the two shared photo caches
 * hold whole ones. View state belongs to the main thread.
 */
#include "media/images/OVAvatarImageView.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "foundation/DataEncoding.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/StringUtils.h"
#include "foundation/images/AttributedText.h"
#include "foundation/images/NamedImages.h"
#include "media/images/AvatarRecordOf.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "schema/Schema.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/images/OVImageUtils.h"

namespace lumoro {

namespace {

// Kept by the per-size caches under this key: the grey placeholder.
constexpr uint64_t kPlaceholderKey = static_cast<uint64_t>(-1);

constexpr uint32_t kGradients[6][2] = {
    {0xFF516A, 0xFF885E}, {0xFFA85C, 0xFFCD6A}, {0x54CB68, 0xA0DE7E},
    {0x2A9EF1, 0x72D5FD}, {0x6C65F9, 0x84B2FD}, {0xD575EA, 0xE0A8F1},
};

// Splits 0xRRGGBB into its channels: 0xFF516A gives 255, 81 and 106.
plat::Color colorOf(uint32_t rgb) {
    return plat::Color::rgb255((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Guards both colorIds and callIdSource, because the stored indexes depend on the source.
std::mutex gColorLock;
std::map<int32_t, int32_t>& colorIds() {
    static auto* ids = new std::map<int32_t, int32_t>();
    return *ids;
}
std::function<std::string()>& callIdSource() {
    static auto* source = new std::function<std::string()>();
    return *source;
}

// Views that ask with the same name share one cache, kept for the life of the program. No lock is
// taken, so calls belong on one thread.
ImageCachePtr sizeCache(const char* name) {
    static auto* caches = new std::map<std::string, ImageCachePtr>();
    auto& cache = (*caches)[name];
    if (!cache) cache = std::make_shared<ImageCache>();
    return cache;
}

// The first UTF-8 character of a text (a single unit of the text, as shown).
std::string firstCharacter(const std::string& text) {
    if (text.empty()) return {};
    size_t length = 1;
    // The lead byte tells the length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four. It is read as
    // unsigned because a signed char would make these values negative and each test fail. A
    // character cut short yields the bytes that are there.
    unsigned char lead = static_cast<unsigned char>(text[0]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    return text.substr(0, std::min(length, text.size()));
}

// Strips spaces only, not tabs or line breaks. A user with no last name gives "Ann " after
// joining, which becomes "Ann"; spaces alone give an empty string.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Changes only a to z. The bytes of other UTF-8 characters lie outside that range, so accented
// letters keep their case.
std::string upperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Everything a text picture is drawn from, read on the main thread: the
// global queue that draws it never reads the view, which the main thread
// may be laying out meanwhile.
struct TextPictureLook {
    plat::Size size;
    double scale = 1;
    plat::Font font;
    int32_t offsetTextY = 0;
    // -1 asks for the grey ring with grey text in place of a gradient with white text.
    int32_t colorIndex = -1;
    std::string text;
};

plat::ImagePtr paintTextPicture(const TextPictureLook& look) {
    const plat::Size size = look.size;
    auto image = plat::Image::make(size);
    {
        // The block ends the context's life before the image is handed on to be rounded.
        plat::GraphicsContext context(*image);
        const plat::Rect bounds(0, 0, size.width, size.height);
        plat::Color textColor = plat::Color::rgb(1, 1, 1);
        if (look.colorIndex != -1) {
            // Bottom to top: the second colour at the bottom edge, the first at the top.
            context.fillLinearGradient(bounds, OVAvatarImageView::gradientBottom(look.colorIndex),
                                       OVAvatarImageView::gradientTop(look.colorIndex), 90);
        } else {
            double radius = std::round(size.width / 2);
            plat::Rect ring(size.width / 2 - radius, size.height / 2 - radius, radius * 2, radius * 2);
            context.strokePath(plat::BezierPath::oval(ring), plat::Color::rgb255(222, 222, 222));
            textColor = plat::Color::rgb255(200, 200, 200);
        }
        const std::string shown = upperCased(look.text);
        plat::Size measured = sizeWithWidth(shown, static_cast<float>(size.width), look.font);
        // Centres the measured text and then shifts it: height 36, text height 16 and offset 2
        // give (36 - 16) / 2 + 2 = 12.
        double y = std::round((size.height - measured.height) / 2 + look.offsetTextY);
        plat::TextAttributes attributes;
        attributes.font = look.font;
        attributes.color = textColor;
        attributes.alignment = plat::TextAlignment::Center;
        context.drawText(shown, plat::Rect(0, y, size.width, measured.height), attributes);
    }
    return OVImageUtils::roundedImageNew(image, size, look.scale);
}

plat::ImagePtr placeholderImage(plat::Size size) {
    auto image = plat::Image::filled(size, plat::Color::rgb255(250, 250, 250));
    return OVImageUtils::roundedImage(image, size);
}

}  // namespace

OVAvatarImageView::OVAvatarImageView(plat::Rect frame) : BTRImageView(frame) {
    // The handlers capture a bare this, so each one checks this weak token first; an event that
    // arrives after the view is gone then returns without touching it. The same token is what the
    // destructor uses to remove the observers.
    std::weak_ptr<int> alive = busToken_;
    auto onUser = [this, alive](const NotificationEvent& event) {
        if (alive.expired() || !event.userInfo) return;
        const auto* user = event.userInfo->get<std::shared_ptr<SVUser>>(KEY_USER);
        if (!user || !*user) return;
        recordChanged(User, avatarRecordOfUser(**user), trimmed((*user)->first_name + " " + (*user)->last_name));
    };
    auto onChat = [this, alive](const NotificationEvent& event) {
        if (alive.expired() || !event.userInfo) return;
        const auto* chat = event.userInfo->get<std::shared_ptr<SVChat>>(KEY_CHAT);
        if (!chat || !*chat) return;
        recordChanged(Chat, avatarRecordOfChat(**chat), (*chat)->title);
    };
    const std::shared_ptr<const void> token = busToken_;
    Notification::addObserver(token, USER_UPDATE_PHOTO, onUser);
    Notification::addObserver(token, USER_UPDATE_NAME, onUser);
    Notification::addObserver(token, CHAT_UPDATE_PHOTO, onChat);
    Notification::addObserver(token, CHAT_UPDATE_TITLE, onChat);
}

OVAvatarImageView::~OVAvatarImageView() { Notification::removeObserver(busToken_.get()); }

// The view hears of updates to other records too, so those of another kind or id are dropped
// first. Without a small photo the shown text decides, with one the photo's cache key does. While
// a user's photo is shown text_ is empty, so losing the photo makes the initials differ and
// triggers the rebuild.
void OVAvatarImageView::recordChanged(Kind kind, const AvatarRecordPtr& changed, const std::string& fullText) {
    if (kind_ != kind || !record_ || !changed || record_->n_id != changed->n_id) return;
    bool rebuildIt;
    if (!changed->photo_small)
        rebuildIt = text_ != (kind == User ? userInitials(*changed) : firstCharacter(fullText));
    else
        rebuildIt = !fileLocationSmall_ || fileLocationSmall_->hashCacheKey() != changed->photo_small->hashCacheKey();
    if (kind == Chat) LUM_LOG_INFO("rebuild chat photo %s", rebuildIt ? "true" : "false");
    if (!rebuildIt) return;
    const plat::ImagePtr own = ownPicture_;  // the same record: its owner's picture stays
    record_.reset();  // so the same id is set again
    // Keeps rebuild from putting the grey placeholder up as the interim picture. The flag must be
    // true again before any background result arrives, because downloadCompleted shows a finished
    // photo only when it is set.
    isNeedPlaceholder_ = false;
    setRecord(kind, changed, true);
    isNeedPlaceholder_ = true;
    if (own) setOwnPicture(own);
}

std::shared_ptr<OVAvatarImageView> OVAvatarImageView::preset(plat::Rect frame, const ImageCachePtr& cache,
                                                             plat::Font font) {
    // The view must be owned by a shared_ptr, since drawing and downloads call shared_from_this.
    auto view = std::make_shared<OVAvatarImageView>(frame);
    view->cacheDictionary_ = cache;
    view->font_ = std::move(font);
    // The grey placeholder at the size of the first view that asks.
    if (!cache->roundImageFromMemoryByHash(kPlaceholderKey))
        cache->setRoundImageToMemory(placeholderImage(frame.size), kPlaceholderKey);
    return view;
}

std::shared_ptr<OVAvatarImageView> OVAvatarImageView::standartTableAvatar() {
    return preset({10, 8, 50, 50}, sizeCache("table"), plat::Font::named("HelveticaNeue-Light", 18));
}
std::shared_ptr<OVAvatarImageView> OVAvatarImageView::standartNewConversationTableAvatar() {
    return preset({10, 8, 44, 44}, sizeCache("newConversation"), plat::Font::named("HelveticaNeue-Light", 18));
}
std::shared_ptr<OVAvatarImageView> OVAvatarImageView::standartMessageTableAvatar() {
    auto view = preset({0, 0, 36, 36}, sizeCache("message"), plat::Font::named("HelveticaNeue", 14));
    view->offsetTextY_ = 2;
    return view;
}
std::shared_ptr<OVAvatarImageView> OVAvatarImageView::standartUserInfoAvatar() {
    auto view = preset({0, 0, 130, 130}, sizeCache("userProfile"), plat::Font::named("HelveticaNeue-Light", 48));
    // Makes rebuild use the big photo cache, with a small photo already in memory standing in
    // until the big one arrives.
    view->takeBigPhoto_ = true;
    return view;
}
std::shared_ptr<OVAvatarImageView> OVAvatarImageView::standardConfAvatar() {
    auto view = preset({0, 0, 80, 80}, sizeCache("userProfile"), plat::Font::named("HelveticaNeue-Light", 48));
    view->takeBigPhoto_ = true;
    return view;
}

// Holds photos before rounding, so that views of different sizes can each round their own from a
// single download.
ImageCache& OVAvatarImageView::photosSmallCache() {
    static auto* cache = new ImageCache();
    return *cache;
}
ImageCache& OVAvatarImageView::photosBigCache() {
    static auto* cache = new ImageCache();
    return *cache;
}

void OVAvatarImageView::setCallIdSource(std::function<std::string()> source) {
    std::lock_guard lock(gColorLock);
    callIdSource() = std::move(source);
    // The known indexes were worked out with the old source, so they are dropped under the same
    // lock that replaces it.
    colorIds().clear();
}

// Colour indexes run from 0 to 7, so the remainder wraps 6 and 7 to the first two pairs. -1 must
// not get here, as it would index before the table; paintTextPicture tests for it first.
plat::Color OVAvatarImageView::gradientTop(int32_t index) { return colorOf(kGradients[index % 6][0]); }
plat::Color OVAvatarImageView::gradientBottom(int32_t index) { return colorOf(kGradients[index % 6][1]); }

// Derives a stable colour index from an MD5 digest of the id and the call id, then remembers it.
// The id -1 gives the index -1, which is drawn as the grey ring.
int32_t OVAvatarImageView::colorIndexForId(int32_t id) {
    std::lock_guard lock(gColorLock);
    auto known = colorIds().find(id);
    if (known != colorIds().end()) return known->second;
    int32_t index = -1;
    if (id != -1) {
        // The source is called with the lock held, so it must not call colorIndexForId or
        // setCallIdSource itself: the mutex is not recursive.
        std::string seed = std::to_string(id) + (callIdSource() ? callIdSource()() : std::string());
        // Only 15 characters count, so an id of ten digits leaves room for the first five of the
        // call id.
        seed = seed.substr(0, 15);
        ByteBuffer digest = hexToBytes(md5(seed));
        // The remainder takes the sign of the id, hence abs: -21 % 16 is -5, which gives position
        // 5.
        int32_t position = std::abs(id % 16);
        // An MD5 digest has 16 bytes, so positions 0 to 15 fit. The mask keeps the low three bits:
        // a byte of 0x2E gives 6. A digest of another size falls back to 0.
        index = digest.size() == 16 ? (digest[static_cast<size_t>(position)] & 7) : 0;
    }
    colorIds()[id] = index;
    return index;
}

// "Ann" and "Lee" give "AL", a single name gives one letter, and no name at all gives "A".
std::string OVAvatarImageView::userInitials(const AvatarRecord& user) {
    if (user.first_name.empty() && user.last_name.empty()) return "A";
    return firstCharacter(user.first_name) + firstCharacter(user.last_name);
}

// Returns early when the same kind and id are already shown, even if the new record has another
// name or photo; recordChanged resets record_ beforehand to get past this. A null record counts as
// id 0.
void OVAvatarImageView::setRecord(Kind kind, AvatarRecordPtr record, bool animated) {
    int32_t shown = kind_ == kind && record_ ? record_->n_id : 0;
    int32_t given = record ? record->n_id : 0;
    if (shown == given) return;
    kind_ = kind;
    record_ = std::move(record);
    // Must be cleared before rebuild, or show would turn away the pictures of the new record.
    ownPicture_ = nullptr;
    text_.clear();
    fileLocationSmall_ = record_ ? record_->photo_small : nullptr;
    fileLocationBig_ = record_ ? record_->photo_big : nullptr;
    rebuild(animated);
}

void OVAvatarImageView::setUser(AvatarRecordPtr user, bool animated) { setRecord(User, std::move(user), animated); }
void OVAvatarImageView::setChat(AvatarRecordPtr chat, bool animated) { setRecord(Chat, std::move(chat), animated); }

void OVAvatarImageView::setText(const std::string& text) {
    if (kind_ == Text && text == text_) return;
    kind_ = Text;
    record_.reset();
    text_ = text;
    // With both photo locations gone, rebuild falls back to drawing the text.
    fileLocationSmall_.reset();
    fileLocationBig_.reset();
    rebuild(false);
}

// A chat with an empty title falls back to the digits of its id. With no record set, a user view
// gives "A" and a chat view "0".
std::string OVAvatarImageView::placeholderText() const {
    switch (kind_) {
    case User: return record_ ? userInitials(*record_) : "A";
    case Chat: {
        if (!record_) return "0";
        std::string first = firstCharacter(record_->title);
        return first.empty() ? std::to_string(record_->n_id) : first;
    }
    default: return text_;
    }
}

// Puts a picture in front of whatever the view loads: show refuses other images until setRecord
// clears it or null is passed. Passing null lifts the block but leaves the current image on
// screen.
void OVAvatarImageView::setOwnPicture(const plat::ImagePtr& picture) {
    ownPicture_ = picture;
    if (picture) show(picture);
}

// A null image empties the view without a call to imageChanged_; placeholders and interim pictures
// are reported like finished ones.
void OVAvatarImageView::show(const plat::ImagePtr& image) {
    if (ownPicture_ && image != ownPicture_) return;
    setImage(image);
    if (imageChanged_ && image) imageChanged_(image);
}

// Goes from the cheapest source to the dearest: a rounded picture from the view's cache, then a
// whole photo from memory rounded here, then an interim picture while a download or drawing runs.
void OVAvatarImageView::rebuild(bool animated) {
    removeAnimationForKey("contents");
    waitsForSize_ = false;
    const plat::Size size = frame().size;
    if (kind_ == User && record_ && record_->n_id == kNotificationsUserId && size.width == 50) {
        show(image_SorvantaNotifications());
        return;
    }
    SVPictureLocationPtr location = fileLocation();
    if (location) {
        currentHash_ = location->hashCacheKey();
    } else {
        text_ = placeholderText();
        currentHash_ = cacheHashOfString(text_);
    }
    // Background work carries this copy and compares it with currentHash_ on its return, since the
    // view may show something else by then.
    const uint64_t key = currentHash_;
    if (cacheDictionary_) {
        if (auto cached = cacheDictionary_->roundImageFromMemoryByHash(key)) return show(cached);
    }
    ImageCache& photos = takeBigPhoto_ ? photosBigCache() : photosSmallCache();
    auto photo = photos.roundImageFromMemoryByHash(key);
    // A photo in memory cannot be rounded at no size; it stays in its cache until setFrame brings
    // a size and rebuilds.
    if (photo && size.hasArea()) {
        auto round = OVImageUtils::roundedImageNew(photo, size);
        if (cacheDictionary_) cacheDictionary_->setRoundImageToMemory(round, key);
        return show(round);
    }
    // Something at once while the picture is made.
    plat::ImagePtr interim;
    // The small photo is only looked up in memory, not downloaded for this purpose.
    if (takeBigPhoto_ && fileLocationSmall_ && size.hasArea())
        if (auto small = photosSmallCache().roundImageFromMemoryByHash(fileLocationSmall_->hashCacheKey()))
            interim = OVImageUtils::roundedImageNew(small, size);
    if (!interim && isNeedPlaceholder_ && cacheDictionary_)
        interim = cacheDictionary_->roundImageFromMemoryByHash(kPlaceholderKey);
    show(interim);

    if (!size.hasArea()) {
        // Nothing is drawn at no size: the view rebuilds once it is given one.
        // Its photo is fetched meanwhile.
        waitsForSize_ = true;
        // A photo already in memory needs no download, as the rebuild from setFrame will find it.
        if (location && !photo) startDownload(location, key, animated);
        return;
    }
    if (location) startDownload(location, key, animated);
    else drawTextPicture(key);
}

void OVAvatarImageView::setFrame(const plat::Rect& frame) {
    BTRImageView::setFrame(frame);
    // waitsForSize_ is set only where no area was found, so an ordinary change of frame does not
    // rebuild here.
    if (waitsForSize_ && frame.size.hasArea()) rebuild(false);
}

void OVAvatarImageView::drawTextPicture(uint64_t key) {
    // A view without a record, such as one showing plain text, takes the colour of id 0.
    TextPictureLook look{frame().size, plat::mainScreenBackingScale(), font_, offsetTextY_,
                         colorIndexForId(record_ ? record_->n_id : 0), text_};
    // The job holds the view weakly: a view is only ever released on the main thread.
    std::weak_ptr<OVAvatarImageView> weak = std::static_pointer_cast<OVAvatarImageView>(shared_from_this());
    plat::DispatchQueue::global()->async([weak, look = std::move(look), key] {
        if (weak.expired()) return;  // a closed list wants no drawing
        plat::ImagePtr picture = paintTextPicture(look);
        plat::dispatchMain([weak, picture, size = look.size, key] {
            if (auto view = weak.lock()) view->textPictureDrawn(picture, size, key);
        });
    });
}

// Runs on the main thread once the drawing is done. If the frame has changed meanwhile, the
// picture is dropped and drawn again at the present size, provided the key is still wanted.
void OVAvatarImageView::textPictureDrawn(const plat::ImagePtr& picture, plat::Size drawnSize, uint64_t key) {
    if (frame().size != drawnSize) {
        // Laid out again while it was drawn: the picture is of a size the view
        // no longer has, and would be cached for views of another size.
        if (currentHash_ != key) return;
        if (frame().size.hasArea()) drawTextPicture(key);
        else waitsForSize_ = true;
        return;
    }
    if (!picture || !picture->size().hasArea()) {
        LUM_LOG_WARN("the text avatar \"%s\" could not be drawn at %.0fx%.0f", text_.c_str(), drawnSize.width,
                     drawnSize.height);
        return;
    }
    // Stored even when the view has moved on to another key, so the finished work can serve a
    // later request; only showing it depends on the key.
    if (cacheDictionary_) cacheDictionary_->setRoundImageToMemory(picture, key);
    if (currentHash_ == key) show(picture);
}

// Draws on the calling thread and returns the picture, leaving the caches and the shown image
// alone.
plat::ImagePtr OVAvatarImageView::generateTextAvatar(int32_t colorIndex, const std::string& text, int32_t) const {
    return paintTextPicture({frame().size, plat::mainScreenBackingScale(), font_, offsetTextY_, colorIndex, text});
}

void OVAvatarImageView::startDownload(const SVPictureLocationPtr& location, uint64_t key, bool animated) {
    if (downloadItem_ && downloadItem_->downloadState() != DownloadItem::Downloading) {
        downloadItem_->cancel();
        downloadItem_.reset();
        downloadListener_.reset();
    }
    downloadItem_ = DownloadItem::photoItem(location, 0);
    if (!downloadItem_) return;
    downloadListener_ = DownloadEventListener::initWithItem(downloadItem_);
    // Held weakly, so that a running download does not keep a closed view alive.
    std::weak_ptr<OVAvatarImageView> weak = std::static_pointer_cast<OVAvatarImageView>(shared_from_this());
    downloadListener_->setCompleteHandler([weak, key, animated](const DownloadItemPtr& item) {
        if (auto view = weak.lock()) view->downloadCompleted(item, key, animated);
    });
    // Errors take the same route as success: downloadCompleted decides by whether the item holds
    // any data.
    downloadListener_->setErrorHandler([weak, key, animated](const DownloadItemPtr& item) {
        if (auto view = weak.lock()) view->downloadCompleted(item, key, animated);
    });
    // The listener is attached before the start, so that an early completion is not missed.
    downloadItem_->addEvent(downloadListener_);
    downloadItem_->start();
}

void OVAvatarImageView::downloadCompleted(const DownloadItemPtr& item, uint64_t key, bool animated) {
    // An older download may report after a newer one has begun; the newer item and its listener
    // must then stay.
    if (downloadItem_ == item) {
        downloadItem_.reset();
        downloadListener_.reset();
    }
    std::optional<std::string> data = item->result();
    auto forget = [this, key, animated] {
        // Only the record still shown loses its photo; initials follow.
        if (currentHash_ != key) return;
        // Clearing both locations sends rebuild to the text branch and keeps it from asking for
        // the same failed photo again.
        fileLocationSmall_.reset();
        fileLocationBig_.reset();
        rebuild(animated);
    };
    if (!data || data->empty()) return forget();
    // Read here on purpose: the background job works from these copies and does not touch the
    // view.
    const plat::Size size = frame().size;
    const double scale = plat::mainScreenBackingScale();
    const bool big = takeBigPhoto_;
    std::weak_ptr<OVAvatarImageView> weak = std::static_pointer_cast<OVAvatarImageView>(shared_from_this());
    plat::DispatchQueue::global()->async([weak, data, size, scale, big, key, animated] {
        plat::ImagePtr photo = plat::Image::fromData(*data);
        // At no size there is nothing to round yet: the view rounds the
        // cached photo once it has a size.
        plat::ImagePtr round = photo && size.hasArea() ? OVImageUtils::roundedImageNew(photo, size, scale) : nullptr;
        plat::dispatchMain([weak, photo, round, size, big, key, animated] {
            auto view = weak.lock();
            // Bytes that do not decode end like a failed download, with the initials or first
            // character shown, and nothing is cached.
            if (!photo) {
                if (view && view->currentHash_ == key) {
                    view->fileLocationSmall_.reset();
                    view->fileLocationBig_.reset();
                    view->rebuild(animated);
                }
                return;
            }
            // A late picture still fills the caches.
            (big ? photosBigCache() : photosSmallCache()).setRoundImageToMemory(photo, key);
            if (!view) return;
            // The photo was cached just above, so this rebuild finds it in memory and does not
            // download it again.
            if (!round || view->frame().size != size) {
                // Laid out while it was decoded: rounded again at the size the view has now.
                if (view->currentHash_ == key && view->isNeedPlaceholder_) view->rebuild(animated);
                return;
            }
            // The size was checked just before, so the picture fits the view; it is cached even if
            // another record is shown by now.
            if (view->cacheDictionary_) view->cacheDictionary_->setRoundImageToMemory(round, key);
            if (view->currentHash_ == key && view->isNeedPlaceholder_) view->show(round);
        });
    });
}

}  // namespace lumoro
