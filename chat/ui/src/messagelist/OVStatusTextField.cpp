#include "chat/ui/messagelist/OVStatusTextField.h"

#include <algorithm>
#include <functional>

#include "chat/engine/BroadcastRules.h"
#include "chat/engine/ChatCategory.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UserStatusTexts.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "uikit/text/StatusLabel.h"

namespace lumoro {

namespace {

int32_t idOf(const std::shared_ptr<SVUser>& user) { return user ? user->n_id : 0; }
int32_t idOf(const std::shared_ptr<SVChat>& chat) { return chat ? chat->n_id : 0; }
int32_t idOf(const std::shared_ptr<TL_broadcast>& broadcast) { return broadcast ? broadcast->n_id : 0; }

// The id an event names under `key` (a 32-bit number, however it was boxed).
int32_t idIn(const NotificationEvent& event, const std::string& key) {
    if (!event.userInfo) return 0;
    if (const auto* id = event.userInfo->get<int32_t>(key)) return *id;
    if (const auto* id = event.userInfo->get<int64_t>(key)) return int32_t(*id);
    if (const auto* id = event.userInfo->get<int>(key)) return *id;
    return 0;
}

std::shared_ptr<plat::AttributedString> fixedText() {
    return std::make_shared<OVMutableAttributedString>(plat::AttributedString("string"));
}

// A copy of the text that keeps its colours and attachments of both looks
// (a plain copy starts without them, and would never show the selected look).
std::shared_ptr<OVMutableAttributedString> withPalettes(const OVMutableAttributedString& text) {
    auto& source = const_cast<OVMutableAttributedString&>(text);
    auto copy = std::make_shared<OVMutableAttributedString>(text);
    copy->normalColors() = source.normalColors();
    copy->selectedColors() = source.selectedColors();
    if (auto* attachments = source.getAttachmentsNormal()) copy->setAttachmentsNormal(*attachments);
    if (auto* attachments = source.getAttachmentsSelected()) copy->setAttachmentsSelected(*attachments);
    // The copy shows what the text shows: mark it so before it is switched.
    if (text.isSelected()) copy->setSelected(true);
    return copy;
}

// Every status field alive (main thread), to tell a status event no field shows.
std::vector<const OVStatusTextField*>& liveFields() {
    static auto* fields = new std::vector<const OVStatusTextField*>();
    return *fields;
}

void noteStatusOfUnshownUser(const NotificationEvent& event) {
    const int32_t id = idIn(event, KEY_USER_ID);
    for (const auto* field : liveFields())
        if (idOf(field->user()) == id) return;
    LUM_LOG_DEBUG("no status line shows user %d: its status event changes nothing", id);
}

// The observer token lives as long as the process, in a static object: the
// leak check sees its block held until the process ends and frees it then
// (a token reached only through a pointer the optimiser may drop was
// reported as a leak at every quit).
void watchForUnshownUsers() {
    static const std::shared_ptr<const void> token = [] {
        auto kept = std::static_pointer_cast<const void>(std::make_shared<int>(0));
        Notification::addObserver(kept, USER_STATUS, noteStatusOfUnshownUser);
        return kept;
    }();
}

}  // namespace

OVStatusTextField::OVStatusTextField(plat::Rect frame) : OVTextField(frame) {
    // A status line is a label: no border and no bezel box around it.
    setBordered(false);
    setBezeled(false);
    setEditable(false);
    setSelectable(false);
    setDrawsBackground(false);
    liveFields().push_back(this);
}

std::shared_ptr<OVStatusTextField> OVStatusTextField::make(plat::Rect frame) {
    watchForUnshownUsers();
    auto field = std::make_shared<OVStatusTextField>(frame);
    Notification::addObserver(field, &OVStatusTextField::userUpdateStatusNotification, USER_STATUS);
    Notification::addObserver(field, &OVStatusTextField::chatUpdateStatusNotification, CHAT_STATUS);
    Notification::addObserver(field, &OVStatusTextField::broadcastUpdateStatusNotification, BROADCAST_STATUS);
    Notification::addObserver(field, &OVStatusTextField::chatUpdateTypeNotification, CHAT_UPDATE_TYPE);
    return field;
}

OVStatusTextField::~OVStatusTextField() {
    auto& live = liveFields();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    Notification::removeObserver(static_cast<const void*>(this));
    OVStatusOnlineChecker::sharedInstance().removeTextField(this);
}

std::shared_ptr<plat::AttributedString> OVStatusTextField::statusOf(const std::shared_ptr<SVUser>& user) const {
    switch (selector_) {
    case Selector::statusForMessagesHeaderView: return statusForMessagesHeaderView(user);
    case Selector::statusForUserInfoView: return statusForUserInfoView(user);
    case Selector::statusForSearchTableView: return statusForSearchTableView(user);
    case Selector::statusForGroupInfo: return statusForGroupInfo(user);
    default: return fixedText();
    }
}

std::shared_ptr<plat::AttributedString> OVStatusTextField::statusOf(const SVChat& chat) const {
    switch (selector_) {
    case Selector::statusForMessagesHeaderView: return statusForMessagesHeaderView(chat);
    case Selector::statusForSearchTableView: return statusForSearchTableView(chat);
    default: return statusAttributedString(chat);
    }
}

std::shared_ptr<plat::AttributedString> OVStatusTextField::statusOf(const TL_broadcast& broadcast) const {
    if (selector_ == Selector::statusForMessagesHeaderView) return statusForMessagesHeaderView(broadcast);
    return statusAttributedString(broadcast);
}

// The text itself is handed on (a conditional would copy it as a plain
// text, without its colours for a selected row), kept alive while the
// field replaces the text it shows, which may be this one.
void OVStatusTextField::show(const std::shared_ptr<plat::AttributedString>& text) {
    const auto shown = text;
    if (shown) setAttributedStringValue(*shown);
    else setAttributedStringValue(plat::AttributedString());
}

void OVStatusTextField::setUser(std::shared_ptr<SVUser> user) {
    if (idOf(user) == idOf(user_)) return;
    chat_.reset();
    broadcast_.reset();
    user_ = std::move(user);
    if (!user_ || lock_) return;
    show(statusOf(user_));
}

void OVStatusTextField::setChat(std::shared_ptr<SVChat> chat) {
    if (idOf(chat) == idOf(chat_)) return;
    user_.reset();
    broadcast_.reset();
    chat_ = std::move(chat);
    if (!chat_ || lock_) return;
    // A chat the user left, or one that is forbidden or empty, has no status.
    if (type(chat_) != chat_type::kNormal || chat_->left) {
        show(std::make_shared<OVMutableAttributedString>());
        return;
    }
    show(statusOf(*chat_));
}

void OVStatusTextField::setBroadcast(std::shared_ptr<TL_broadcast> broadcast) {
    if (idOf(broadcast) == idOf(broadcast_)) return;
    user_.reset();
    chat_.reset();
    broadcast_ = std::move(broadcast);
    if (!broadcast_ || lock_) return;
    show(statusOf(*broadcast_));
}

void OVStatusTextField::setName(const std::string& name) { show(statusLabelText(name)); }

void OVStatusTextField::setSelected(bool selected) {
    selected_ = selected;
    if (current_) show(current_);
}

void OVStatusTextField::setAttributedStringValue(const plat::AttributedString& text) {
    auto copy = std::make_shared<OVMutableAttributedString>(text);
    if (auto* mutableText = dynamic_cast<const OVMutableAttributedString*>(&text)) {
        copy = withPalettes(*mutableText);
        copy->setSelected(selected_);
    }
    current_ = copy;
    OVTextField::setAttributedStringValue(*copy);
    if (delegate_) delegate_->OVStatusTextFieldDidChanged(*this);
}

void OVStatusTextField::update() {
    auto user = user_;
    auto chat = chat_;
    auto broadcast = broadcast_;
    setChat(nullptr);
    setUser(nullptr);
    broadcast_.reset();
    if (user) setUser(user);
    else if (chat) setChat(chat);
    else if (broadcast) setBroadcast(broadcast);
}

// The bound object named by the event is cleared and bound again, which
// rebuilds its text; an event for another id leaves the field alone.
template <class Object>
static void rebindOn(const NotificationEvent& event, const char* key, std::shared_ptr<Object>& bound,
                     const std::function<void(std::shared_ptr<Object>)>& bind) {
    if (idIn(event, key) != idOf(bound)) return;
    auto object = bound;
    bound.reset();
    bind(object);
}

void OVStatusTextField::userUpdateStatusNotification(const NotificationEvent& event) {
    rebindOn<SVUser>(event, "user_id", user_, [this](std::shared_ptr<SVUser> user) { setUser(std::move(user)); });
}

void OVStatusTextField::chatUpdateStatusNotification(const NotificationEvent& event) {
    rebindOn<SVChat>(event, "chat_id", chat_, [this](std::shared_ptr<SVChat> chat) { setChat(std::move(chat)); });
}

void OVStatusTextField::broadcastUpdateStatusNotification(const NotificationEvent& event) {
    rebindOn<TL_broadcast>(event, "chat_id", broadcast_,
                           [this](std::shared_ptr<TL_broadcast> broadcast) { setBroadcast(std::move(broadcast)); });
}

void OVStatusTextField::chatUpdateTypeNotification(const NotificationEvent& event) {
    if (!event.userInfo) return;
    const auto* chat = event.userInfo->get<std::shared_ptr<SVChat>>("chat");
    if (!chat || !*chat || idOf(*chat) != idOf(chat_)) return;
    chat_.reset();
    setChat(*chat);
}

void OVStatusTextField::viewDidMoveToWindow() {
    OVTextField::viewDidMoveToWindow();
    if (window()) OVStatusOnlineChecker::sharedInstance().addTextField(this);
    else OVStatusOnlineChecker::sharedInstance().removeTextField(this);
}

OVStatusOnlineChecker& OVStatusOnlineChecker::sharedInstance() {
    static OVStatusOnlineChecker* shared = new OVStatusOnlineChecker();
    return *shared;
}

void OVStatusOnlineChecker::addTextField(OVStatusTextField* field) { list_.push_back(field); }

void OVStatusOnlineChecker::removeTextField(OVStatusTextField* field) {
    list_.erase(std::remove(list_.begin(), list_.end(), field), list_.end());
}

void OVStatusOnlineChecker::notifyAll() {
    for (auto* field : std::vector<OVStatusTextField*>(list_)) {
        NotificationEvent event;
        if (field->chat()) {
            event.userInfo = std::make_shared<UserInfo>(UserInfo{{"chat_id", field->chat()->n_id}});
            field->chatUpdateStatusNotification(event);
        } else {
            const int32_t id = field->user() ? field->user()->n_id : 0;
            event.userInfo = std::make_shared<UserInfo>(UserInfo{{"user_id", id}});
            field->userUpdateStatusNotification(event);
        }
    }
}

}  // namespace lumoro
