/*
 * Runs the panel for editing a contact: two name fields, rows for clearing the history, deleting
 * and blocking, and a red line for failures. setUser fills the fields and the block row, setType
 * stores the mode and fills them again, and newContact turns the typed names into a request.
 * Neither setter calls buildPage, which shows and places the rows, so it has to run after a change
 * of user or mode. Notifications about blocking and renaming keep the panel current while it
 * lives.
 */
#include "chat/ui/conversation/UserInfoEditContainerView.h"

#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/UserCategory.h"
#include "directory/model/NewContactsManager.h"
#include "directory/ui/UserInfoShortButtonView.h"
#include "directory/ui/UserInfoShortTextEditView.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Window.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {
constexpr double kRowsX = 170;
}  // namespace

// The observers capture a plain this and must be gone before the members are. The token also
// serves as a sign of life: callbacks still pending hold it weakly and do nothing once it has
// expired.
UserInfoEditContainerView::~UserInfoEditContainerView() { Notification::removeObserver(busToken_.get()); }

// A manager set on the panel takes precedence over the shared one; contacts() follows the same
// rule.
BlockedUsersManager& UserInfoEditContainerView::blocked() const {
    return blocked_ ? *blocked_ : BlockedUsersManager::sharedManager();
}
NewContactsManager& UserInfoEditContainerView::contacts() const {
    return contacts_ ? *contacts_ : NewContactsManager::sharedManager();
}

void UserInfoEditContainerView::initialize() {
    OVView::initialize();
    const double W = bounds().width(), H = bounds().height();
    first_ = OVView::make<UserInfoShortTextEditView>(plat::Rect{kRowsX, H - 78, W - 286, 42});
    // Placed by the height the first row really has, directly below it. With H = 600 the first row
    // is at 522, and the second at 480 if the row keeps its 42.
    last_ = OVView::make<UserInfoShortTextEditView>(plat::Rect{kRowsX, H - 78 - first_->frame().height(), W - 286, 42});
    // The two fields point at each other, so Tab goes back and forth between the names.
    first_->textView()->setNextKeyView(last_->textView());
    last_->textView()->setNextKeyView(first_->textView());
    for (const auto& row : {first_, last_}) {
        row->textView()->setAction([this] { enterClick(); });
        // Leaves the margin below the row flexible, so the rows keep their distance from the top
        // when the panel changes height.
        row->setAutoresizingMask(plat::Autoresizing::MinYMargin);
    }
    addSubview(first_);
    addSubview(last_);

    // One entry per action row: the key of its title, the method a tap runs and the member that
    // receives the view.
    struct Row {
        const char* key;
        void (UserInfoEditContainerView::*tap)();
        std::shared_ptr<UserInfoShortButtonView>* field;
    };
    for (const Row& row : {Row{"Profile.ClearHistory", &UserInfoEditContainerView::clearChatHistory, &clear_},
                           Row{"Profile.DeleteContact", &UserInfoEditContainerView::deleteContact, &delete_},
                           Row{"User.Block", &UserInfoEditContainerView::blockOrUnblock, &block_}}) {
        // Copied out because row refers to an element of a temporary list that ends with the loop,
        // while the tap comes much later.
        auto tap = row.tap;
        *row.field = UserInfoShortButtonView::buttonWithText(LocalizedStringTable::lookup(row.key), [this, tap] { (this->*tap)(); });
        (*row.field)->textButton()->setTextColor(plat::Color::rgb255(224, 118, 118));
        addSubview(*row.field);
        (*row.field)->setFrameSize({W - 286, 0});
        (*row.field)->setAutoresizingMask(plat::Autoresizing::MinYMargin);
    }
    notice_ = std::make_shared<OVTextField>(plat::Rect{kRowsX, H - 300, std::max(10.0, W - 200), 20});
    notice_->setEditable(false);
    notice_->setBordered(false);
    notice_->setBezeled(false);
    notice_->setDrawsBackground(false);
    notice_->setTextColor(plat::Color::rgb255(0xD0, 0x3B, 0x3B));
    notice_->setHidden(true);
    notice_->setAutoresizingMask(plat::Autoresizing::MinYMargin);
    addSubview(notice_);
    buildPage();

    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), USER_BLOCK, [this](const NotificationEvent& event) {
        const auto* record = event.userInfo ? event.userInfo->get<std::shared_ptr<TL_contactBlocked>>(KEY_USER) : nullptr;
        // The event may concern another user, so the ids are compared first. It is this observer
        // that changes the title after a successful block or unblock.
        if (record && *record && user_ && (*record)->user_id == user_->n_id) titleBlockRow();
    });
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), USER_UPDATE_NAME,
                              [this](const NotificationEvent& event) {
                                  const auto* user = event.userInfo ? event.userInfo->get<std::shared_ptr<SVUser>>(KEY_USER) : nullptr;
                                  if (user && *user && user_ && (*user)->n_id == user_->n_id) setUser(*user);
                              });
}

// The title names what a tap will do, not the present state: a blocked user reads as unlock. The
// button is fitted again since the two titles can differ in width.
void UserInfoEditContainerView::titleBlockRow() {
    const bool isBlocked = user_ && blocked().isBlocked(user_->n_id);
    block_->setTitle(LocalizedStringTable::lookup(isBlocked ? "User.Unlock" : "User.Block"));
    block_->textButton()->sizeToFit();
}

void UserInfoEditContainerView::setUser(std::shared_ptr<SVUser> user) {
    user_ = std::move(user);
    titleBlockRow();
    // The own account can't be blocked, so its row is hidden. This is decided here and not in
    // buildPage, which just positions the row.
    block_->setHidden(user_ && lumoro::type(user_) == kSelfKind);
    first_->textView()->setStringValue(user_ ? user_->first_name : std::string());
    last_->textView()->setStringValue(user_ ? user_->last_name : std::string());
}

void UserInfoEditContainerView::setType(int32_t mode) {
    type_ = mode;
    // Passing the member itself works because setUser takes its argument by value: the copy exists
    // before user_ is assigned. The name fields go back to the stored names.
    setUser(user_);
}

void UserInfoEditContainerView::buildPage() {
    notice_->setHidden(true);
    // Mode 2 and the own account have neither history to clear nor a contact to delete on this
    // panel.
    const bool wanted = type_ != 2 && !(user_ && lumoro::type(user_) == kSelfKind);
    clear_->setHidden(!wanted);
    delete_->setHidden(!wanted);
    if (wanted) {
        // Stacks the rows downwards from 180 below the top. With a height of 600 and rows 42 high,
        // they land at 420, 378 and 336.
        double y = bounds().height() - 180;
        for (const auto& row : {clear_, delete_, block_}) {
            row->setFrameOrigin({kRowsX, y});
            y -= row->frame().height();
        }
    }
    clear_->redraw();
    delete_->redraw();
    LUM_LOG_INFO("the editing panel of user %d: block row at H - %.0f, %s", user_ ? user_->n_id : 0,
                 bounds().height() - block_->frame().minY(), wanted ? "clear and delete shown" : "clear and delete hidden");
}

std::shared_ptr<TL_inputPhoneContact> UserInfoEditContainerView::newContact() const {
    if (!user_) return nullptr;
    const std::string first = first_->textView()->stringValue(), last = last_->textView()->stringValue();
    // In mode 1 unchanged names give null, so there is nothing to save. In other modes a request
    // is made even if the names were left as they are.
    if (type_ == 1 && first == user_->first_name && last == user_->last_name) return nullptr;
    return TL_inputPhoneContact::create(0, user_->phone, first, last);
}

// Enter acts as a tap on the first confirm button. The button is found by position, so the
// controller has to keep it first of exactly two; with another number Enter does nothing.
void UserInfoEditContainerView::enterClick() {
    auto buttons = controller_ ? controller_->confirmButtons() : nullptr;
    if (!buttons || buttons->subviews().size() != 2) return;
    auto first = std::dynamic_pointer_cast<OVTextButton>(buttons->subviews().front());
    if (first && first->tapBlock()) first->tapBlock()();
}

bool UserInfoEditContainerView::becomeFirstResponder() {
    const auto& field = first_->textView();
    // Puts the cursor behind the last character of the first name, with nothing selected, so
    // typing extends the name instead of replacing it. Without a window there is no focus to move.
    if (plat::Window* w = window(); w && w->makeFirstResponder(field.get())) {
        if (plat::FieldEditor* editor = field->currentEditor())
            editor->setSelectedRange({int64_t(editor->text().size()), 0});
    }
    return true;
}

void UserInfoEditContainerView::showNotice(const std::string& text) {
    notice_->setStringValue(text);
    notice_->setHidden(false);
}

void UserInfoEditContainerView::clearChatHistory() {
    if (!user_ || !clearHistory_) return;
    clearHistory_(DialogsManager::sharedManager().findByUserId(user_->n_id));
}

void UserInfoEditContainerView::deleteContact() {
    if (!user_) return;
    // The answer may come after the panel has closed. The controller is a plain pointer, so it is
    // used only while the token shows that the panel still exists.
    auto* owner = controller_;
    std::weak_ptr<int> alive = busToken_;
    contacts().deleteContact(user_, [owner, alive](bool) {
        if (alive.lock() && owner) owner->successDeleteContact();
    });
}

// The manager answers once; a failure unlocks the row and says so.
void UserInfoEditContainerView::blockOrUnblock() {
    // A locked row means a request is still under way, so further taps are ignored until it is
    // answered.
    if (!user_ || block_->locked()) return;
    // Locked before the manager is called: should the answer come at once, locking afterwards
    // would leave the row locked for good.
    block_->setLocked(true);
    notice_->setHidden(true);
    std::weak_ptr<int> alive = busToken_;
    auto done = [this, alive](bool success) {
        // Has to come first, since this is a plain pointer and may no longer be valid when the
        // answer arrives.
        if (!alive.lock()) return;
        block_->setLocked(false);
        LUM_LOG_INFO("the block row of user %d is unlocked: the change %s", user_ ? user_->n_id : 0,
                     success ? "was applied" : "failed");
        if (!success) showNotice(LocalizedStringTable::lookup("User.BlockFailed"));
    };
    // The direction follows the manager's state at the time of the tap, not the title on the
    // button.
    if (blocked().isBlocked(user_->n_id)) blocked().unblock(user_->n_id, done);
    else blocked().block(user_->n_id, done);
}

}  // namespace lumoro
