/*
 * Shows the name of one user, directory user, chat or broadcast, or a plain name, and follows
 * rename notifications. Setting a subject releases the other holders, so at most one of the four
 * is set, then passes a title to show, the single place that applies selection, highlights the
 * search text, fills the base field and tells the delegate. The update handlers compare ids, drop
 * the held object and go back through the setter. Observers need a shared owner, so make creates
 * the field first and initialises it afterwards.
 */
#include "uikit/text/OVNameTextField.h"

#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"

namespace lumoro {

namespace {

// No object counts as id 0, so clearing a holder that is already empty looks unchanged to setChat
// and setBroadcast.
int32_t idOf(const std::shared_ptr<OVTitledObject>& object) { return object ? object->n_id() : 0; }

std::shared_ptr<plat::AttributedString> titleOf(const std::shared_ptr<OVTitledObject>& object,
                                                OVTitleSelector selector) {
    return object ? object->title(selector) : nullptr;
}

// The object a notification carries under `key` of its user info, or as its
// object when posted that way.
template <class T>
std::shared_ptr<T> payload(const NotificationEvent& event, const std::string& key) {
    // The user info wins over the object; when neither holds this pointer type the result is null,
    // which the update handlers ignore.
    if (event.userInfo) {
        if (const auto* found = event.userInfo->get<std::shared_ptr<T>>(key)) return *found;
    }
    if (const auto* object = std::any_cast<std::shared_ptr<T>>(&event.object)) return *object;
    return nullptr;
}

// Registration and removal must name the same address, so both go through this one cast to the
// base class.
const void* observerKey(const OVNameTextField* field) { return static_cast<const plat::View*>(field); }

}  // namespace

OVNameTextField::OVNameTextField(plat::Rect frame) : OVTextField(frame) {
    setBordered(false);
    setEditable(false);
    setSelectable(false);
}

OVNameTextField::~OVNameTextField() { Notification::removeObserver(observerKey(this)); }

std::shared_ptr<OVNameTextField> OVNameTextField::make(plat::Rect frame) {
    auto field = std::make_shared<OVNameTextField>(frame);
    field->initialize();
    return field;
}

void OVNameTextField::initialize() {
    if (initialized_) return;
    auto self = weak_from_this().lock();
    if (!self) return;  // not shared yet: the bus needs a shared owner
    // The flag is set only past the owner check, so a call made too early can be repeated by a
    // later setter.
    initialized_ = true;
    setBordered(false);
    setEditable(false);
    setSelectable(false);
    selector_ = OVTitleSelector::dialogTitle;
    encryptedSelector_ = OVTitleSelector::dialogTitleEncrypted;
    std::weak_ptr<plat::View> weak = self;
    auto on = [weak](auto handler) {
        return [weak, handler](const NotificationEvent& event) {
            if (auto view = weak.lock()) handler(static_cast<OVNameTextField&>(*view), event);
        };
    };
    // Shares ownership with the field but points at the key address, the one the destructor passes
    // to removeObserver.
    std::shared_ptr<const void> key(self, observerKey(this));
    Notification::addObserver(key, USER_UPDATE_NAME, on([](OVNameTextField& f, const NotificationEvent& e) {
        f.userUpdateName(payload<OVNameUser>(e, "user"));
    }));
    Notification::addObserver(key, CHAT_UPDATE_TITLE, on([](OVNameTextField& f, const NotificationEvent& e) {
        f.chatUpdateTitle(payload<OVNameChat>(e, "chat"));
    }));
    Notification::addObserver(key, BROADCAST_UPDATE_TITLE, on([](OVNameTextField& f, const NotificationEvent& e) {
        f.broadcastUpdateTitle(payload<OVNameBroadcast>(e, "broadcast"));
    }));
}

void OVNameTextField::setSelected(bool selected) {
    selected_ = selected;
    show(current_);
}

void OVNameTextField::setSelectText(std::optional<std::string> text) {
    selectText_ = std::move(text);
    show(current_);
}

void OVNameTextField::setUser(const OVNameUserPtr& user, bool isEncrypted) {
    initialize();
    const int32_t wanted = isEncrypted ? SecretChatUser : User;
    // The type is part of the check, since a secret chat uses a different title selector: user 7
    // shown plainly and then set as encrypted goes on past this line.
    if (idOf(user_) == idOf(user) && type_ == wanted) return;
    type_ = wanted;
    chat_.reset();
    broadcast_.reset();
    lumUser_.reset();
    user_ = user;
    show(titleOf(user, isEncrypted ? encryptedSelector_ : selector_));
}

void OVNameTextField::setLumUser(const OVNameDirectoryUserPtr& user, bool) {
    initialize();
    type_ = User;
    chat_.reset();
    broadcast_.reset();
    user_.reset();
    lumUser_ = user;
    show(nameTitle(user ? user->getName() : std::string()));
}

void OVNameTextField::setChat(const OVNameChatPtr& chat) {
    initialize();
    if (idOf(chat_) == idOf(chat)) return;
    type_ = GroupChat;
    user_.reset();
    broadcast_.reset();
    lumUser_.reset();
    chat_ = chat;
    show(titleOf(chat, selector_));
}

void OVNameTextField::setBroadcast(const OVNameBroadcastPtr& broadcast) {
    initialize();
    if (idOf(broadcast_) == idOf(broadcast)) return;
    type_ = Broadcast;
    user_.reset();
    chat_.reset();
    lumUser_.reset();
    broadcast_ = broadcast;
    show(titleOf(broadcast, selector_));
}

void OVNameTextField::setName(const std::string& name) {
    initialize();
    // type_ keeps its old value here; with all holders empty the update handlers return early
    // anyway.
    user_.reset();
    chat_.reset();
    broadcast_.reset();
    lumUser_.reset();
    show(nameTitle(name));
}

std::shared_ptr<OVMutableAttributedString> OVNameTextField::nameTitle(const std::string& name) {
    auto title = std::make_shared<OVMutableAttributedString>();
    title->appendString(name, nameBlue());
    title->setSelectionColor(plat::Color::rgb255(255, 255, 255), nameBlue());
    title->setFont(plat::Font::named("Helvetica", 14), {0, title->length()});
    return title;
}

// A title given by value has no owner to share it with: a plain copy is kept
// (copies of the kit's strings start without palettes).
void OVNameTextField::setAttributedStringValue(const plat::AttributedString& text) {
    show(std::make_shared<plat::AttributedString>(text));
}

void OVNameTextField::showTitle(const std::shared_ptr<plat::AttributedString>& title) { show(title); }

void OVNameTextField::show(const std::shared_ptr<plat::AttributedString>& title) {
    auto* mutableTitle = dynamic_cast<OVMutableAttributedString*>(title.get());
    if (mutableTitle) mutableTitle->setSelected(selected_);
    current_ = title;

    std::optional<OVMutableAttributedString> highlighted;
    if (title && selectText_ && !selectText_->empty()) {
        // The highlight goes on a copy; current_ stays unmarked, so a later show with no search
        // text brings back the plain title.
        highlighted.emplace(*title);
        // The flag is set before the pair is registered: it recolours nothing then, and selectText
        // still finds the pair and paints highlightWhite() when selected. The other way round,
        // setSelected would swap the nameBlue() runs as well.
        highlighted->setSelected(selected_);
        highlighted->setSelectionColor(highlightWhite(), nameBlue());
        OVMutableAttributedString::selectText(selectText_, &*highlighted, nameBlue());
    }
    if (highlighted) OVTextField::setAttributedStringValue(*highlighted);
    else if (title) OVTextField::setAttributedStringValue(*title);
    else OVTextField::setAttributedStringValue(plat::AttributedString());

    if (nameDelegate_) nameDelegate_->OVNameTextFieldDidChanged(*this);
}

void OVNameTextField::update() {
    // The holders are copied first because clearing them is what makes the setters see a change
    // and read the title again.
    auto chat = chat_;
    auto user = user_;
    auto broadcast = broadcast_;
    setChat(nullptr);
    setUser(nullptr);
    broadcast_.reset();
    if (user) setUser(user);
    else if (chat) setChat(chat);
    else if (broadcast) setBroadcast(broadcast);
}

void OVNameTextField::userUpdateName(const OVNameUserPtr& user) {
    if (type_ == GroupChat || !user || !user_) return;
    if (user_->n_id() != user->n_id()) return;
    // With user 7 held and an update for 7, setUser would return at its id check; emptied, the
    // holder counts as 0 and the new title is shown.
    user_.reset();
    setUser(user, type_ == SecretChatUser);
}

void OVNameTextField::chatUpdateTitle(const OVNameChatPtr& chat) {
    if (type_ != GroupChat || !chat || !chat_) return;
    if (chat_->n_id() != chat->n_id()) return;
    chat_.reset();
    setChat(chat);
}

void OVNameTextField::broadcastUpdateTitle(const OVNameBroadcastPtr& broadcast) {
    if (type_ != Broadcast || !broadcast || !broadcast_) return;
    if (broadcast_->n_id() != broadcast->n_id()) return;
    broadcast_.reset();
    setBroadcast(broadcast);
}

}  // namespace lumoro
