// The desktop-share picker: the share button and its caption, the list of
// the desktop's screens and windows, the toggle that grows the window for
// it, the start of sharing the chosen source, the frames sent while it
// runs, the share bar and the stop.

#include "CallScreenSupport.h"
#include "FocusableTextButton.h"
#include "SharePickerTable.h"
#include "calls/CallViewController.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Timer.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

using namespace callscreen;
using plat::Rect;
using State = OVImageButton::State;

namespace {

constexpr double kShareRowHeight = 50;
// In a row of 50 this leaves 5 points above and below the icon.
constexpr double kIconSide = 40;

// Draws one row of the list: the caption at the left, the icon at the right.
class ShareRowView : public OVView {
public:
    // The row's look is fixed when it is built, the marked colour included. A moved mark therefore
    // shows only after the table has asked for new row views.
    ShareRowView(const ShareListRow& row, bool marked) : OVView(Rect(0, 0, CallViewController::kWindowWidth, kShareRowHeight)) {
        setBackgroundColor(marked ? plat::Color::rgb255(214, 232, 248) : plat::Color::white(1));
        auto caption = label();
        caption->setStringValue(row.isDesktop() ? localized("Desktop Share") : row.appName);
        caption->setFont(plat::Font::named("HelveticaNeue", 14));
        caption->setTextColor(plat::Color::rgb255(51, 51, 51));
        caption->sizeToFit();
        // Centres the measured caption: a height of 18 gives y (50 - 18) / 2 = 16. This is why
        // sizeToFit() comes first.
        caption->setFrameOrigin({20, (kShareRowHeight - caption->frame().height()) / 2});
        addSubview(caption);
        // Screens are listed without an icon and show their caption alone.
        if (row.appIcon) {
            // Drawn to the full 40 points, whatever size the window's icon has.
            auto icon = OVView::make(
                Rect(CallViewController::kWindowWidth - kIconSide - 20, (kShareRowHeight - kIconSide) / 2, kIconSide, kIconSide));
            std::weak_ptr<OVView> weak = icon;
            // The block belongs to the icon view, so it holds that view weakly to avoid a cycle.
            // It keeps its own handle on the picture, because the list entry can be cleared while
            // the row is still on screen.
            icon->setDrawBlock([weak, picture = row.appIcon] {
                auto view = weak.lock();
                if (plat::GraphicsContext* context = plat::GraphicsContext::current(); view && context)
                    picture->drawInRect(*context, view->bounds());
            });
            // The layer has to be asked for before its corners are set; the mask then clips the
            // drawn picture to the rounded shape.
            icon->setWantsLayer(true);
            icon->layer()->setCornerRadius(5);
            icon->layer()->setMasksToBounds(true);
            addSubview(icon);
        }
    }
};

// Answers the table straight from the controller's appArray_ and keeps no copy. Any change to that
// list must be followed by reloadData(), or the table's rows and the list no longer match.
class ShareListSource : public plat::TableDataSource {
public:
    explicit ShareListSource(CallViewController& owner) : owner_(owner) {}
    size_t numberOfRows(plat::TableView&) override { return owner_.appArray().size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kShareRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override {
        // The mark exists only in SharePickerTable; with any other table no row is drawn as
        // marked.
        const auto* picker = dynamic_cast<SharePickerTable*>(&table);
        return std::make_shared<ShareRowView>(owner_.appArray()[row], picker && picker->markedRow() == long(row));
    }
    void selectionDidChange(plat::TableView& table) override {
        const long row = table.selectedRow();
        // Selecting a row starts the share at once. A negative row means that nothing is selected,
        // and would become a huge index if it were converted.
        if (row >= 0) owner_.chooseShareRow(size_t(row));
    }

private:
    // A plain reference, so the source must not outlive the controller, which keeps it in
    // shareTableSource_.
    CallViewController& owner_;
};

}  // namespace

// Builds the button and an empty, hidden picker; the list is filled each time the picker opens. It
// needs topBarView_, so the top bar must have been built before.
void CallViewController::createShareDesktop() {
    // The next column of the top bar, 60 points right of the layout button.
    shareDesktopButton_ =
        makeImageButton(Rect(380, 40, 40, 40), "btn_voip_desktop_nor", "btn_voip_desktop_selected", true);
    std::weak_ptr<CallViewController> weak = self();
    shareDesktopButton_->addPressHandler([weak](OVImageButton&) {
        if (auto me = weak.lock()) me->loadShareDesktopView();
    });
    topBarView_->addSubview(shareDesktopButton_);
    shareTextField_ = makeCaption("Share", 12, {375, 10});
    topBarView_->addSubview(shareTextField_);

    shareView_ = OVView::make(Rect(0, 0, kWindowWidth, kSharePanelHeight));
    view()->addSubview(shareView_);
    auto table = std::make_shared<SharePickerTable>(Rect(0, 0, kWindowWidth, kSharePanelHeight));
    table->setAutoresizingMask(kAllMargins);
    auto source = std::make_shared<ShareListSource>(*this);
    table->setDataSource(source.get());
    // The table is given only a raw pointer. This member keeps the source alive once the function
    // has returned.
    shareTableSource_ = source;
    std::weak_ptr<SharePickerTable> weakTable = table;
    // Reloading rebuilds the row views and so moves the marked colour. The table stores this
    // handler, hence the weak pointer to itself.
    table->setMarkChanged([weakTable] {
        if (auto t = weakTable.lock()) t->reloadData();
    });
    tableView_ = table;
    tableViewScrollView_ = std::make_shared<plat::ScrollView>(Rect(0, 0, kWindowWidth, kSharePanelHeight));
    shareView_->addSubview(tableViewScrollView_);
    tableViewScrollView_->setAutoresizingMask(kAllMargins);
    tableViewScrollView_->setHasVerticalScroller(true);
    tableViewScrollView_->setHasHorizontalScroller(false);
    tableViewScrollView_->setDocumentView(tableView_);
    shareView_->setHidden(true);
    appArray_.clear();
}

// Opens the picker if it is closed and closes it if it is open, going by mIsShareDesktop_. The
// flag flips only at the end, so a refusal by listPanelMayOpen() leaves both the window and the
// flag as they were.
void CallViewController::loadShareDesktopView() {
    if (!listPanelMayOpen()) return;
    closeListPanels(false, true, true);
    if (mIsShareDesktop_) {
        if (context_.store) context_.store->setWindowSize({kWindowWidth, kWindowHeight});
        shrinkToBaseKeepingTop();
        if (shareView_) shareView_->setHidden(true);
    } else {
        // The list is read anew on each opening, so windows opened or closed since the last time
        // are taken into account.
        createShareView();
        resizeForPanel(true, kWindowHeight + kSharePanelHeight, kSharePanelHeight);
        if (context_.store) context_.store->setWindowSize({kWindowWidth, kWindowHeight + kSharePanelHeight});
        if (shareView_) shareView_->setHidden(false);
        if (tableView_) tableView_->reloadData();
    }
    mIsShareDesktop_ = !mIsShareDesktop_;
}

// Screens carry no icon and process id 0. Windows carry their owner's id, which sendImage() later
// compares with the active process.
void CallViewController::createShareView() {
    appArray_.clear();
    plat::DesktopSources& desktop = *links_.desktop;
    // The screens stand for the whole desktop and come first.
    for (const plat::DesktopSource& screen : desktop.screens()) appArray_.push_back({screen, nullptr, "Dock", 0});
    for (const plat::DesktopSource& window : desktop.windows()) {
        // A window whose process is gone could never be sent, as sendImage() skips it too.
        if (!desktop.processRunning(window.ownerPid)) continue;
        appArray_.push_back({window, window.icon, window.ownerName, window.ownerPid});
    }
    // The mark is a row number, and in the new list the same number may mean another window.
    if (auto* picker = dynamic_cast<SharePickerTable*>(tableView_.get())) picker->setMarkedRow(-1);
    if (tableView_) tableView_->reloadData();
}

void CallViewController::chooseShareRow(size_t row) {
    if (row >= appArray_.size()) return;
    // The entry is copied, so the choice survives the next rebuild of appArray_.
    appInfoDict_ = appArray_[row];
    desktopSharing();
}

// Starts a share, or changes the source of a running one. The local video display is paused in
// both cases.
void CallViewController::desktopSharing() {
    if (!appInfoDict_) return;
    isVideoPause_ = true;
    engine().setDisplayVideoPause(true);
    // The chosen application is brought to the front because sendImage() sends its window only
    // while it is the active one.
    if (!appInfoDict_->isDesktop() && links_.desktop->processRunning(appInfoDict_->appID))
        links_.desktop->activate(appInfoDict_->source);
    // The engine and the timer are already running, and the next tick reads the new appInfoDict_.
    // The picker is open at this point, so the toggle closes it.
    if (mIsSharing_) {
        loadShareDesktopView();
        return;
    }
    engine().startDesktopShare(mCallid_);
    std::weak_ptr<CallViewController> weak = self();
    shareDesktopTimer_ = plat::Timer::scheduled(kCallSharePeriod, true, [weak](plat::Timer&) {
        if (auto me = weak.lock()) me->sendImage();
    });
    // Closing the picker first brings the window back to its base height; the share bar then adds
    // its own. The other way round, the shrink would take the bar's space away again.
    loadShareDesktopView();
    mIsSharing_ = true;
    // Despite the names, true makes stopShareDesktopView() show the bar, not remove it.
    mIsStopDesktopShareView_ = true;
    stopShareDesktopView();
}

// Runs on each tick of the share timer. Every early return skips just this frame and leaves the
// timer running, so sending resumes when the condition is met again.
void CallViewController::sendImage() {
    if (!appInfoDict_) return;
    if (!appInfoDict_->isDesktop() && !links_.desktop->processRunning(appInfoDict_->appID)) return;
    // Another application's window goes out only while that application is
    // the active one; without a window manager to tell, it always does.
    const std::optional<int64_t> active = links_.desktop->activeProcess();
    if (!appInfoDict_->isDesktop() && active && *active != appInfoDict_->appID) return;
    std::optional<plat::DesktopPicture> picture = callSharePicture();
    if (!picture) return;
    LUM_LOG_DEBUG("enter desktop sharing set new image5.");
    // The engine gets a pointer into picture, which lives until this function returns.
    engine().setDesktopImage(mCallid_, kArgbFrames, picture->pixels.data(), picture->stride, picture->width,
                             picture->height);
}

// The caller must have checked appInfoDict_. An empty result means no frame for this tick.
std::optional<plat::DesktopPicture> CallViewController::callSharePicture() {
    plat::DesktopSources& desktop = *links_.desktop;
    if (appInfoDict_->isDesktop()) return desktop.capture(appInfoDict_->source);
    // The chosen window first, then the owner's other windows front to back:
    // the first one of a usable size is sent.
    std::vector<plat::DesktopSource> candidates;
    // If window 7 was chosen and its owner also has 9 and 12, the order is 7, 9, 12; once 7 has
    // closed it is 9, 12. The id test in the loop keeps the chosen window from being listed twice.
    if (desktop.stillShown(appInfoDict_->source)) candidates.push_back(appInfoDict_->source);
    for (const plat::DesktopSource& window : desktop.windows())
        if (window.ownerPid == appInfoDict_->appID && window.windowId != appInfoDict_->source.windowId)
            candidates.push_back(window);
    if (candidates.empty()) {
        // Every window of the share has gone: the share ends as "Stop Share" would end it.
        LUM_LOG_INFO("The shared window of %s has gone: the desktop share stops", appInfoDict_->appName.c_str());
        std::weak_ptr<CallViewController> weak = self();
        // Stopping clears appInfoDict_ and the timer whose tick is being handled here, so it goes
        // through the main queue. The second test of mIsSharing_ drops the request if the share
        // has ended by then.
        plat::dispatchMain([weak] {
            if (auto me = weak.lock(); me && me->mIsSharing_) me->stopShareDesktop();
        });
        return std::nullopt;
    }
    for (const plat::DesktopSource& window : candidates) {
        std::optional<plat::DesktopPicture> picture = desktop.capture(window);
        // Both sides must reach the minimum. A failed capture or a tiny window moves on to the
        // next candidate; if none will do, the frame is skipped and the share goes on.
        if (picture && picture->width >= kSmallestSharedSide && picture->height >= kSmallestSharedSide) return picture;
    }
    return std::nullopt;
}

bool CallViewController::callShareTimerRunning() const { return shareDesktopTimer_ && shareDesktopTimer_->isValid(); }

double CallViewController::callShareTimerInterval() const {
    return callShareTimerRunning() ? shareDesktopTimer_->interval() : 0;
}

// The old value picks the request: from false the desktop share is asked for, from true the main
// screen.
void CallViewController::switchMainOrDesktop() {
    const bool wasSet = mIsSwitchMainOrDesktop_;
    mIsSwitchMainOrDesktop_ = !mIsSwitchMainOrDesktop_;
    if (wasSet) engine().requestShowMainScreen(mCallid_);
    else engine().requestShowDesktopShare(mCallid_);
}

void CallViewController::shrinkToBaseKeepingTop() {
    const Rect now = windowFrame();
    // Window coordinates grow upwards, so the origin has to move for the top edge to stay. With a
    // base height of, say, 130, a window from y 100 to 500 becomes one from 370 to 500.
    setWindowFrame(Rect(now.minX(), now.maxY() - kWindowHeight, kWindowWidth, kWindowHeight));
    if (callWindow_ && callWindow_->contentView()) callWindow_->contentView()->setWantsLayer(true);
}

// The engine is told to stop only if a share was running; the rest of the clearing up happens
// either way, so a second call finds nothing left to undo.
void CallViewController::stopShareDesktop() {
    const bool wasSharing = mIsSharing_;
    mIsSharing_ = false;
    if (wasSharing) engine().stopDesktopShare(mCallid_);
    appInfoDict_.reset();
    if (shareDesktopTimer_) shareDesktopTimer_->invalidate();
    shareDesktopTimer_.reset();
    if (context_.store) context_.store->setWindowSize({kWindowWidth, kWindowHeight});
    // Tested before removeShareBar(), which empties the pointer. Without a bar the window has not
    // grown for one, so its frame is left alone.
    if (stopShareView_) {
        shrinkToBaseKeepingTop();
        removeShareBar();
    }
}

// Shows or removes the share bar according to mIsStopDesktopShareView_. The check for an existing
// bar keeps the window from growing twice.
void CallViewController::stopShareDesktopView() {
    if (mIsStopDesktopShareView_) {
        if (stopShareView_) return;
        buildShareBar();
        const Rect now = windowFrame();
        // Grows downwards from the base height. With a base of 130 and a bar of 60, a window at y
        // 300 moves to 240 and is 190 high, so its top stays at 430.
        setWindowFrame(Rect(now.minX(), now.minY() - kShareBarHeight, kWindowWidth, kWindowHeight + kShareBarHeight));
        return;
    }
    // While a share is running its timer is kept: removing the bar alone does not end the share.
    if (!mIsSharing_ && shareDesktopTimer_) {
        shareDesktopTimer_->invalidate();
        shareDesktopTimer_.reset();
    }
    if (stopShareView_) shrinkToBaseKeepingTop();
    removeShareBar();
}

// Reads appInfoDict_ for the name and isVideoPause_ for the camera button, so both must be set
// before the bar is built, as desktopSharing() does.
void CallViewController::buildShareBar() {
    stopShareView_ = OVView::make(Rect(0, 0, kWindowWidth, kShareBarHeight));
    stopShareView_->setBackgroundColor(plat::Color::rgb255(245, 245, 245));
    const std::string name =
        appInfoDict_ && !appInfoDict_->isDesktop() ? appInfoDict_->appName : localized("Desktop Share");
    shareCaption_ = label();
    shareCaption_->setStringValue(name);
    shareCaption_->setFont(plat::Font::named("HelveticaNeue", 14));
    shareCaption_->setTextColor(plat::Color::rgb255(51, 51, 51));
    shareCaption_->sizeToFit();
    shareCaption_->setFrameOrigin({20, 20});
    stopShareView_->addSubview(shareCaption_);

    std::weak_ptr<CallViewController> weak = self();
    auto stop = OVView::make<FocusableTextButton>(Rect(400, 14, 90, 32));
    stop->setText(localized("Stop Share"));
    stop->setTextFont(plat::Font::named("HelveticaNeue", 12));
    stop->setBackgroundColor(plat::Color::rgb255(253, 253, 253));
    stop->setTextColor(plat::Color::rgb255(224, 75, 75), 0);
    stop->setTarget(buttonTarget_, [weak] {
        if (auto me = weak.lock()) me->stopShareDesktop();
    });
    stopShareButton_ = stop;
    stopShareView_->addSubview(stopShareButton_);

    videoSettingButton_ = makeImageButton(Rect(510, 14, 32, 32), "btn_voip_camera_nor", "btn_voip_camera_selected", true);
    // Selected means that the video display is paused. When a share starts, desktopSharing() has
    // just paused it, so the button begins selected.
    videoSettingButton_->setSelected(isVideoPause_);
    videoSettingButton_->addPressHandler([weak](OVImageButton&) {
        if (auto me = weak.lock()) me->videoSettingViewClick();
    });
    stopShareView_->addSubview(videoSettingButton_);
    view()->addSubview(stopShareView_);
}

// An empty stopShareView_ is how the other methods know that no bar is up, so the pointers are
// cleared along with the views.
void CallViewController::removeShareBar() {
    if (stopShareView_) stopShareView_->removeFromSuperview();
    stopShareView_.reset();
    stopShareButton_.reset();
    videoSettingButton_.reset();
    shareCaption_.reset();
}

// Keeps the flag, the engine and the button in step. The button may be missing, as it exists only
// while the bar does.
void CallViewController::videoSettingViewClick() {
    isVideoPause_ = !isVideoPause_;
    engine().setDisplayVideoPause(isVideoPause_);
    if (videoSettingButton_) videoSettingButton_->setSelected(isVideoPause_);
}

}  // namespace lumoro
