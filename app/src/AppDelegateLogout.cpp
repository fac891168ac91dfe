// Logout, from the menu, the settings window, the control interface or
// LOGOUT_EVENT: the status service hears "3", the stored passwords and the
// session go, the SIP engine is torn down, the tokens are dropped and the
// login window comes back. The reply to a desktop notification is here too.

#include "ValueText.h"
#include "app/AppDelegate.h"
#include "app/neighbours/ShellChat.h"
#include "app/neighbours/ShellDirectory.h"
#include "app/neighbours/ShellTelephony.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/LoopingUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "service/LogRedactor.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/bizcardRestfullAPI.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"

namespace lumoro {

AgentStatusLook agentStatusLook(const std::string& status) {
    plat::Color color = plat::Color::pureRed();
    if (status == "Available") color = plat::Color::rgb255(69, 139, 66);
    else if (status == "On Break") color = plat::Color::rgb255(87, 164, 225);
    return {LocalizedStringTable::lookup(status), color};
}

void AppDelegate::logout(std::any) { logoutWithForce(false); }

void AppDelegate::logoutWithForce(bool) {
    LUM_LOG_INFO("logout");
    // The sign-in's secrets and settings may still be on the write queue:
    // they reach their files before this session's are taken away.
    store().secrets().flush();
    if (context_.defaults) context_.defaults->synchronize();
    if (context_.api) {
        context_.api->setQuibUserStatus("3", [](const plat::Value& reply, const std::optional<RestError>&) {
            if (AppDelegate* delegate = AppDelegate::shared()) delegate->logoutStatusReply(reply);
        });
    }
    sqlBase& local = store();
    local.removeUserPassword();
    local.setMCallId(std::nullopt);
    ShellTelephony* telephony = context_.telephony;
    if (telephony && telephony->getOnvifPreviewStatus() != 0) {
        // Stopping the preview used to end the logout here, with the SIP
        // registration and the tokens still live.
        telephony->stopOnvifPreview();
    }
    finishLogout();
}

void AppDelegate::finishLogout() {
    ShellTelephony* telephony = context_.telephony;
    if (telephony) {
        telephony->unsubscribeToAllPresence();
        telephony->setOnlineStatus(0);
    }
    sqlBase& local = store();
    local.setMUserInfo(std::nullopt);
    local.setMIsLogin(false);
    // Nothing of this account's session may carry over to the next login.
    local.endSession();
    if (context_.directory) context_.directory->clearSignedInUser();
    if (context_.chat) context_.chat->dropChatModel();
    LoopingUtils::runOnMainQueueAsync([telephony] {
        if (telephony) telephony->tearDownSip();
    });
    if (context_.api) context_.api->setMToken({});
    if (context_.bizcard) context_.bizcard->setMToken({});
    if (context_.directory) context_.directory->clearCompanyDirectory();
    if (context_.api) context_.api->setMToken({});
    initializeLoginWindow();
}

void AppDelegate::logoutStatusReply(const plat::Value& reply) {
    if (!reply.is_object()) return;
    LUM_LOG_RAW(plat::log::Level::Info, "dict = %s", redact::clean(plat::writeJson(reply)).c_str());
    const std::string status = detail::textOf(reply, "status");
    agentStatus_ = agentStatusLook(status);
    // The control interface says what the status service took at the logout,
    // unless the reply came after the next sign-in, whose own status stands.
    if (store().mIsLogin()) {
        LUM_LOG_INFO("the log-out's agent status came after the next sign-in: the sign-in's stands");
        return;
    }
    if (status == "Logged Out") ResponseAgentStatus::shareInstance().updateCurrentStatus(ResponseAgentStatus::shareInstance().LOGOUT);
}

void AppDelegate::userNotificationDidActivate(const NotificationActivation& activation) {
    const std::string number = detail::textOf(activation.userInfo, "number");
    auto user = context_.directory && !number.empty() ? context_.directory->getUserInfo(number) : nullptr;
    if (!user) {
        LUM_LOG_ERROR("nil user here, check it");
        return;
    }
    if (!activation.isReply) return;
    // The reply goes to the one who sent the notification, never to the
    // conversation that happens to be open.
    plat::dispatchMain([number, reply = activation.reply] {
        AppDelegate* delegate = AppDelegate::shared();
        ShellChat* chat = delegate ? delegate->context().chat : nullptr;
        auto sender = chat ? chat->userWithPhone(number) : std::nullopt;
        if (!sender) {
            LUM_LOG_ERROR("the sender of the notification has no conversation; the reply is not sent");
            return;
        }
        chat->sendText(*sender, reply);
    });
}

}  // namespace lumoro
