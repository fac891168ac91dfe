/*
 * Runs one reusable alert with a title, an info text and up to three buttons, as a sheet when
 * there is a parent window and in a modal session when there is none. A button press, the end of
 * the sheet or an aborted session leads to doOnDidEndWindow, which hands the result to the
 * delegate. isShow_ ties these paths together: it is set while an alert is up, turns away further
 * requests, and has to be cleared before the next alert can show.
 */
#include "uikit/screens/PBXAlertWindowController.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "uikit/controls/OVButton.h"

namespace lumoro {

namespace {
constexpr double kWidth = 420;
constexpr double kHeight = 150;
constexpr double kButtonWidth = 96;
constexpr double kButtonHeight = 28;

std::shared_ptr<plat::TextField> makeLabel(plat::Rect frame, plat::Font font) {
    auto label = std::make_shared<plat::TextField>(frame);
    label->setEditable(false);
    label->setBordered(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setFont(font);
    return label;
}
}  // namespace

PBXAlertWindowController::PBXAlertWindowController() = default;
PBXAlertWindowController::~PBXAlertWindowController() = default;

PBXAlertWindowController& PBXAlertWindowController::defaultControler() {
    static std::once_flag once;
    static PBXAlertWindowController* shared = nullptr;
    std::call_once(once, [] {
        // Allocated once, even with several threads calling, and not deleted here, so references
        // handed out stay valid until the program ends.
        shared = new PBXAlertWindowController();
        shared->window();
    });
    return *shared;
}

std::shared_ptr<OVButton> PBXAlertWindowController::makeButton(int64_t tag) {
    // Places the buttons from the right edge inwards, 8 points apart: tag 3 gives x 304, tag 2
    // gives 200 and tag 1 gives 96. The button at 304 ends at 400, which leaves a margin of 20.
    double x = kWidth - 20 - kButtonWidth * double(4 - tag) - 8 * double(3 - tag);
    auto button = OVView::make<OVButton>(plat::Rect(x, 16, kButtonWidth, kButtonHeight));
    button->setBgColor(plat::Color::white(0.97));
    button->setTextColor(plat::Color::black(), 0);
    // The action captures the plain pointer, because a shared one stored inside the button's own
    // action would keep the button alive through itself.
    OVButton* raw = button.get();
    // The window owns the buttons; the action only needs to find the controller.
    auto self = std::shared_ptr<void>(static_cast<void*>(this), [](void*) {});
    button->setTarget(self, [this, raw] { buttonDown(raw); });
    return button;
}

std::unique_ptr<plat::Window> PBXAlertWindowController::loadWindow() {
    auto window = std::make_unique<plat::Window>(plat::Rect(0, 0, kWidth, kHeight), plat::WindowStyle::Titled);
    plat::View* content = window->contentView();
    // From the bottom up, the buttons take y 16 to 44, the info text 56 to 106 and the title 110
    // to 130. A change of kHeight stretches the info text and moves the title, while the buttons
    // stay.
    tfTitle_ = makeLabel(plat::Rect(20, kHeight - 40, kWidth - 40, 20), plat::Font::boldSystemFont(13));
    tfInfo_ = makeLabel(plat::Rect(20, 56, kWidth - 40, kHeight - 100), plat::Font::systemFont(12));
    content->addSubview(tfTitle_);
    content->addSubview(tfInfo_);
    btnLeft_ = makeButton(kLeftButtonTag);
    btnMiddle_ = makeButton(kMiddleButtonTag);
    btnRight_ = makeButton(kRightButtonTag);
    for (auto* button : {btnLeft_.get(), btnMiddle_.get(), btnRight_.get()})
        content->addSubview(std::static_pointer_cast<plat::View>(button->shared_from_this()));
    return window;
}

// Buttons are told apart by address. A null or foreign button gives 0, the same result as an alert
// that ends without a button press.
int64_t PBXAlertWindowController::tagOf(const OVButton* button) const {
    if (!button) return 0;
    if (button == btnLeft_.get()) return kLeftButtonTag;
    if (button == btnMiddle_.get()) return kMiddleButtonTag;
    if (button == btnRight_.get()) return kRightButtonTag;
    return 0;
}

void PBXAlertWindowController::initButton(OVButton* button, const std::string& name) {
    if (!button) return;
    // An empty name means the alert has no such button. The other buttons keep their places, so a
    // gap remains.
    if (name.empty()) {
        button->setHidden(true);
        return;
    }
    button->setText(name);
    // The window is reused, so a button hidden for an earlier alert has to be brought back.
    button->setHidden(false);
    button->setNeedsDisplay(true);
}

void PBXAlertWindowController::setAlertWindowController(plat::Window* parent, const std::string& title,
                                                        const std::string& info, const std::string& leftBtnName,
                                                        const std::string& midBtnName, const std::string& rightBtnName) {
    // The result is dropped: the call is there so that the window is loaded, since loadWindow
    // makes the labels and buttons used below.
    window();
    parentWindow_ = parent;
    tfTitle_->setStringValue(title);
    tfInfo_->setStringValue(info);
    initButton(btnLeft_.get(), leftBtnName);
    initButton(btnMiddle_.get(), midBtnName);
    initButton(btnRight_.get(), rightBtnName);
}

void PBXAlertWindowController::showAlertWindow(plat::Window* parent, const std::string& title, const std::string& info,
                                               const std::string& leftBtnName, const std::string& midBtnName,
                                               const std::string& rightBtnName) {
    // A request made while an alert is up is dropped, not queued, and the delegate hears nothing
    // of it.
    if (isShow_) return;
    plat::Window* alert = window();
    alert->setTitle(title);
    setAlertWindowController(parent, title, info, leftBtnName, midBtnName, rightBtnName);
    // Set before the sheet or session starts, because the handlers that end them rely on it.
    isShow_ = true;
    if (parent) {
        parent->makeKeyAndOrderFront();
        if (!plat::Sheet::begin(*parent, *alert, [this](long code) { didEndSheet(code); })) {
            LUM_LOG_ERROR("the parent window already shows a sheet; alert \"%s\" not shown", title.c_str());
            // Without this the failed attempt would block later alerts. The delegate is not called
            // for it.
            isShow_ = false;
        }
        return;
    }
    plat::ModalSession::beginForWindow(*alert, [this, alert](long code) {
        // Closed some other way than by a button (the window's close box): end
        // it as closeAlertWindow would, so the next alert can show.
        if (code != plat::ModalSession::kModalAbort || !isShow_) return;
        // Reached on an abort only. When buttonDown stops the session with a button's tag, it
        // orders the window out and reports by itself, so going on here would tell the delegate
        // twice.
        alertResult_ = 0;
        alert->orderOut();
        doOnDidEndWindow();
    });
}

void PBXAlertWindowController::buttonDown(const OVButton* sender) {
    // A press that arrives after the alert has ended is ignored, so one alert does not report
    // twice.
    if (!isShow_) return;
    alertResult_ = tagOf(sender);
    plat::Window* alert = window();
    if (plat::Sheet::parentOf(*alert)) {
        // For a sheet this is all: didEndSheet then orders the window out and reports.
        plat::Sheet::end(*alert, long(alertResult_));
        return;
    }
    // Stops the session only if it belongs to this window, so that another window's session is
    // left running.
    if (plat::ModalSession::modalWindow() == alert) plat::ModalSession::stopModalWithCode(long(alertResult_));
    alert->orderOut();
    doOnDidEndWindow();
}

void PBXAlertWindowController::didEndSheet(long returnCode) {
    // The parent went away under the sheet: no button was pressed.
    if (returnCode == plat::ModalSession::kModalAbort) alertResult_ = 0;
    window()->orderOut();
    doOnDidEndWindow();
}

void PBXAlertWindowController::doOnDidEndWindow() {
    // Cleared before the delegate is called, so the delegate can show the next alert from inside
    // its callback.
    isShow_ = false;
    if (auto delegate = delegate_.lock()) delegate->didEndWindow(alertResult_, *this);
}

}  // namespace lumoro
