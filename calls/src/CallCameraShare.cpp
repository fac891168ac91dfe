// Camera sharing into the call: the camera button and its list of the
// stream addresses of the cameras discovery found, the start of a camera's
// stream on the screen's call, the stop bar with "Swap Video" and "Stop
// Share", and the end of the share.

#include "CallScreenSupport.h"
#include "FocusableTextButton.h"
#include "SharePickerTable.h"
#include "calls/CallViewController.h"
#include "platform/core/Log.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

using namespace callscreen;
using plat::Rect;

namespace {

constexpr double kRowWidth = 400;
constexpr double kRowHeight = 50;

// Reads the shared address list afresh on each request and keeps no rows of its own, so the table
// has to be reloaded after the list changes. The screen holds this source, so the source holds the
// screen only weakly; a strong pointer would keep both alive for good.
class CameraListSource : public plat::TableDataSource {
public:
    explicit CameraListSource(std::weak_ptr<CallViewController> owner) : owner_(std::move(owner)) {}
    size_t numberOfRows(plat::TableView&) override { return CallViewController::onvifArray().size(); }
    double heightOfRow(plat::TableView&, size_t) override { return kRowHeight; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override {
        auto rowView = OVView::make(Rect(0, 0, kRowWidth, kRowHeight));
        const auto* picker = dynamic_cast<SharePickerTable*>(&table);
        // The marked row is the picker's own state, apart from the table's selection; -1 marks
        // none, and a table of another type gets no highlight.
        if (picker && picker->markedRow() == long(row)) rowView->setBackgroundColor(plat::Color::rgb255(214, 232, 248));
        auto address = label();
        address->setStringValue(CallViewController::onvifArray()[row]);
        address->setFrame(Rect(5, 20, 350, 30));
        rowView->addSubview(address);
        return rowView;
    }
    void selectionDidChange(plat::TableView& table) override {
        const long row = table.selectedRow();
        // A cleared selection reports a negative row and must not reach chooseOnvifRow(), where
        // the cast to size_t would turn it into a huge index.
        if (auto me = owner_.lock(); me && row >= 0) me->chooseOnvifRow(size_t(row));
    }

private:
    std::weak_ptr<CallViewController> owner_;
};

}  // namespace

// One list shared by all call screens: a search started on one screen replaces the rows the others
// would read. Callers get a reference and may change it in place.
std::vector<std::string>& CallViewController::onvifArray() {
    static std::vector<std::string> addresses;
    return addresses;
}

// Builds the button and a hidden panel once. topBarView_ and view() have to exist already, since
// both take subviews here.
void CallViewController::createoOnvifShare() {
    onvifButton_ = makeImageButton(Rect(455, 95, 35, 35), "btn_voip_camera_nor", "btn_voip_camera_selected", true);
    std::weak_ptr<CallViewController> weak = self();
    onvifButton_->addPressHandler([weak](OVImageButton&) {
        if (auto me = weak.lock()) me->loadOnvifShareView();
    });
    topBarView_->addSubview(onvifButton_);

    onvifView_ = OVView::make(Rect(0, 0, kWindowWidth, kSharePanelHeight));
    onvifView_->setBackgroundColor(plat::Color::white(1));
    view()->addSubview(onvifView_);
    auto table = std::make_shared<SharePickerTable>(Rect(0, 0, kWindowWidth, kSharePanelHeight));
    // The handler is stored in the table itself, so it captures the table weakly; a shared pointer
    // would make the table own itself.
    std::weak_ptr<SharePickerTable> weakTable = table;
    table->setMarkChanged([weakTable] {
        if (auto t = weakTable.lock()) t->reloadData();
    });
    onvifTableView_ = table;
    onvifTableView_->setAutoresizingMask(kAllMargins);
    auto source = std::make_shared<CameraListSource>(weak);
    onvifTableView_->setDataSource(source.get());
    // The table is given a bare pointer, so this member keeps the source alive for it.
    onvifTableSource_ = source;
    onvifScrollView_ = std::make_shared<plat::ScrollView>(Rect(0, 0, kWindowWidth, kSharePanelHeight));
    onvifScrollView_->setAutoresizingMask(kAllMargins);
    onvifScrollView_->setHasVerticalScroller(true);
    onvifScrollView_->setDocumentView(onvifTableView_);
    onvifView_->addSubview(onvifScrollView_);
    onvifView_->setHidden(true);
}

// The camera button has three outcomes: with a camera stream running it shows or hides the stop
// bar, during a desktop share it only alerts, otherwise it opens or closes the list. Closing the
// keypad or microphone panel first also takes the stop bar away and clears mIsStopOnvifView_, so
// the flip below then shows the bar again.
void CallViewController::loadOnvifShareView() {
    if (showKeypadView_) loadKeypadView(nullptr);
    if (showMicView_) loadMicView();
    if (mIsOnvif_) {
        mIsStopOnvifView_ = !mIsStopOnvifView_;
        stopOnvifShareView();
        return;
    }
    if (mIsSharing_) {
        alertMsgWithTitle(localized("Alert"), localized("The desktop sharing"));
        return;
    }
    closeListPanels(true, true, false);
    // Runs on opening only, and before the panel appears, so it opens with fresh rows and no mark
    // from the last time.
    if (!mIsOnvifView_) {
        if (auto* picker = dynamic_cast<SharePickerTable*>(onvifTableView_.get())) picker->setMarkedRow(-1);
        getOnvifInfo();
        // Each opening starts the next camera share in the swapped layout.
        mIsSwapOnvif_ = true;
    }
    toggleListPanel(!mIsOnvifView_, onvifView_);
    mIsOnvifView_ = !mIsOnvifView_;
    if (mIsOnvifView_ && onvifTableView_) onvifTableView_->reloadData();
}

// Rebuilds the list from the engine's device texts, keeping each from its first "rtsp" to the end.
// Devices without such a text are left out, so a row is not a device index: if device 0 is
// skipped, device 1 becomes row 0.
void CallViewController::getOnvifInfo() {
    std::vector<std::string>& addresses = onvifArray();
    addresses.clear();
    LUM_LOG_RAW(plat::log::Level::Info, "getOnvifInfo enter.");
    const int count = engine().onvifDeviceCount();
    for (int index = 0; index < count; ++index) {
        const std::optional<std::string> text = engine().onvifDeviceInfo(index);
        if (!text || text->empty()) continue;
        const size_t start = text->find("rtsp");
        if (start == std::string::npos) {
            LUM_LOG_WARN("Camera %d names no RTSP stream and is not listed", index);
            continue;
        }
        addresses.push_back(text->substr(start));
    }
    if (onvifTableView_) onvifTableView_->reloadData();
}

void CallViewController::chooseOnvifRow(size_t row) {
    // The shared list may have shrunk since the table drew its rows, so the index is checked again
    // here.
    if (row >= onvifArray().size()) return;
    const std::string url = onvifArray()[row];
    if (mIsOnvif_) {
        mIsStopOnvifView_ = !mIsStopOnvifView_;
        stopOnvifShareView();
        return;
    }
    engine().startOnvifVideoStream(mCallid_, url);
    engine().swapOnvifVideo(mIsSwapOnvif_);
    // The panel closes before the bar opens, because the bar sizes the window from its base
    // height.
    if (mIsOnvifView_) {
        toggleListPanel(false, onvifView_);
        mIsOnvifView_ = false;
    }
    mIsOnvif_ = true;
    mIsStopOnvifView_ = true;
    stopOnvifShareView();
}

// Brings the bar in line with mIsStopOnvifView_, which callers set first. It touches only the bar
// and the window; the stream runs on.
void CallViewController::stopOnvifShareView() {
    if (mIsStopOnvifView_) {
        // A bar already shown ends the call here, otherwise the window would move down a second
        // time.
        if (stopOnvifView_) return;
        buildOnvifBar();
        const Rect now = windowFrame();
        // The bottom edge goes down by the bar's height and the height grows by the same amount,
        // so the top stays put: for a 50 point bar, y 300 becomes 250.
        setWindowFrame(Rect(now.minX(), now.minY() - kShareBarHeight, kWindowWidth, kWindowHeight + kShareBarHeight));
        if (callWindow_ && callWindow_->contentView()) callWindow_->contentView()->setWantsLayer(true);
        return;
    }
    // Has to come before removeStopBars(), which clears the pointer tested here.
    if (stopOnvifView_) shrinkToBaseKeepingTop();
    removeStopBars();
}

void CallViewController::buildOnvifBar() {
    stopOnvifView_ = OVView::make(Rect(0, 0, kWindowWidth, kShareBarHeight));
    stopOnvifView_->setBackgroundColor(plat::Color::rgb255(245, 245, 245));
    std::weak_ptr<CallViewController> weak = self();
    auto barButton = [&](Rect frame, const std::string& key, void (CallViewController::*action)()) {
        auto button = OVView::make<FocusableTextButton>(frame);
        button->setText(localized(key));
        button->setTextFont(plat::Font::named("HelveticaNeue", 12));
        button->setBackgroundColor(plat::Color::rgb255(253, 253, 253));
        button->setTextColor(plat::Color::rgb255(29, 128, 204), 0);
        button->setTarget(buttonTarget_, [weak, action] {
            if (auto me = weak.lock()) ((*me).*action)();
        });
        stopOnvifView_->addSubview(button);
        onvifBarButtons_.push_back(button);
    };
    barButton(Rect(30, 10, 100, 30), "Swap Video", &CallViewController::swapOnvifShare);
    barButton(Rect(270, 10, 100, 30), "Stop Share", &CallViewController::stopOnvifShare);
    view()->addSubview(stopOnvifView_);
}

void CallViewController::removeStopBars() {
    if (stopOnvifView_) stopOnvifView_->removeFromSuperview();
    stopOnvifView_.reset();
    onvifBarButtons_.clear();
    // A desktop share bar left over goes too, but one whose share still runs stays.
    if (stopShareView_ && !mIsSharing_) removeShareBar();
}

void CallViewController::swapOnvifShare() {
    mIsSwapOnvif_ = !mIsSwapOnvif_;
    engine().swapOnvifVideo(mIsSwapOnvif_);
}

// Ends the share from any state. The engine is told only if a stream runs, and both flags are
// reset so that the next press of the camera button opens the list again.
void CallViewController::stopOnvifShare() {
    if (stopOnvifView_) shrinkToBaseKeepingTop();
    removeStopBars();
    if (mIsOnvif_) engine().stopOnvifVideoStream(mCallid_);
    mIsOnvif_ = false;
    mIsStopOnvifView_ = false;
}

}  // namespace lumoro
