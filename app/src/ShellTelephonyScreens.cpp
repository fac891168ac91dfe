/*
 * Shows the alerts, conference invitations and unread totals that calls and account events ask
 * for. An invitation is decoded, checked against those already open and shown as a prompt.
 * Accepting it stores the conference locally, announces the change, saves it at the service and
 * only then opens its conversation. Alerts go through showAlert(), which puts them off to a later
 * main-queue turn.
 */
#include "app/ShellTelephonyScreens.h"

#include <algorithm>

#include "app/LeftViewController.h"
#include "app/RightViewController.h"
#include "app/Sorvanta.h"
#include "calls/ConfirmIncomingCallViewController.h"
#include "conference/lumConference.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/LauncherBadge.h"
#include "schema/local/TL_conversation.h"
#include "store/sqlBase.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {
namespace {

constexpr int32_t kConferenceConversation = 2;

std::string screenText(const char* key) { return LocalizedStringTable::lookup(key); }

// Opens the accepted conference's conversation and moves it to the top of the lists.
void openAcceptedConference(const std::shared_ptr<lumConference>& conference) {
    // The conversation is built in memory from the conference. Its date is the conference's
    // createTime, which accept() has already aligned with the stored row.
    auto dialog = std::make_shared<TL_conversation>();
    dialog->wType = kConferenceConversation;
    dialog->conference = conference;
    dialog->setLast_message_date(conference->createTime);
    dialog->mIsInvitedConference = true;
    dialog->content = screenText("[Conference]");
    if (auto* right = dynamic_cast<RightViewController*>(Sorvanta::rightViewController()))
        right->showByDialog1(dialog, std::any());
    else
        LUM_LOG_WARN("the accepted conference's conversation has no right pane to open in");
    // Sent even when no right pane could show the conversation, so the lists still move it up.
    Notification::performData(DIALOG_TO_TOP, std::make_shared<UserInfo>(UserInfo{{"dialog", dialog}}));
    LUM_LOG_INFO("accepted conference %s opened", conference->groupUuid.value_or("").c_str());
}

}  // namespace

ShellTelephonyScreens::ShellTelephonyScreens(CallScreenContext context, CallScreenLinks links,
                                             std::shared_ptr<plat::LauncherBadge> launcherBadge)
    : context_(context), links_(std::move(links)), launcherBadge_(std::move(launcherBadge)) {}

void ShellTelephonyScreens::showIncomingCallPrompt(const IncomingCallPrompt& prompt) {
    LUM_LOG_WARN("the incoming call %s reached the shell's screens, which show no call prompt",
                 prompt.callId.c_str());
}

// Prunes before it copies: closed prompts leave invitations_ here, so the list does not grow with
// answered invitations. The result is a separate vector that callers may keep or change.
std::vector<std::shared_ptr<ConfirmIncomingCallViewController>> ShellTelephonyScreens::openInvitations() {
    std::erase_if(invitations_, [](const Invitation& shown) { return shown.prompt->isClosed(); });
    std::vector<std::shared_ptr<ConfirmIncomingCallViewController>> open;
    for (const Invitation& shown : invitations_) open.push_back(shown.prompt);
    return open;
}

void ShellTelephonyScreens::showConferenceInvitation(const plat::Value& value) {
    // A value that is not an object is never handed to the decoder. It gives a null conference,
    // then an empty id, and so takes the same early exit as a conference without a group id.
    std::shared_ptr<lumConference> conference =
        value.is_object() ? lumConference::decodeConfAndMembersFromDictionary(value) : nullptr;
    const std::string groupUuid = conference ? conference->groupUuid.value_or("") : std::string();
    if (groupUuid.empty()) {
        LUM_LOG_WARN("a conference invitation for a conference the service does not know is dropped");
        return;
    }
    conference->isNew = false;  // it came from the service: accepting saves it there again
    // Called for its pruning; the result is not needed. Without it a prompt that was already
    // closed would still count below, and a new invitation to the same conference would be dropped
    // as a repeat.
    openInvitations();
    if (std::any_of(invitations_.begin(), invitations_.end(),
                    [&](const Invitation& shown) { return shown.groupUuid == groupUuid; })) {
        LUM_LOG_INFO("the invitation to conference %s is already shown; a repeated one is dropped", groupUuid.c_str());
        return;
    }
    std::optional<CallParty> inviter;
    // The inviter stays empty if there is no directory, no user number, or no match; the prompt is
    // shown all the same.
    if (links_.directory && conference->lumUserID) inviter = links_.directory->userWithNumber(*conference->lumUserID);
    ConfirmIncomingCallViewController::Setup setup;
    setup.user = inviter;
    setup.hasVideo = conference->hasVideo;
    setup.isConf = true;
    // The handler shares ownership of the conference but only borrows this object, which therefore
    // has to live as long as a prompt can be answered.
    setup.accept = [this, conference] { accept(conference); };
    auto prompt = ConfirmIncomingCallViewController::make(std::move(setup), context_, links_);
    prompt->show();
    // The entry keeps the prompt alive while it is open, and its id is what a repeated invitation
    // is compared with.
    invitations_.push_back({groupUuid, prompt});
    LUM_LOG_INFO("the invitation to conference %s is shown", groupUuid.c_str());
}

// The order matters: the local row is written and read back first, so the listeners of the update
// notice find it in the store, and the conversation opens only after the service reports success.
// The local row is not removed if that save fails. Without a store the conference keeps the
// creation time it came with.
void ShellTelephonyScreens::accept(const std::shared_ptr<lumConference>& conference) {
    if (context_.store) {
        context_.store->saveConferenceInfo(conference->toRow());
        // The stored row's creation time dates the conversation, so the lists' row of it is the one moved up.
        for (const ConferenceRow& row : context_.store->getConferenceInfos().value_or(std::vector<ConferenceRow>{}))
            if (row.groupUuid == conference->groupUuid) conference->createTime = row.createTime;
    }
    Notification::performData(WHATSUP_UPDATE);
    const std::string groupUuid = conference->groupUuid.value_or("");
    LUM_LOG_INFO("the invitation to conference %s is accepted", groupUuid.c_str());
    // Id and conference are captured by value, since the answer can arrive after this method has
    // returned.
    conference->save([conference, groupUuid](bool saved) {
        if (!saved) {
            LUM_LOG_WARN("the accepted conference %s was not saved at the service: its conversation stays closed",
                         groupUuid.c_str());
            return;
        }
        // The result may be reported on another thread, while opening the conversation touches the
        // panes, so that step is moved to the main queue.
        plat::dispatchMain([conference] { openAcceptedConference(conference); });
    });
}

// The choice depends on the order in which the buttons are added below. Code 1000 is the first
// button and gives Confirm, 1001 the second and gives Alternate, and anything else, such as 1002
// for the third, gives Cancel. Reordering the buttons would change the meaning of each answer.
void ShellTelephonyScreens::askToCloseMeeting(std::function<void(MeetingCloseChoice)> answer) {
    auto alert = BlockAlert::alertWithMessageText(
        screenText("meeting"), screenText("Do you have a call and that the meeting is not closed, closed and answered?"),
        [answer](long code) {
            if (!answer) return;
            if (code == 1000) answer(MeetingCloseChoice::Confirm);
            else if (code == 1001) answer(MeetingCloseChoice::Alternate);
            else answer(MeetingCloseChoice::Cancel);
        });
    alert->addButtonWithTitle(screenText("Confirm"));
    alert->addButtonWithTitle("");
    alert->addButtonWithTitle(screenText("Cancel"));
    LUM_LOG_INFO("an incoming call asks to close the open meeting first");
    showAlert(std::move(alert));
}

void ShellTelephonyScreens::alertMsgWithTitle(const std::string& title, const std::string& content) {
    // The handler is empty because the alert only informs; there is nothing to do once it is
    // dismissed.
    auto alert = BlockAlert::alertWithMessageText(title, content, [](long) {});
    alert->setIcon(imageNamed("AppIcon"));
    alert->addButtonWithTitle(screenText("Conference.OK"));
    showAlert(std::move(alert));
}

void ShellTelephonyScreens::showForcedLogoutAlert() {
    LUM_LOG_INFO("another session of this account signed in: the forced-logout alert is shown");
    auto alert = BlockAlert::alertWithMessageText(screenText("LoginNotice.Confirm.ForceLogout"),
                                                  screenText("LoginNotice.Confirm.ForceLogout.Description"),
                                                  [](long) {});
    alert->addButtonWithTitle(screenText("LoginNotice.Confirm.OK"));
    showAlert(std::move(alert));
}

// Shown after the current turn, so the caller's next step (a logout posted
// at once) is not held up by a modal alert; a sheet keeps itself until answered.
void ShellTelephonyScreens::showAlert(std::shared_ptr<BlockAlert> alert) {
    // The closure owns the alert until it has been shown, as the caller gives up its reference.
    plat::dispatchMain([alert] { alert->show(); });
}

// The two places are independent: with no main window the launcher badge is still updated, and the
// badge itself is optional.
void ShellTelephonyScreens::showUnreadTotal(int32_t total) {
    if (auto* left = Sorvanta::leftViewController()) left->setUnreadCount(total);
    if (launcherBadge_) launcherBadge_->setCount(total);
}

}  // namespace lumoro
