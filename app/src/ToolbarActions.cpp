/*
 * Carries out the toolbar's presses: it opens popovers against the left or right pane, and starts
 * or stops the local camera preview. A popover press goes through openPopover, which makes a fresh
 * popover, places it against the pane and keeps it in popovers_. The camera press checks the
 * preview status, then either asks before stopping or starts with the camera addresses, filtered
 * by the store's rows. Starting adds a switch-camera item to the toolbar and remembers it weakly;
 * stopping, whether confirmed or caused by the preview window's close, takes that same item away.
 */
#include "app/ToolbarActions.h"

#include "app/ToolbarItemIdentifiers.h"
#include "app/neighbours/LocalCameraPreview.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/MainQueue.h"
#include "telephony/TelephonyNames.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/ui/Toolbar.h"
#include "store/sqlBase.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

namespace {

constexpr const char* kPreviewTitleKey = "The Local Camera Preview";
constexpr const char* kStopPreviewKey = "Are you sure you want to turn off the local camera preview";
constexpr const char* kNoCameraKey = "No camera was detected. Please try again later.";

// Only the exact text "1" counts as enabled. A missing field, the number 1 or a text such as
// "true" leaves the camera out of the preview.
bool isEnabled(const plat::Value& row) {
    const auto found = row.find("cameraEnable");
    return found != row.end() && found->is_string() && found->get<std::string>() == "1";
}

}  // namespace

ToolbarActions::ToolbarActions(Links links) : links_(std::move(links)) {
    // The preview ended by its window's close: the switch-camera item it added goes too.
    NotificationCenter::defaultCenter().addObserver(previewClosedToken_, ONVIFPREVIEWCLOSED,
                                                    [this](const NotificationEvent&) {
                                                        // The stop runs later on the main queue, so the
                                                        // token is checked again there: if it has expired in
                                                        // between, this object is gone and must not be
                                                        // touched. The cameras link is checked too, because
                                                        // stopPreview dereferences it.
                                                        plat::dispatchMain([this, alive = std::weak_ptr<int>(previewClosedToken_)] {
                                                            if (alive.lock() && links_.cameras) stopPreview();
                                                        });
                                                    });
}

void ToolbarActions::showUserinfo() { openPopover(ToolbarPopoverKind::UserInfo); }
void ToolbarActions::switchLocalCamera() { openPopover(ToolbarPopoverKind::LocalCamera); }
void ToolbarActions::showDailpad() { openPopover(ToolbarPopoverKind::Dialpad); }
void ToolbarActions::showMeetingKey() { openPopover(ToolbarPopoverKind::MeetingKey); }

// popovers_ can still hold closed popovers, since they are dropped only at the next opening, so
// this filters by what is shown now.
std::vector<std::shared_ptr<OVPopover>> ToolbarActions::shownPopovers() const {
    std::vector<std::shared_ptr<OVPopover>> shown;
    for (const auto& popover : popovers_)
        if (popover->isShown()) shown.push_back(popover);
    return shown;
}

void ToolbarActions::openPopover(ToolbarPopoverKind kind) {
    const ToolbarPopoverPlacement placement = toolbarPopoverPlacement(kind);
    const plat::Rect frame{0, 0, placement.contentSize.width, placement.contentSize.height};
    OVViewControllerPtr screen = links_.popoverScreen ? links_.popoverScreen(kind, frame) : nullptr;
    // A hosted screen closes its own popover through the host.
    std::shared_ptr<ToolbarPopoverHost> host = std::dynamic_pointer_cast<ToolbarPopoverHost>(screen);
    // With no linked screen for this kind, an empty host takes its place, so the press still opens
    // a popover of the placement's size.
    if (!screen) {
        host = OVViewController::make<ToolbarPopoverHost>(frame, ToolbarPopoverHost::ViewMaker{});
        screen = host;
    }
    auto popover = OVPopover::make(screen);
    popover->setContentSize(placement.contentSize);
    if (host) {
        // The host has to know its popover before it is shown, or its close() would have nothing
        // to act on.
        host->setRbl(popover);
        host->clear();
    }
    plat::View* anchor = placement.againstRightPane ? (links_.rightPaneView ? links_.rightPaneView() : nullptr)
                                                    : (links_.leftPaneView ? links_.leftPaneView() : nullptr);
    // Leaving here keeps popovers_ and lastPlacement_ as they were; the popover just made is
    // released without being shown.
    if (!anchor) {
        LUM_LOG_WARN("no pane to open the toolbar's popover against");
        return;
    }
    const plat::Rect rect = toolbarPopoverRect(kind, anchor->bounds(), anchor->frame().size);
    // Closed popovers are let go; each press opens a new one.
    std::erase_if(popovers_, [](const auto& shown) { return !shown->isShown(); });
    popovers_.push_back(popover);
    lastPlacement_ = Placement{kind, rect, anchor};
    screen->viewWillAppear(false);
    popover->showRelativeToRect(rect, *anchor, plat::RectEdge::MinY);
    screen->viewDidAppear(false);
}

void ToolbarActions::showAlert(const std::string& informativeKey, bool withCancel, std::function<void(long)> done) {
    auto alert = BlockAlert::alertWithMessageText(LocalizedStringTable::lookup(kPreviewTitleKey),
                                                  LocalizedStringTable::lookup(informativeKey),
                                                  [this, done = std::move(done)](long code) {
                                                      // The local copy keeps the alert alive while its own
                                                      // handler runs. alert_ is emptied before `done` is
                                                      // called, so `done` can put up another alert without
                                                      // having it wiped afterwards.
                                                      auto keep = alert_;
                                                      alert_.reset();
                                                      if (done) done(code);
                                                  });
    alert->setAlertStyle(plat::Alert::Style::Informational);
    // OK has to be the first button added: confirmStopPreview stops the preview only on
    // kFirstButtonReturn, so swapping the two would turn Cancel into the stop.
    alert->addButtonWithTitle(LocalizedStringTable::lookup("Conference.OK"));
    if (withCancel) alert->addButtonWithTitle(LocalizedStringTable::lookup("Conference.Cancel"));
    // Stored before show(), so the alert has an owner while it is up and the handler finds it in
    // alert_.
    alert_ = alert;
    alert->show();
}

void ToolbarActions::showLocalCamera() {
    if (!links_.cameras) {
        LUM_LOG_WARN("no camera preview to start");
        return;
    }
    if (links_.cameras->getOnvifPreviewStatus() == 1) {
        confirmStopPreview();
        return;
    }
    startPreview();
}

void ToolbarActions::confirmStopPreview() {
    showAlert(kStopPreviewKey, true, [this](long code) {
        if (code == plat::Alert::kFirstButtonReturn) stopPreview();
    });
}

// Needs links_.cameras to be set; showLocalCamera and the close observer check it first. A
// repeated call finds no remembered item and leaves the toolbar alone.
void ToolbarActions::stopPreview() {
    links_.cameras->stopOnvifPreview();
    links_.cameras->resetRtspCamera();
    // The switch-camera item the preview added, wherever it stands now and
    // only while it is there; the default set's own one stays.
    auto inserted = insertedSwitchItem_.lock();
    insertedSwitchItem_.reset();
    if (!toolbar_ || !inserted) return;
    const auto& items = toolbar_->items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] != inserted) continue;
        // Removal shifts the indexes of the list being walked, so the loop ends right here.
        toolbar_->removeItemAtIndex(i);
        return;
    }
}

void ToolbarActions::startPreview() {
    const std::vector<std::string> urls = links_.cameras->getAllCameraIpAddress();
    if (urls.empty()) {
        showAlert(kNoCameraKey, false, {});
        return;
    }
    std::string list;
    for (size_t i = 0; i < urls.size(); ++i) {
        const std::string& url = urls[i];
        bool include = false;
        if (links_.store) {
            const std::vector<plat::Value> rows = links_.store->findCamera(url);
            // A camera the store doesn't know yet is recorded as enabled, with its position in the
            // list as text, and joins the preview at once. For a known one, the first row's
            // cameraEnable decides.
            if (rows.empty()) {
                links_.store->insertCamera(url, "1", std::to_string(i), "");
                include = true;
            } else {
                include = isEnabled(rows.front());
            }
        } else {
            include = true;
        }
        if (!include) continue;
        // The preview takes one comma-separated text: addresses a, b and c with b disabled give
        // "a,c", with no leading or trailing comma.
        list += list.empty() ? url : "," + url;
    }
    // Cameras were found but each is disabled: no preview starts and, unlike the case of no
    // cameras at all, no alert is shown.
    if (list.empty()) return;
    LUM_LOG_INFO("onvifUrlAppending = %s", list.c_str());
    links_.cameras->startOnvifPreview(list);
    // One added item at a time, even when the preview ended without the
    // stop confirmation.
    if (!toolbar_ || insertedSwitchItem_.lock()) return;
    toolbar_->insertItemWithItemIdentifier(SwitchLocalCameraItemIdentifier, 2);
    const auto& items = toolbar_->items();
    // The item is remembered only if it really landed at index 2; otherwise stopPreview could
    // later remove an item that the preview did not add.
    if (items.size() > 2 && items[2]->itemIdentifier() == SwitchLocalCameraItemIdentifier) insertedSwitchItem_ = items[2];
}

void ToolbarActions::updateProfilePhoto() {
    if (links_.takeProfilePhoto) links_.takeProfilePhoto();
    else LUM_LOG_INFO("taking a profile photo: no picture taker is linked");
}

void ToolbarActions::clearImagesCache() {
    if (links_.clearImageCache) links_.clearImageCache();
}

}  // namespace lumoro
