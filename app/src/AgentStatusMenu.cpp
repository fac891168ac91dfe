#include "app/AgentStatusMenu.h"

#include "app/AgentStatusButton.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/lumRestfulAPI.h"
#include "uikit/images/BTRImageView.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/menus/OVMenuPopover.h"

namespace lumoro {

namespace {

struct Entry {
    const char* titleKey;
    const char* image;
    const char* value;
};

constexpr Entry kEntries[] = {
    {"Available", "availablestatus", AgentStatusMenu::kAvailable},
    {"On Break", "onbreakstatus", AgentStatusMenu::kOnBreak},
    {"Logged Out", "loggedoutstatus", AgentStatusMenu::kLoggedOut},
};

const char* dotImageFor(const std::string& status) {
    if (status == "Available") return "availablestatus";
    if (status == "On Break") return "onbreakstatus";
    return "loggedoutstatus";
}

// The control interface's own word for an availability the status service
// confirmed: those "/idle" and "/rest" set for an agent desk, and the
// logged-out one; none for any other text.
const std::string* controlStatusFor(const std::string& status) {
    const ResponseAgentStatus& control = ResponseAgentStatus::shareInstance();
    if (status == "Available") return &control.IDLE;
    if (status == "On Break") return &control.STOP;
    if (status == "Logged Out") return &control.LOGOUT;
    return nullptr;
}

}  // namespace

AgentStatusMenu::AgentStatusMenu(lumRestfulAPI& api) : api_(api) {
    menuPopover_ = OVMenuPopover::make(attachMenu());
}

AgentStatusMenu::~AgentStatusMenu() {
    if (menuPopover_) menuPopover_->close();
}

plat::MenuPtr AgentStatusMenu::attachMenu() {
    auto menu = plat::Menu::make();
    std::weak_ptr<int> alive = alive_;
    for (const Entry& entry : kEntries) {
        const std::string value = entry.value;
        auto item = menuItemWithTitle(LocalizedStringTable::lookup(entry.titleKey), [this, alive, value](std::any) {
            if (alive.lock()) chooseStatus(value);
        });
        item->setImage(imageNamed(entry.image));
        setHighlightedImage(*item, imageNamed(entry.image));
        menu->addItem(item);
    }
    return menu;
}

void AgentStatusMenu::setStatusControl(std::shared_ptr<AgentStatusButton> button, std::shared_ptr<BTRImageView> dot) {
    button_ = std::move(button);
    dot_ = std::move(dot);
    dotName_.clear();
    if (menuPopover_) menuPopover_->setHoverView(button_);
}

void AgentStatusMenu::showUserStatus() {
    if (!menuPopover_ || !button_ || menuPopover_->isShown()) return;
    plat::Rect rect = button_->bounds();
    rect.origin.y -= 13;
    menuPopover_->didCloseBlock = [](OVMenuPopover&) {};
    menuPopover_->showRelativeToRect(rect, *button_, plat::RectEdge::MinY);
}

// The read is made at every sign-in. A log-out told the status service
// "Logged Out", which it keeps: read back now it would show a signed-in
// agent as logged out, so the sign-in tells the service she is available
// again, as the log-out told it she had gone, and shows its answer.
void AgentStatusMenu::requestCurrentStatus() {
    std::weak_ptr<int> alive = alive_;
    api_.getQuibUserStatus([this, alive](const plat::Value& reply, const std::optional<RestError>& error) {
        if (!alive.lock()) return;
        if (!error && reply.is_object() && reply.value("status", plat::Value()) == "Logged Out") {
            LUM_LOG_INFO("the status service still has the agent logged out from her last session: "
                         "signed in, she is available again");
            postStatus(kAvailable);
            return;
        }
        updateDisplay(reply, error);
    });
}

void AgentStatusMenu::chooseStatus(const std::string& value) {
    LUM_LOG_INFO("agent status %s chosen in the menu", value.c_str());
    postStatus(value);
}

void AgentStatusMenu::postStatus(const std::string& value) {
    std::weak_ptr<int> alive = alive_;
    api_.setQuibUserStatus(value, [this, alive](const plat::Value& reply, const std::optional<RestError>& error) {
        if (alive.lock()) updateDisplay(reply, error);
    });
}

std::optional<std::string> AgentStatusMenu::updateDisplay(const plat::Value& reply,
                                                          const std::optional<RestError>& error) {
    if (error) {
        LUM_LOG_WARN("agent status not changed: the status service did not answer (%s)", error->message.c_str());
        return std::nullopt;
    }
    if (!reply.is_object()) {
        LUM_LOG_WARN("agent status not changed: the status service's reply is no JSON object");
        return std::nullopt;
    }
    const auto found = reply.find("status");
    if (found != reply.end() && !found->is_string()) {
        LUM_LOG_WARN("agent status not changed: the reply's status is no text: %s", plat::writeJson(*found).c_str());
        return std::nullopt;
    }
    LUM_LOG_INFO("dict = %s", plat::writeJson(reply).c_str());
    const std::string status = found != reply.end() ? found->get<std::string>() : std::string();
    dotName_ = dotImageFor(status);
    if (dot_) dot_->setImage(imageNamed(dotName_));
    if (button_) button_->setTitleForState(status.empty() ? std::string() : LocalizedStringTable::lookup(status),
                                           AgentStatusButton::Normal);
    // An agent desk asking "/agentStatus" learns what the toolbar shows: the
    // status service's answer at sign-in and after each choice.
    if (const std::string* control = controlStatusFor(status)) ResponseAgentStatus::shareInstance().updateCurrentStatus(*control);
    LUM_LOG_INFO("the toolbar shows the agent status \"%s\"", status.c_str());
    return status;
}

}  // namespace lumoro
