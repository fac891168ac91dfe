/*
 * Shows the secondary accounts in a sheet and lets the user add, change or delete them.
 * getAllData() fetches the entries into accInfoArray_ and reloadData() rebuilds the rows from it;
 * a form's success and a delete's reply lead back to getAllData(), while a registration event only
 * redraws. Forms go through presenter_, by default into windows of their own held in shownForms().
 * Replies and events hold the controller weakly, so a late one is dropped.
 */
#include "account/tab/doubleAccountListController.h"

#include <cmath>

#include "../login/ReplyReading.h"
#include "account/common/LocalizedText.h"
#include "account/tab/TabLabel.h"
#include "account/tab/doubleAccounts.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/TelephonyNames.h"
#include "uikit/screens/KeptUntilDone.h"

namespace lumoro {

namespace {

constexpr double kSheetWidth = 480;
constexpr double kSheetHeight = 360;

std::shared_ptr<plat::PushButton> rowButton(plat::Rect frame, const std::string& title, std::function<void()> action) {
    auto button = std::make_shared<plat::PushButton>(frame);
    button->setTitle(title);
    button->setAction(std::move(action));
    return button;
}

struct ShownForm {
    std::shared_ptr<doubleAccounts> form;
    std::unique_ptr<plat::Window> window;
};

// Made on first use and shared by presentInWindow(), which adds to it, and closeFormIn(), which
// searches it.
KeptUntilDone<ShownForm>& shownForms() {
    static KeptUntilDone<ShownForm> forms;
    return forms;
}

// The form's own dismissal, the title bar and closeFormIn() all end here; the null check covers an
// entry that is no longer kept.
void forgetForm(const ShownForm* shown) {
    if (auto closed = shownForms().release(shown)) closed->window->orderOut();
}

// The form in a window of its own, kept while it shows: closed when the form
// dismisses itself or by its title bar.
void presentInWindow(const std::shared_ptr<doubleAccounts>& form) {
    auto shown = std::make_shared<ShownForm>();
    shown->form = form;
    shown->window = std::make_unique<plat::Window>(form->frameInit(), plat::WindowStyle::Titled | plat::WindowStyle::Closable);
    // Comes before title(), because doubleAccounts sets its title in loadView(); read earlier, the
    // title would not be there yet.
    form->view();
    shown->window->setTitle(form->title());
    shown->window->setContentView(form->view());
    // The handlers get a raw pointer because the entry owns the form and window that store them; a
    // shared pointer would close a cycle and keep all three alive.
    const ShownForm* raw = shown.get();
    form->setDismissHandler([raw] { forgetForm(raw); });
    shown->window->setCloseRequestHandler([raw] {
        // forgetForm() takes the window off the screen itself, so the close request is answered
        // with false.
        forgetForm(raw);
        return false;
    });
    shownForms().keep(shown);
    // Centred over the main window, where the list's sheet is.
    if (plat::Window* main = plat::mainWindow()) {
        const plat::Rect over = main->contentRect();
        const plat::Size size = form->frameInit().size;
        // Half the spare room goes on each side, rounded down to whole points. A form of 420 by
        // 342 over a content rect at (100, 50) of 1000 by 700 lands at x = 100 + 290 = 390 and y =
        // 50 + 179 = 229.
        shown->window->setContentRect({over.minX() + std::floor((over.width() - size.width) / 2),
                                       over.minY() + std::floor((over.height() - size.height) / 2), size.width,
                                       size.height});
    }
    shown->window->makeKeyAndOrderFront();
}

}  // namespace

// Finds the form by its window's address. Null, or a window that holds no kept form, gives false
// and closes nothing.
bool doubleAccountListController::closeFormIn(const plat::Window* window) {
    const ShownForm* shown =
        window ? shownForms().find([window](const ShownForm& form) { return form.window.get() == window; }) : nullptr;
    if (!shown) return false;
    forgetForm(shown);
    return true;
}

// An empty presenter is replaced by presentInWindow(), so presentForm() can call presenter_
// without a check.
doubleAccountListController::doubleAccountListController(sqlBase& store, lumRestfulAPI& api, FormPresenter presenter)
    : OVViewController(plat::Rect{0, 0, kSheetWidth, kSheetHeight}),
      store_(store),
      api_(api),
      presenter_(presenter ? std::move(presenter) : FormPresenter(&presentInWindow)) {}

void doubleAccountListController::loadView() {
    auto root = std::make_shared<FlippedView>(frameInit());
    setView(root);
    // The list ends at 310 (360 - 50), which leaves room for the two buttons below it, from 320 to
    // 348.
    auto scroll = std::make_shared<plat::ScrollView>(plat::Rect{0, 0, kSheetWidth, kSheetHeight - 50});
    // Starts with no height; reloadData() sets it from the number of entries.
    listView_ = std::make_shared<FlippedView>(plat::Rect{0, 0, kSheetWidth, 0});
    scroll->setDocumentView(listView_);
    root->addSubview(scroll);
    root->addSubview(rowButton({kSheetWidth - 220, kSheetHeight - 40, 100, 28}, "添加", [this] { addUserSecondaryBtn(); }));
    root->addSubview(rowButton({kSheetWidth - 110, kSheetHeight - 40, 100, 28}, "关闭", [this] { closeControllerBtn(); }));
    followRegistrations();
    getAllData();
}

// Each registration answer of a secondary account redraws the rows, so a
// failure shows while the sheet is open.
void doubleAccountListController::followRegistrations() {
    std::weak_ptr<OVViewController> weak = weak_from_this();
    NotificationCenter::defaultCenter().addObserver(shared_from_this(), SECONDARYREGISTRATION,
                                                    [weak](const NotificationEvent&) {
        // The rows are views, so the redraw moves to the main queue. The weak pointer is locked
        // only there, which also covers a controller that goes away while the block waits.
        plat::dispatchMain([weak] {
            if (auto self = std::static_pointer_cast<doubleAccountListController>(weak.lock())) self->reloadData();
        });
    });
}

void doubleAccountListController::getAllData() {
    // The weak pointer is of the base class's type, hence the cast down inside the reply.
    std::weak_ptr<OVViewController> weak = weak_from_this();
    api_.getUserSecondaryList(store_.mCallId().value_or(""), [weak](const plat::Value& reply,
                                                                    const std::optional<RestError>&) {
        auto self = std::static_pointer_cast<doubleAccountListController>(weak.lock());
        if (!self) return;
        // The old entries are cleared only for an OK status, so a failed fetch leaves the last
        // known list in place; the redraw below happens either way.
        if (reply::statusIsOk(reply)) {
            self->accInfoArray_.clear();
            for (const auto& entry : reply::array(reply, "results"))
                if (entry.is_object()) self->accInfoArray_.push_back(entry);
        }
        LUM_LOG_INFO("secondary accounts listed: %zu", self->accInfoArray_.size());
        self->reloadData();
    });
}

// Rebuilds all rows instead of patching them, because each row's buttons carry its index in
// accInfoArray_. Before the view is loaded, only the reload count changes.
void doubleAccountListController::reloadData() {
    ++reloads_;
    if (!listView_) return;
    for (auto& row : rowViews_) row->removeFromSuperview();
    rowViews_.clear();
    for (size_t i = 0; i < accInfoArray_.size(); ++i) {
        auto row = viewForRow(i);
        row->setFrameOrigin({0, i * kRowHeight});
        listView_->addSubview(row);
        rowViews_.push_back(row);
    }
    // The scroll view's document grows and shrinks with the entries; an empty list has height
    // zero.
    listView_->setFrameSize({kSheetWidth, accInfoArray_.size() * kRowHeight});
}

// An index past the end still gives a row, with an empty label and no state line; its buttons do
// nothing, as both click methods check the index again.
std::shared_ptr<plat::View> doubleAccountListController::viewForRow(size_t row) {
    // Measured from the top, so the label and buttons sit inside the 44-point row.
    auto view = std::make_shared<FlippedView>(plat::Rect{0, 0, kRowViewWidth, kRowViewHeight});
    view->addSubview(makeTabLabel(plat::Rect{70, 10, 170, 20},
                                  row < accInfoArray_.size() ? reply::text(accInfoArray_[row], "sip_authid") : ""));
    if (row < accInfoArray_.size()) {
        const std::string said = registrationText(accInfoArray_[row]);
        LUM_LOG_INFO("secondary account %s: %s", reply::text(accInfoArray_[row], "sip_authid").c_str(), said.c_str());
        auto state = makeTabLabel(plat::Rect{70, 28, 180, 14}, said);
        state->setFont(plat::Font::systemFont(10));
        state->setTextColor(plat::Color::rgb(0.45, 0.45, 0.45, 1));
        view->addSubview(state);
    }
    view->addSubview(rowButton({250, 10, 50, 20}, "修改", [this, row] { updateClickButton(row); }));
    view->addSubview(rowButton({310, 10, 50, 20}, "删除", [this, row] { deleteClickButton(row); }));
    return view;
}

// Puts an entry's registration state into words. The code is looked up under account_id + 1, so
// account_id 4 asks for 5. Without an id, a registrationOf_ or a code, the text says that the
// account registers next. A code other than kRegistering and 200 counts as a failure and is
// appended, so 403 ends the text with " (403)".
std::string doubleAccountListController::registrationText(const plat::Value& entry) const {
    const std::optional<int64_t> id = reply::integer(entry, "account_id");
    const std::optional<int32_t> code =
        id && registrationOf_ ? registrationOf_(static_cast<int>(*id + 1)) : std::optional<int32_t>();
    if (!code) return localizedText("Account.SecondaryRegistersNext");
    if (*code == kRegistering) return localizedText("Account.SecondaryRegistering");
    if (*code == 200) return localizedText("Account.SecondaryRegistered");
    return localizedText("Account.SecondaryRegistrationFailed") + " (" + std::to_string(*code) + ")";
}

void doubleAccountListController::closeControllerBtn() {
    if (close_) close_();
}

// Outcome 1 is what the form reports after a successful save, and it makes the list fetch again.
// The capture is weak because the form has its own window and can outlast this controller.
void doubleAccountListController::presentForm(std::shared_ptr<doubleAccounts> form) {
    std::weak_ptr<OVViewController> weak = weak_from_this();
    form->setCallBack([weak](int32_t outcome) {
        if (auto self = std::static_pointer_cast<doubleAccountListController>(weak.lock()); self && outcome == 1)
            self->getAllData();
    });
    LUM_LOG_INFO("secondary account form shown (%s)", form->accInfoDict() ? "change" : "add");
    presenter_(form);
}

void doubleAccountListController::addUserSecondaryBtn() {
    presentForm(OVViewController::make<doubleAccounts>(store_, api_));
}

void doubleAccountListController::updateClickButton(size_t tag) {
    if (tag >= accInfoArray_.size()) return;
    auto form = OVViewController::make<doubleAccounts>(store_, api_);
    // Has to come before the form's view loads: loadView() fills the fields and picks the titles
    // by whether this entry is set.
    form->setAccInfoDict(accInfoArray_[tag]);
    presentForm(std::move(form));
}

void doubleAccountListController::deleteClickButton(size_t tag) {
    if (tag >= accInfoArray_.size()) return;
    const plat::Value& entry = accInfoArray_[tag];
    std::weak_ptr<OVViewController> weak = weak_from_this();
    api_.deleteUserSecondary(reply::text(entry, "primary_lumoro_id"), reply::text(entry, "phone"),
                             [weak](const plat::Value& reply, const std::optional<RestError>&) {
                                 if (reply::statusIsOk(reply))
                                     LUM_LOG_INFO("deleteUserSecondary %s", reply::text(reply, "message").c_str());
                                 // Fetches again even when the delete was refused or failed, so
                                 // the rows follow what the service answers and not what was
                                 // clicked.
                                 if (auto self = std::static_pointer_cast<doubleAccountListController>(weak.lock()))
                                     self->getAllData();
                             });
}

}  // namespace lumoro
