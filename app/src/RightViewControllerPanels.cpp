// The right pane's modal slot and its two panels: forwarding messages and
// sharing a contact into a conversation picked from a list.

#include <algorithm>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/RightViewController.h"
#include "chat/engine/ConversationRules.h"
#include "chat/ui/conversation/SendRefusal.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/ui/Cursor.h"
#include "schema/Schema.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

constexpr double kFadeSeconds = 0.16;
constexpr float kShownOpacity = 0.95f;

std::string localized(const char* key) { return LocalizedStringTable::lookup(key); }

// A translation used as a format with one text argument.
std::string withText(std::string pattern, const std::string& text) {
    const size_t at = pattern.find("%@");
    return at == std::string::npos ? pattern : pattern.replace(at, 2, text);
}

std::shared_ptr<OVModalView> makePanel(plat::Rect bounds) {
    return OVView::make<OVModalView>(bounds);
}

std::shared_ptr<plat::BasicAnimation> flash(double from, double to) {
    auto fade = plat::BasicAnimation::make("opacity");
    fade->setFromValue(from);
    fade->setToValue(to);
    fade->setDuration(kFadeSeconds);
    fade->setAutoreverses(false);
    fade->setRepeatCount(0);
    return fade;
}

}  // namespace

// The panels are made once per process and never destroyed: a view must
// not outlive the application at exit.
const std::shared_ptr<OVModalView>& RightViewController::forwardModalView() {
    static auto* panel = new std::shared_ptr<OVModalView>();
    if (!*panel) *panel = makePanel(view()->bounds());
    return *panel;
}

const std::shared_ptr<OVModalView>& RightViewController::shareContactModalView() {
    static auto* panel = new std::shared_ptr<OVModalView>();
    if (!*panel) *panel = makePanel(view()->bounds());
    return *panel;
}

void RightViewController::closeModalSlot() {
    if (modalView_) modalView_->removeFromSuperview();
    if (navigation_) enableSubViews(*navigation_->view());
    modalView_.reset();
    modalObject_.reset();
    Notification::performObject("MODALVIEW_VISIBLE_CHANGE");
}

void RightViewController::hideModalView(bool hide, bool animated) {
    (void)view();
    if (hide) {
        if (!animated || !modalView_) return closeModalSlot();
        std::shared_ptr<OVModalView> panel = modalView_;
        panel->setWantsLayer(true);
        plat::Layer* layer = panel->layer();
        layer->removeAllAnimations();
        layer->setOpacity(0);
        auto fade = flash(kShownOpacity, 0.0);
        auto ends = std::make_shared<SVAnimationBlockDelegate>(panel->layerPtr());
        std::weak_ptr<int> alive = busToken_;
        // A panel shown again meanwhile is not the one this fade closes.
        ends->setCompletion([this, alive, panel](bool) {
            if (alive.lock() && modalView_ == panel) closeModalSlot();
        });
        fade->setDelegate(ends);
        layer->addAnimation(fade, "flashAnimation");
        return;
    }
    if (!modalView_) return;
    modalView_->removeFromSuperview();
    disableSubViews(*navigation_->view());
    modalView_->setFrame(view()->bounds());
    view()->addSubview(modalView_);
    if (animated) {
        modalView_->setWantsLayer(true);
        plat::Layer* layer = modalView_->layer();
        layer->removeAllAnimations();
        layer->setOpacity(kShownOpacity);
        layer->addAnimation(flash(0.0, kShownOpacity), "flashAnimation");
        plat::Cursor::arrow().set();
    }
}

void RightViewController::showShareContactModalView(const ChatUserRef& user) {
    hideModalView(true, false);
    modalView_ = shareContactModalView();
    modalObject_ = user;
    modalView_->setHeaderTitle(localized("Messages.SharingContact"),
                               withText(localized("Conversation.SelectToShareContact"), user.name));
    hideModalView(false, true);
    LUM_LOG_INFO("the share panel is shown for user %d", user.id);
}

void RightViewController::showForwardMessagesModalView(const ConversationPtr& source, unsigned long messagesCount) {
    hideModalView(true, false);
    modalView_ = forwardModalView();
    modalObject_ = source;
    const std::string forwarding = localized("Message.Action.Forwarding");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lu", messagesCount);
    const std::string title = messagesCount == 1 ? forwarding + " " + localized("message")
                                                 : forwarding + " " + buffer + " " + localized("messages");
    const std::string name = source ? messages_->nameOf(*source) : std::string();
    const char* textKey = messagesCount == 1 ? "Conversation.SelectToForward" : "Conversation.SelectToForwards";
    modalView_->setHeaderTitle(title, withText(localized(textKey), name));
    hideModalView(false, true);
}

void RightViewController::refuse(const std::string& informativeKey) {
    lastAlert_ = BlockAlert::alertWithMessageText(localized("Alert.Error"), localized(informativeKey.c_str()), nullptr);
    lastAlert_->setAlertStyle(plat::Alert::Style::Informational);
    lastAlert_->show();
}

void RightViewController::modalViewSendAction(const ConversationPtr& target) {
    if (!target || !modalView_) return;
    const bool sharing = modalView_ == shareContactModalView();
    // The service's own conversations carry no peer and are never refused.
    const int type = typeOf(*target);
    if (type == kSecretChat) {
        refuse(sharing ? "Conversation.CantShareContactToSecretChat" : "Conversation.CantForwardSecretMessages");
        return;
    }
    if (type == kBroadcast && !sharing) {
        refuse("Conversation.CantForwardToBroadcast");
        return;
    }
    // A group left or gone and a blocked user take nothing: no copy is made.
    if (const auto refusal = sendRefusalKey(*target)) {
        LUM_LOG_WARN("the chosen conversation takes nothing: %s", refusal->c_str());
        refuse(*refusal);
        return;
    }
    if (sharing) {
        const auto* user = std::any_cast<ChatUserRef>(&modalObject_);
        if (user && !user->phone.empty() && target->wType != 0) {
            // A service conversation takes the card from its own screen, as a text.
            std::weak_ptr<ConversationScreen> screen = messages_;
            messages_->setDidUpdatedTable([screen, contact = *user, target] {
                auto shown = screen.lock();
                if (!shown) return;
                shown->setDidUpdatedTable(nullptr);
                shown->shareContact(contact, target, [](bool) {});
            });
            openTarget(target);
        } else if (user && !user->phone.empty()) {
            std::weak_ptr<int> alive = busToken_;
            messages_->shareContact(*user, target, [this, alive, target](bool) {
                if (alive.lock()) openTarget(target);
            });
        }
    } else {
        MessageList selected = messages_->selectedMessages();
        std::stable_sort(selected.begin(), selected.end(),
                         [](const auto& a, const auto& b) { return a->n_id < b->n_id; });
        ServiceMessageList service = messages_->selectedServiceMessages();
        messages_->cancelSelectionAndScrollToBottom();
        target->last_marked_date = sqlBase::getCurrentTime() + 1;
        target->last_marked_message = target->top_message;
        save(target);
        std::weak_ptr<ConversationScreen> screen = messages_;
        messages_->setDidUpdatedTable([screen, selected, service, target] {
            auto shown = screen.lock();
            if (!shown) return;
            shown->setDidUpdatedTable(nullptr);
            if (!selected.empty()) shown->forwardMessages(selected, target, [](bool) {});
            shown->forwardServiceMessages(service, target);
        });
        if (messages_->dialog() == target) {
            ConversationScreen::Hook hook = messages_->didUpdatedTable();
            if (hook) hook();
        }
        openTarget(target);
    }
    hideModalView(true, true);
}

void RightViewController::openTarget(const ConversationPtr& target) {
    const std::any sender(static_cast<OVViewController*>(this));
    // A service conversation opens through its own road, so a forward into
    // one is not left waiting for a table update that never comes.
    const bool service = target->wType != 0 && !target->peer;
    // The service conversation the screen holds already (behind a user's page,
    // say) comes to the front without loading again: no table update follows.
    const ConversationPtr& held = messages_->dialog();
    const bool heldAlready =
        service && held && held->wType == target->wType && held->mRemoteUUID == target->mRemoteUUID;
    const bool opened = service ? showByDialog1(target, sender) : showByDialog(target, sender);
    // Already in front or held: the waiting forward or card runs now.
    if ((!opened || heldAlready) && messages_->didUpdatedTable()) {
        ConversationScreen::Hook hook = messages_->didUpdatedTable();
        hook();
    }
}

}  // namespace lumoro
