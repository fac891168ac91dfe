/*
 * Fits the shared chat info header to a broadcast list: after the base set-up it rewires the two
 * buttons, hides the parts a list does not use and places the buttons from the view's size. The
 * list is asked of the controller again at every reload and tap, so no copy kept here can go
 * stale.
 */
#include "chat/ui/conversation/BroadcastInfoHeaderView.h"

#include "chat/engine/BroadcastRules.h"
#include "chat/ui/profile/ChatInfoNotificationView.h"
#include "directory/ui/UserInfoShortButtonView.h"
#include "uikit/text/OVHyperlinkTextField.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

void BroadcastInfoHeaderView::initialize() {
    ChatInfoHeaderView::initialize();
    const double W = bounds().width(), H = bounds().height();
    sharedMediaButton()->setTapBlock([this] { showBroadcastPhotos(); });
    addMembersButton()->setTapBlock([this] { addBroadcastMembers(); });
    setShowsCreator(false);
    createdByTextField()->setHidden(true);
    setGroupPhotoButton()->setHidden(true);
    notificationView()->setHidden(true);
    // The width leaves 170 at the left and 116 at the right: a header 600 wide gives buttons 314
    // wide.
    addMembersButton()->setFrame({170, H - 146, W - 286, 42});
    sharedMediaButton()->setFrame({170, H - 146 - 72, W - 286, 42});
}

void BroadcastInfoHeaderView::reload() {
    auto list = controller() ? controller()->broadcast() : nullptr;
    nameTextField()->setStringValue(list ? list->title : std::string());
    layoutName();
}

void BroadcastInfoHeaderView::addBroadcastMembers() {
    auto list = controller() ? controller()->broadcast() : nullptr;
    if (!list) return;
    const std::vector<int32_t> ids = list->participants;
    // A list that already has kMaxMembersToAdd members opens nothing.
    if (ids.size() >= kMaxMembersToAdd || !controller()->links().addMembers) return;
    controller()->links().addMembers(ids, list);
}

void BroadcastInfoHeaderView::showBroadcastPhotos() {
    auto list = controller() ? controller()->broadcast() : nullptr;
    if (!list || !controller()->links().showPhotos) return;
    controller()->links().showPhotos(conversation(*list));
}

}  // namespace lumoro
