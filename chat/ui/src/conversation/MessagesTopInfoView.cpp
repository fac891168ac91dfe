/*
 * Runs the bar that offers one action on a user: share contact, add contact or unblock.
 * setConversation picks the action from the user's type and block state, and notifications change
 * it while that conversation stays set. A click reaches handleURLClick through the link delegate;
 * sharing finishes at once, while the other two lock the bar until their answer comes. The table
 * of dismissed peers is shared by all bars, and serial_ ties an answer to the conversation it was
 * asked for.
 */
#include "chat/ui/conversation/MessagesTopInfoView.h"

#include <map>
#include <set>

#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/UserCategory.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "directory/model/NewContactsManager.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/NotificationSubjects.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Spinner.h"
#include "schema/Schema.h"
#include "schema/local/TL_conversation.h"
#include "uikit/text/OVHyperlinkTextField.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

// The two user types that bring up a notice; actionForKind turns any other type into None.
constexpr int32_t kForeignUser = 3, kRequestUser = 5;
// The link the button text carries; the bar reads only its own action.
constexpr const char* kButtonLink = "lumoro-info-bar:action";

// Peers whose notice was acted on, by action; only add-contact and share
// have entries. Kept in memory for the signed-in account only.
std::map<uint32_t, std::set<int32_t>>& dismissed() {
    // Filled once, on the first call, which also registers the logout observer. The observer calls
    // dismissed() again, but only when the event arrives; a call during this initialisation would
    // re-enter it, which is undefined.
    static std::map<uint32_t, std::set<int32_t>> table = [] {
        static auto token = std::make_shared<int>(0);
        Notification::addObserver(token, LOGOUT_EVENT, [](const NotificationEvent&) {
            // Empties the sets but keeps the two keys, since isDismissed and didChangeUserType use
            // find and would not add a missing one.
            for (auto& [action, peers] : dismissed()) peers.clear();
        });
        return std::map<uint32_t, std::set<int32_t>>{{MessagesTopInfoView::ShareContact, {}},
                                                     {MessagesTopInfoView::AddContact, {}}};
    }();
    return table;
}

// Carries just an id, which lets subscribe build a per-user notification name without a full user
// object.
class UserName : public NotificationUser {
public:
    explicit UserName(int32_t id) : id_(id) {}
    int32_t n_id() const override { return id_; }

private:
    int32_t id_;
};

uint32_t actionForKind(int32_t kind) {
    if (kind == kRequestUser) return MessagesTopInfoView::AddContact;
    if (kind == kForeignUser) return MessagesTopInfoView::ShareContact;
    return MessagesTopInfoView::None;
}

struct NoticeKeys {
    const char* prompt;
    const char* button;
};

NoticeKeys keysOf(uint32_t action) {
    switch (action) {
        case MessagesTopInfoView::AddContact:
            return {"Messages.MessagesTopInfoActionAddContact", "Messages.MessagesTopInfoActionAddContact.Button"};
        case MessagesTopInfoView::UnblockUser:
            return {"Messages.MessagesTopInfoActionUnblockUser", "Messages.MessagesTopInfoActionUnblockUser.Button"};
        default:
            // ShareContact is served here. None does not get this far, because setAction returns
            // before asking for keys.
            return {"Messages.MessagesTopInfoActionShareContact", "Messages.MessagesTopInfoActionShareContact.Button"};
    }
}

class BarLinkDelegate : public OVHyperlinkTextFieldDelegate {
public:
    // Held weakly because the bar owns the field this delegate is given to; a strong pointer could
    // keep the bar alive through its own child.
    explicit BarLinkDelegate(std::weak_ptr<MessagesTopInfoView> bar) : bar_(std::move(bar)) {}
    void handleURLClick(OVHyperlinkTextField&, const std::string&) override {
        if (auto bar = bar_.lock()) bar->handleURLClick();
    }

private:
    std::weak_ptr<MessagesTopInfoView> bar_;
};

}  // namespace

// An action without an entry, such as UnblockUser, counts as not dismissed, so a blocked user's
// notice comes back each time the conversation is set.
bool MessagesTopInfoView::isDismissed(uint32_t action, int32_t peerId) {
    auto entry = dismissed().find(action);
    return entry != dismissed().end() && entry->second.count(peerId) > 0;
}

MessagesTopInfoView::~MessagesTopInfoView() { Notification::removeObserver(busToken_.get()); }

void MessagesTopInfoView::initialize() {
    using namespace plat::Autoresizing;
    progress_ = std::make_shared<plat::Spinner>(plat::Rect{0, 0, 20, 20});
    progress_->setAutoresizingMask(MinXMargin | MaxXMargin);
    addSubview(progress_);
    field_ = OVHyperlinkTextField::defaultTextField();
    field_->setAutoresizingMask(MinXMargin | MaxXMargin);
    // shared_from_this needs an existing shared owner, which a constructor does not have yet, so
    // this setup is a separate step after creation.
    field_->setUrlDelegate(std::make_shared<BarLinkDelegate>(
        std::static_pointer_cast<MessagesTopInfoView>(shared_from_this())));
    addSubview(field_);
    setLocked(false);
    setBackgroundColor(plat::Color::rgb255(255, 255, 255));
    setAction(ShareContact);
}

// Swaps the text for the spinner and back. The flag also makes handleURLClick ignore clicks, so a
// request cannot be sent twice while one is pending.
void MessagesTopInfoView::setLocked(bool locked) {
    locked_ = locked;
    progress_->setHidden(!locked);
    field_->setHidden(locked);
    if (locked) progress_->startAnimation();
    else progress_->stopAnimation();
}

// Sets the notice's text and position but does not show the bar; show and hide do that. For None
// the old text is left in the field.
void MessagesTopInfoView::setAction(uint32_t action) {
    action_ = action;
    if (action == None) return;
    const NoticeKeys keys = keysOf(action);
    plat::TextStyle prompt;
    prompt.font = plat::Font::named("HelveticaNeue", 13);
    prompt.foregroundColor = plat::Color::rgb255(169, 169, 169);
    plat::AttributedString text(LocalizedStringTable::lookup(keys.prompt), prompt);
    plat::TextStyle button = prompt;
    button.foregroundColor = plat::Color::rgb255(29, 128, 204);
    // Only the button's part carries the link, so a click on the prompt text does not trigger the
    // action.
    button.link = kButtonLink;
    text.append(plat::AttributedString(LocalizedStringTable::lookup(keys.button), button));
    field_->setAttributedStringValue(text);
    // The size must follow the new text before centring, as the origin is worked out from it.
    field_->sizeToFit();
    setCenterByView(*field_, this);
    setCenterByView(*progress_, this);
    for (const auto& part : {std::static_pointer_cast<plat::View>(field_), std::static_pointer_cast<plat::View>(progress_)}) {
        const plat::Rect frame = part->frame();
        // Centring can give half points; an x of 10.5 becomes 11, which keeps the text from being
        // drawn blurred between pixels.
        part->setFrameOrigin({std::round(frame.origin.x), std::round(frame.origin.y)});
    }
}

void MessagesTopInfoView::setNeedsDisplay(bool flag) {
    OVView::setNeedsDisplay(flag);
    // setAction changes subviews and could lead back here, so laying_ stops the recursion. field_
    // is null until initialize has run.
    if (laying_ || !field_) return;
    laying_ = true;
    setAction(action_);
    laying_ = false;
}

void MessagesTopInfoView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    if (auto* context = plat::GraphicsContext::current()) {
        context->fillRect({0, 0, bounds().width(), 1}, plat::Color::rgb255(228, 228, 228));
    }
}

void MessagesTopInfoView::show(bool animated) {
    if (isShown_) return;
    // Changed before the screen is told, so a nested or repeated call returns early and the screen
    // is asked once per change.
    isShown_ = true;
    if (auto screen = controller_.lock()) screen->showTopInfoView(animated);
}

void MessagesTopInfoView::hide(bool animated) {
    if (!isShown_) return;
    isShown_ = false;
    if (auto screen = controller_.lock()) screen->hideTopInfoView(animated);
}

// Gives a user only for a wType 0 conversation whose dialog type is a plain user. Groups, secret
// chats and an unset conversation give null, and their bar stays hidden.
std::shared_ptr<SVUser> MessagesTopInfoView::conversationUser() const {
    if (!conversation_ || conversation_->wType != 0 || type(*conversation_) != dialog_type::kUser || !conversation_->peer)
        return nullptr;
    return UsersManager::sharedManager().find(conversation_->peer->user_id);
}

int32_t MessagesTopInfoView::peerId() const {
    // 0 stands for having no conversation or no peer.
    return conversation_ && conversation_->peer ? peer_id(*conversation_->peer) : 0;
}

void MessagesTopInfoView::subscribe() {
    // Both subscriptions use this one token, so removing it first drops those of the previous
    // conversation and keeps repeated calls from adding up.
    Notification::removeObserver(busToken_.get());
    std::weak_ptr<MessagesTopInfoView> weak = std::static_pointer_cast<MessagesTopInfoView>(shared_from_this());
    // Block events come for all users, so didChangeUserBlock compares ids; the type event below is
    // already named for this user.
    Notification::addObserver(busToken_, USER_BLOCK, [weak](const NotificationEvent& event) {
        if (auto bar = weak.lock()) bar->didChangeUserBlock(event);
    });
    const auto user = conversationUser();
    if (!user) return;
    Notification::addObserver(busToken_, Notification::notificationForUser(UserName(user->n_id), USER_CHANGE_TYPE),
                              [weak](const NotificationEvent& event) {
                                  if (auto bar = weak.lock()) bar->didChangeUserType(event);
                              });
}

void MessagesTopInfoView::setConversation(const std::shared_ptr<TL_conversation>& conversation) {
    conversation_ = conversation;
    // Makes answers still pending for the previous conversation stale. As those will no longer
    // unlock the bar, it is unlocked here.
    ++serial_;
    setLocked(false);
    subscribe();
    const auto user = conversationUser();
    uint32_t action = user ? actionForKind(type(user)) : None;
    // A block outranks the type: a user of type 3 who is blocked gets the unblock notice, even if
    // the share notice was dismissed earlier.
    if (user && BlockedUsersManager::sharedManager().isBlocked(user->n_id)) action = UnblockUser;
    if (isDismissed(action, peerId()) || action == None) {
        hide(false);
        return;
    }
    show(false);
    setAction(action);
    LUM_LOG_INFO("the information bar's notice for peer %d is %u", peerId(), action);
}

void MessagesTopInfoView::didChangeUserBlock(const NotificationEvent& event) {
    const auto user = conversationUser();
    const auto* record = event.userInfo ? event.userInfo->get<std::shared_ptr<TL_contactBlocked>>(KEY_USER) : nullptr;
    // Leaves out events about other users, and those without a usable record, before the block
    // state is read.
    if (!user || !record || !*record || (*record)->user_id != user->n_id) return;
    if (BlockedUsersManager::sharedManager().isBlocked(user->n_id)) {
        setAction(UnblockUser);
        show(true);
    } else {
        hide(true);
    }
}

void MessagesTopInfoView::didChangeUserType(const NotificationEvent& event) {
    const auto* user = event.userInfo ? event.userInfo->get<std::shared_ptr<SVUser>>(KEY_USER) : nullptr;
    if (!user || !*user) return;
    const uint32_t action = actionForKind(type(*user));
    // A change of type cancels an earlier dismissal of the new type's notice: a peer who becomes
    // type 5 again is offered add-contact even if it was acted on before.
    if (auto entry = dismissed().find(action); entry != dismissed().end()) entry->second.erase(peerId());
    if (action == None) {
        hide(true);
        return;
    }
    setAction(action);
    show(true);
}

void MessagesTopInfoView::handleURLClick() {
    if (locked_) return;
    const auto user = conversationUser();
    std::weak_ptr<MessagesTopInfoView> weak = std::static_pointer_cast<MessagesTopInfoView>(shared_from_this());
    // Copied now and compared when the answer comes: if the serial was 4 at the click and another
    // conversation has made it 5, the answer is dropped.
    const uint64_t serial = serial_;
    auto answered = [weak, serial](bool done, uint32_t action) {
        auto bar = weak.lock();
        if (bar && bar->serial_ == serial) bar->finishLockedAction(done, action);
    };
    switch (action_) {
        case ShareContact:
            if (auto screen = controller_.lock()) screen->shareContact(UsersManager::currentUser(), conversation_);
            // Sharing waits for no answer, so the peer is recorded and the bar hidden at once,
            // without locking.
            dismissed()[ShareContact].insert(peerId());
            hide(true);
            return;
        case UnblockUser:
            if (!user) return;
            // Locked before the request goes out, so that an answer given straight away still
            // finds a locked bar to release.
            setLocked(true);
            BlockedUsersManager::sharedManager().unblock(user->n_id, [answered](bool done) {
                answered(done, UnblockUser);
            });
            return;
        case AddContact: {
            if (!user) return;
            setLocked(true);
            auto contact = TL_inputPhoneContact::create(0, user->phone, user->first_name, user->last_name);
            NewContactsManager::sharedManager().importContact(
                contact, [answered, weak](bool done, const std::shared_ptr<SVContact>&, const std::shared_ptr<SVUser>&) {
                    auto bar = weak.lock();
                    // The action is read when the answer comes, not at the click. If a type change
                    // has replaced the notice meanwhile, finishLockedAction gets the new action
                    // and does not record the peer under AddContact.
                    answered(done, bar ? bar->action_ : AddContact);
                });
            return;
        }
        default: return;
    }
}

// Unlocks in either case, so that after a failure the notice can be clicked again. On success only
// AddContact is remembered; an unblock needs no entry, since the block state itself decides that
// notice.
void MessagesTopInfoView::finishLockedAction(bool done, uint32_t action) {
    setLocked(false);
    if (!done) {
        LUM_LOG_WARN("the information bar's action %u failed: the notice stays", action);
        return;
    }
    if (action == AddContact) dismissed()[AddContact].insert(peerId());
    hide(true);
}

}  // namespace lumoro
