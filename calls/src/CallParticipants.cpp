// The participant panel: one row per member call with a mute button and a
// button that shares the front window with that member alone, the list
// panels' common opening and closing, and the member shares' frames.

#include "CallScreenSupport.h"
#include "calls/CallViewController.h"
#include "platform/core/Log.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Timer.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

using namespace callscreen;
using plat::Rect;
using State = OVImageButton::State;

namespace {

// Lists the member calls in a panel below the call window and lets each row mute its member or
// share the front window with it. The table source reads callIdArray_ for its rows and sends a
// press back to the controller with the row's position as the tag. The controller changes the
// entry's "0" or "1" flag, tells the telephony service or the engine, and keeps one repeating
// timer per shared call that captures and sends the frames. Opening a panel first passes
// listPanelMayOpen and then closes the other panels, because they stretch the same window.
constexpr double kRowWidth = 400;
constexpr double kRowHeight = 50;

// Builds one of a row's two buttons. With normalShowsOthers set, the resting image is the one the
// other states use, so a share that is running looks selected even when the pointer is elsewhere.
std::shared_ptr<OVImageButton> rowButton(Rect frame, const std::string& normal, const std::string& others,
                                         bool normalShowsOthers, long tag) {
    auto button = OVView::make<OVImageButton>(frame);
    button->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    button->setBackgroundImage(image(normalShowsOthers ? others : normal), State::Normal);
    for (State state : {State::Pressed, State::Hover, State::Selected, State::SelectedHover})
        button->setBackgroundImage(image(others), state);
    button->setTag(tag);
    return button;
}

// Feeds the participant table straight from the controller's array, without a copy, so reloadData
// is enough to show a change. owner_ is a plain reference and needs the controller to outlive the
// table's requests; the press handlers use weak_ instead, as a button may outlast the controller.
class ParticipantListSource : public plat::TableDataSource {
public:
    ParticipantListSource(CallViewController& owner, std::weak_ptr<CallViewController> weak)
        : owner_(owner), weak_(std::move(weak)) {}
    size_t numberOfRows(plat::TableView&) override { return owner_.callIdArray().size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView&, size_t row) override {
        const CallLegEntry& entry = owner_.callIdArray()[row];
        auto rowView = OVView::make(Rect(0, 0, kRowWidth, kRowHeight));
        auto name = label();
        name->setStringValue(owner_.partyNameFor(entry.callphone));
        name->setFrame(Rect(5, 20, 100, 20));
        rowView->addSubview(name);
        // The tag is the position in callIdArray_, not a call id. The handlers index the array
        // with it, so it holds for the order the array had when the row was built.
        const long tag = long(row);
        auto mute = rowButton(Rect(252, 10, 30, 30), "btn_voip_mute_nor", "btn_voip_mute_selected", false, tag);
        auto share = rowButton(Rect(302, 10, 30, 30), "btn_voip_desktop_nor", "btn_voip_desktop_selected",
                               entry.isShareView == "1", tag);
        std::weak_ptr<CallViewController> weak = weak_;
        mute->addPressHandler([weak](OVImageButton& sender) {
            if (auto me = weak.lock()) me->doUserDetailMuteUnmute(sender.tag());
        });
        share->addPressHandler([weak](OVImageButton& sender) {
            if (auto me = weak.lock()) me->doUserDetailShareDesktop(sender.tag());
        });
        rowView->addSubview(mute);
        rowView->addSubview(share);
        return rowView;
    }

private:
    CallViewController& owner_;
    std::weak_ptr<CallViewController> weak_;
};

}  // namespace

void CallViewController::createAllUserDetailView() {
    userDetailButton_ = makeImageButton(Rect(500, 95, 35, 35), "btn_voip_detail_nor", "btn_voip_detail_nor", true);
    std::weak_ptr<CallViewController> weak = self();
    userDetailButton_->addPressHandler([weak](OVImageButton&) {
        if (auto me = weak.lock()) me->loadAllUserDetailView();
    });
    topBarView_->addSubview(userDetailButton_);

    allDetailView_ = OVView::make(Rect(0, 0, kWindowWidth, kSharePanelHeight));
    allDetailView_->setBackgroundColor(plat::Color::white(1));
    view()->addSubview(allDetailView_);
    allUserTableView_ = std::make_shared<plat::TableView>(Rect(0, 0, kWindowWidth, kSharePanelHeight));
    allUserTableView_->setAutoresizingMask(kAllMargins);
    auto source = std::make_shared<ParticipantListSource>(*this, weak);
    // The table gets a bare pointer; participantTableSource_ is what keeps the source alive for as
    // long as the table may ask for rows.
    allUserTableView_->setDataSource(source.get());
    participantTableSource_ = source;
    allUserTableViewScrollView_ = std::make_shared<plat::ScrollView>(Rect(0, 0, kWindowWidth, kSharePanelHeight));
    allUserTableViewScrollView_->setAutoresizingMask(kAllMargins);
    allUserTableViewScrollView_->setHasVerticalScroller(true);
    allUserTableViewScrollView_->setDocumentView(allUserTableView_);
    allDetailView_->addSubview(allUserTableViewScrollView_);
    allDetailView_->setHidden(true);
}

// Stretches the window downwards for a panel and shrinks it back, with the top edge staying in
// place. If kWindowHeight were 600 and kSharePanelHeight 200, a window at minY 300 would open to
// minY 100 with height 800, its top still at 900, and close to 900 - 600 = 300. Opening expects a
// window of plain height: on a stretched one the top edge would move down.
void CallViewController::toggleListPanel(bool open, const std::shared_ptr<OVView>& panel) {
    const Rect now = windowFrame();
    if (open) setWindowFrame(Rect(now.minX(), now.minY() - kSharePanelHeight, kWindowWidth, kWindowHeight + kSharePanelHeight));
    else setWindowFrame(Rect(now.minX(), now.maxY() - kWindowHeight, kWindowWidth, kWindowHeight));
    if (callWindow_ && callWindow_->contentView()) callWindow_->contentView()->setWantsLayer(true);
    if (panel) panel->setHidden(!open);
}

// Tells whether a list panel may be toggled now, and has effects of its own. A shown keypad or
// microphone view is toggled first, even if the answer is then false. A running camera share
// brings up an alert, and a running desktop share takes the press as a request to stop it.
bool CallViewController::listPanelMayOpen() {
    if (showKeypadView_) loadKeypadView(nullptr);
    if (showMicView_) loadMicView();
    if (mIsOnvif_) {
        alertMsgWithTitle(localized("Alert"), localized("The video sharing"));
        return false;
    }
    if (mIsSharing_) {
        mIsStopDesktopShareView_ = !mIsStopDesktopShareView_;
        stopShareDesktopView();
        return false;
    }
    return true;
}

// The load methods are toggles, so each one is called only while its flag says that the panel is
// open; without the test a closed panel would open.
void CallViewController::closeListPanels(bool picker, bool participants, bool cameras) {
    if (cameras && mIsOnvifView_) loadOnvifShareView();
    if (picker && mIsShareDesktop_) loadShareDesktopView();
    if (participants && mIsShowAllUser_) loadAllUserDetailView();
}

void CallViewController::loadAllUserDetailView() {
    if (!listPanelMayOpen()) return;
    // The participants argument must be false here: this panel's flag is not flipped yet, so with
    // true an open panel would call this method again without end. The other panels close first so
    // that the window is back to its plain height before it is stretched.
    closeListPanels(true, false, true);
    toggleListPanel(!mIsShowAllUser_, allDetailView_);
    mIsShowAllUser_ = !mIsShowAllUser_;
    // Rows are rebuilt on opening, since legs and flags may have changed while the panel was
    // hidden.
    if (mIsShowAllUser_ && allUserTableView_) allUserTableView_->reloadData();
}

void CallViewController::doUserDetailMuteUnmute(long tag) {
    LUM_LOG_RAW(plat::log::Level::Info, "doUserDetailMuteUnmute %u", unsigned(tag));
    if (tag < 0 || size_t(tag) >= callIdArray_.size()) return;
    CallLegEntry& entry = callIdArray_[size_t(tag)];
    userDetailDict_ = entry;
    // The flags are strings, and just "0" counts as not muted: "0" becomes "1" with level 0, while
    // any other value becomes "0" and the level returns to the slider's.
    if (entry.isMute == "0") {
        entry.isMute = "1";
        telephony().doMuteUnmute(0.0f);
    } else {
        entry.isMute = "0";
        telephony().doMuteUnmute(micSlider_ ? float(micSlider_->intValue()) : 0.0f);
    }
    // userDetailDict_ is a copy, so it is assigned again to carry the new flag.
    userDetailDict_ = entry;
}

void CallViewController::doUserDetailShareDesktop(long tag) {
    isVideoPause_ = true;
    engine().setDisplayVideoPause(true);
    LUM_LOG_RAW(plat::log::Level::Info, "doUserDetailShareDesktop %u", unsigned(tag));
    if (tag < 0 || size_t(tag) >= callIdArray_.size()) return;
    CallLegEntry& entry = callIdArray_[size_t(tag)];
    const int32_t callId = entry.callId();
    if (entry.isShareView == "0") {
        entry.isShareView = "1";
        engine().startDesktopShare(callId);
        // One timer per member: a share to a second member leaves the first one's running, never orphaned.
        if (auto& running = userDetailShareDesktopTimers_[callId]) running->invalidate();
        std::weak_ptr<CallViewController> weak = self();
        // The handler captures the call id rather than the entry, because the array may change
        // between two ticks. The map holds the timer under the same id, which lets the branch
        // below stop this share without touching another member's.
        userDetailShareDesktopTimers_[callId] = plat::Timer::scheduled(kMemberSharePeriod, true, [weak, callId](plat::Timer&) {
            if (auto me = weak.lock()) me->sendDesktopImage(callId);
        });
    } else {
        entry.isShareView = "0";
        engine().stopDesktopShare(callId);
        if (auto found = userDetailShareDesktopTimers_.find(callId); found != userDetailShareDesktopTimers_.end()) {
            if (found->second) found->second->invalidate();
            userDetailShareDesktopTimers_.erase(found);
        }
    }
    userDetailDict_ = entry;
    // The reload swaps the share button's image to match the flag. A hidden panel can wait, as it
    // reloads when it opens.
    if (mIsShowAllUser_ && allUserTableView_) allUserTableView_->reloadData();
}

// Runs on each tick of a member's timer. With no window, or a failed capture, this tick sends
// nothing and the timer goes on, so the next one tries again. The pixels belong to picture and are
// valid until this method returns.
void CallViewController::sendDesktopImage(int32_t callId) {
    const std::vector<plat::DesktopSource> windows = links_.desktop->windows();
    if (windows.empty()) return;
    std::optional<plat::DesktopPicture> picture = links_.desktop->capture(windows.front());
    if (!picture) return;
    engine().setDesktopImage(callId, kArgbFrames, picture->pixels.data(), picture->stride, picture->width,
                             picture->height);
}

std::vector<int32_t> CallViewController::memberShareTimers() const {
    std::vector<int32_t> running;
    for (const auto& [callId, timer] : userDetailShareDesktopTimers_)
        if (timer && timer->isValid()) running.push_back(callId);
    return running;
}

// Zero stands for no running timer, whether the id is unknown or its timer has been invalidated.
double CallViewController::memberShareTimerInterval(int32_t callId) const {
    const auto found = userDetailShareDesktopTimers_.find(callId);
    return found != userDetailShareDesktopTimers_.end() && found->second && found->second->isValid()
               ? found->second->interval()
               : 0;
}

// Stops the frame timers and nothing else: the entries' isShareView flags and the engine's shares
// are left as they are.
void CallViewController::stopMemberShares() {
    for (auto& [callId, timer] : userDetailShareDesktopTimers_)
        if (timer) timer->invalidate();
    userDetailShareDesktopTimers_.clear();
}

}  // namespace lumoro
