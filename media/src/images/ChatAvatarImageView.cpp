/*
 * Lets an avatar's picture be replaced and shows the upload on an overlay above it. A picked
 * picture is checked for size, compressed to JPEG and handed to AvatarPhotoUpload; uploadEnded or
 * cancelUploading then takes the overlay down. Running uploads sit in a map shared by all these
 * views and keyed by record id, so rebuild() can pick one up again when a view gets its record
 * anew. Create views through make(), since the upload methods use the overlay without checking for
 * it.
 */
#include "media/images/ChatAvatarImageView.h"

#include <cmath>

#include "chat/engine/ChatEngine.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/ImageUtils.h"
#include "media/images/OwnPicture.h"
#include "media/pickers/OVImagePicker.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "chat/engine/UploadOperation.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

constexpr double kProgressSide = 40;
constexpr float kUploadedProgress = 90;

// The base class presets return plain OVAvatarImageView objects, so their settings are copied onto
// a new view of this class.
std::shared_ptr<ChatAvatarImageView> presetLike(const std::shared_ptr<OVAvatarImageView>& preset) {
    auto view = ChatAvatarImageView::make(preset->frame());
    view->setCacheDictionary(preset->cacheDictionary());
    view->setAvatarFont(preset->avatarFont());
    view->setTakeBigPhoto(preset->takeBigPhoto());
    return view;
}

}  // namespace

ChatAvatarImageView::ChatAvatarImageView(plat::Rect frame) : OVAvatarImageView(frame) {
    // weak_from_this() is still empty inside a constructor, so this token stands in for the view's
    // lifetime: the handler touches the view only while the token exists.
    std::weak_ptr<int> alive = busToken_;
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), OWN_PICTURE_CHANGED,
                              [this, alive](const NotificationEvent&) {
                                  if (!alive.expired()) showOwnUploadedPicture();
                              });
}

ChatAvatarImageView::~ChatAvatarImageView() { Notification::removeObserver(busToken_.get()); }

void ChatAvatarImageView::showOwnUploadedPicture() {
    // Rounding needs a real size, so a view that has not been laid out is skipped. When no own
    // picture is stored, the current one stays.
    if (sourceType_ != OwnProfile || !showsOwnUser_ || !bounds().size.hasArea()) return;
    if (const plat::ImagePtr own = OwnPicture::of(ChatEngine::callId()))
        setOwnPicture(OVImageUtils::roundedImageNew(own, bounds().size));
}

std::shared_ptr<ChatAvatarImageView> ChatAvatarImageView::make(plat::Rect frame) {
    auto view = std::make_shared<ChatAvatarImageView>(frame);
    // Must follow make_shared, because the overlay's cancel callback captures weak_from_this().
    view->makeOverlay();
    return view;
}

std::shared_ptr<ChatAvatarImageView> ChatAvatarImageView::standartUserInfoAvatar() {
    return presetLike(OVAvatarImageView::standartUserInfoAvatar());
}

std::shared_ptr<ChatAvatarImageView> ChatAvatarImageView::standardConfAvatar() {
    return presetLike(OVAvatarImageView::standardConfAvatar());
}

// Holds the uploads in progress by lockId(). An item is shared between this map and the view
// showing it, so it outlives a view that goes away mid-upload.
std::map<int32_t, AvatarUpdaterItemPtr>& ChatAvatarImageView::lockDictionary() {
    static auto* updates = new std::map<int32_t, AvatarUpdaterItemPtr>();
    return *updates;
}

void ChatAvatarImageView::makeOverlay() {
    const plat::Size size = bounds().size;
    progressContainer_ = OVView::make(plat::Rect{0, 0, size.width, size.height});
    progressContainer_->setWantsLayer(true);
    progressContainer_->layer()->setMasksToBounds(true);
    // Half the width rounded up makes a square overlay round: a width of 45 gives a radius of 23.
    progressContainer_->layer()->setCornerRadius(std::ceil(size.width / 2));
    progressContainer_->setBackgroundColor(plat::Color::rgb(0, 0, 0, 1));
    progressContainer_->setHidden(true);
    progress_ = OVCircularProgress::make(plat::Rect{0, 0, kProgressSide, kProgressSide});
    progress_->setStyle(1);
    progressContainer_->addSubview(progress_);
    setCenterByView(*progress_, progressContainer_.get());
    std::weak_ptr<plat::View> weak = weak_from_this();
    progress_->setCancelCallback([weak] {
        if (auto self = std::static_pointer_cast<ChatAvatarImageView>(weak.lock())) self->cancelUploading();
    });
    addSubview(progressContainer_);
    // Only a default; callers that need another source type set it after make().
    sourceType_ = GroupChat;
}

// A view without a record uses key 0.
int32_t ChatAvatarImageView::lockId() const { return record() ? record()->n_id : 0; }

// The actions hold the view weakly, so choosing an entry after the view is gone does nothing.
std::vector<ChatAvatarImageView::MenuEntry> ChatAvatarImageView::contextMenuEntries() {
    std::weak_ptr<plat::View> weak = weak_from_this();
    auto on = [weak](void (ChatAvatarImageView::*action)()) {
        return [weak, action] {
            if (auto self = std::static_pointer_cast<ChatAvatarImageView>(weak.lock())) ((*self).*action)();
        };
    };
    // While an upload runs, cancelling is the sole choice, so a second one cannot be started from
    // this menu.
    if (updaterItem_) return {{"Profile.CancelPhotoUpload", on(&ChatAvatarImageView::cancelUploading)}};
    // The profile photo can be changed only where the view shows the user's own account.
    const bool mayChange = sourceType_ == GroupChat || sourceType_ == BroadcastList ||
                           (sourceType_ == OwnProfile && showsOwnUser_);
    if (!mayChange) return {};
    std::vector<MenuEntry> entries{{"Profile.UpdatePhoto", on(&ChatAvatarImageView::showUpdateChatPhotoBox)}};
    if (record() && record()->photo_small)
        entries.push_back({"Profile.RemovePhoto", [weak] {
                               if (auto self = std::static_pointer_cast<ChatAvatarImageView>(weak.lock()))
                                   self->updateChatPhoto(nullptr);
                           }});
    return entries;
}

void ChatAvatarImageView::rightMouseDown(const plat::Event& event) {
    OVAvatarImageView::rightMouseDown(event);
    auto menu = plat::Menu::make();
    for (MenuEntry& entry : contextMenuEntries()) {
        std::function<void()> action = std::move(entry.action);
        menu->addItem(menuItemWithTitle(LocalizedStringTable::lookup(entry.key), [action](std::any) { action(); }));
    }
    plat::Menu::popUpContextMenu(*menu, event.locationInWindow, *this);
}

void ChatAvatarImageView::mouseDown(const plat::Event& event) {
    if (!click_) return OVAvatarImageView::mouseDown(event);
    // Run after the event: the handler may open a window or replace this view.
    plat::dispatchMain([click = click_] { click(); });
}

void ChatAvatarImageView::showUpdateChatPhotoBox() {
    // A view outside any window falls back to the key window for the sheet.
    plat::Window* over = window() ? window() : plat::Window::keyWindow();
    std::weak_ptr<plat::View> weak = weak_from_this();
    OVImagePicker& picker = OVImagePicker::sharedInstance();
    picker.setType(0);
    picker.beginPictureTakerSheetForWindow(over, [weak](int code, plat::ImagePtr picture) {
        if (auto self = std::static_pointer_cast<ChatAvatarImageView>(weak.lock()))
            self->pictureTakerValidated(code, picture);
    });
}

void ChatAvatarImageView::pictureTakerValidated(int code, const plat::ImagePtr& picture) {
    // Any other code ends here silently, with no alert.
    if (code != 1) return;
    // One short side is enough to refuse the picture, while a side of exactly kMinPhotoSide
    // passes. A missing picture gets the same alert.
    if (!picture || picture->size().width < kMinPhotoSide || picture->size().height < kMinPhotoSide) {
        LUM_LOG_WARN("photo refused: smaller than %.0f points", kMinPhotoSide);
        FileUtilsHost::current()->alert(LocalizedStringTable::lookup("Profile.SmallPhoto"),
                                        LocalizedStringTable::lookup("App.MinPhotoSize"));
        return;
    }
    updateChatPhoto(picture);
}

// Nothing is registered or shown until compression succeeds, so a picture without pixels leaves
// the view as it was.
void ChatAvatarImageView::updateChatPhoto(const plat::ImagePtr& picture) {
    if (!picture) return calcProgress();  // a removal reaches no server
    std::optional<std::string> jpeg = compressImage(*picture, kJpegFactor);
    if (!jpeg) {
        LUM_LOG_WARN("photo update: the picture has no pixels");
        return;
    }
    std::weak_ptr<plat::View> weak = weak_from_this();
    auto item = std::make_shared<AvatarUpdaterItem>();
    item->operation = AvatarPhotoUpload::start(*jpeg, sourceType_, lockId(), [weak] {
        if (auto self = std::static_pointer_cast<ChatAvatarImageView>(weak.lock())) self->uploadEnded();
    });
    LUM_LOG_INFO("photo update started: %zu bytes of JPEG", jpeg->size());
    // Kept until the upload ends, since uploadEnded shows this picture rather than fetching one.
    uploadingPicture_ = picture;
    startUploading(std::move(item), true);
}

// Reached for every outcome, so the state decides. Anything but kDone or kFailed returns early,
// which leaves the cleanup after a cancel to cancelUploading. With no item the state is -1 and
// also returns.
void ChatAvatarImageView::uploadEnded() {
    calcProgress();
    const int32_t state = updaterItem_ && updaterItem_->operation ? updaterItem_->operation->uploadState() : -1;
    if (state != UploadOperation::kDone && state != UploadOperation::kFailed) return;
    if (state == UploadOperation::kDone && uploadingPicture_) {
        setOwnPicture(OVImageUtils::roundedImageNew(uploadingPicture_, bounds().size));
        // The unrounded picture is stored, because showOwnUploadedPicture rounds it to the bounds
        // of its own view.
        if (sourceType_ == OwnProfile) OwnPicture::set(ChatEngine::callId(), uploadingPicture_);
    } else {
        LUM_LOG_WARN("photo update failed: the avatar keeps its picture");
        FileUtilsHost::current()->alert(LocalizedStringTable::lookup("Alert.Error"),
                                        LocalizedStringTable::lookup("Profile.PhotoUploadFailed"));
    }
    uploadingPicture_ = nullptr;
    endUploading();
    updaterItem_ = nullptr;
}

// Serves both a new upload and one found by rebuild(), which stores the same item under its key
// again and skips the fade. The item must be assigned before calcProgress(), which reads it.
void ChatAvatarImageView::startUploading(AvatarUpdaterItemPtr item, bool animated) {
    lockDictionary()[lockId()] = item;
    updaterItem_ = std::move(item);
    calcProgress();
    progressContainer_->setHidden(false);
    progressContainer_->layer()->setMasksToBounds(true);
    // Computed again because the bounds may have changed since makeOverlay().
    progressContainer_->layer()->setCornerRadius(std::ceil(bounds().size.width / 2));
    if (animated)
        progressContainer_->layer()->addAnimation(
            OVAnimations::fadeWithDuration(kFadeDuration, 0, static_cast<float>(kOverlayOpacity)), "opacity");
    // The animation affects only what is drawn while it runs; this value is what remains
    // afterwards.
    progressContainer_->layer()->setOpacity(kOverlayOpacity);
}

// There are no steps in between: progress is 0 until the state reads 2, then 90.
void ChatAvatarImageView::calcProgress() {
    const bool uploaded = updaterItem_ && updaterItem_->operation && updaterItem_->operation->uploadState() == 2;
    progress_->setProgress(uploaded ? kUploadedProgress : 0, uploaded);
}

// Frees the key and fades the overlay out, but leaves updaterItem_ for the caller to clear.
void ChatAvatarImageView::endUploading() {
    lockDictionary().erase(lockId());
    plat::Layer* layer = progressContainer_->layer();
    auto fade = OVAnimations::fadeWithDuration(kFadeDuration, static_cast<float>(kOverlayOpacity), 0);
    std::weak_ptr<plat::View> overlay = progressContainer_;
    auto done = std::make_shared<SVAnimationBlockDelegate>(nullptr);
    // Hiding waits for the fade to finish, as a hidden view would show none of it. The weak
    // pointer covers an overlay destroyed meanwhile.
    done->setCompletion([overlay](bool) {
        if (auto view = overlay.lock()) view->setHidden(true);
    });
    fade->setDelegate(done);
    layer->addAnimation(fade, "opacity");
    layer->setOpacity(0);
}

void ChatAvatarImageView::cancelUploading() {
    // The key is freed before cancel(), which may run the finished callback. The second erase in
    // endUploading() then finds nothing and does no harm.
    lockDictionary().erase(lockId());
    if (updaterItem_ && updaterItem_->operation) updaterItem_->operation->cancel();
    endUploading();
    updaterItem_ = nullptr;
    uploadingPicture_ = nullptr;
    LUM_LOG_INFO("photo update cancelled");
}

// Matches the overlay to the current record. If an upload is registered under its id, say 7, the
// view takes over that item and shows the overlay at once; otherwise the overlay is hidden without
// a fade and the old item let go, though the upload itself is not cancelled.
void ChatAvatarImageView::rebuild() {
    showOwnUploadedPicture();
    auto found = lockDictionary().find(lockId());
    if (found != lockDictionary().end()) return startUploading(found->second, false);
    progressContainer_->setHidden(true);
    updaterItem_ = nullptr;
}

}  // namespace lumoro
