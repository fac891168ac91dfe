#include "conference/links/ConferenceShell.h"
#include "platform/core/Log.h"
#include "foundation/LocalizedStringTable.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

void conferenceAlert(const std::string& title, const std::string& text) {
    LUM_LOG_INFO("the conference alert \"%s\" shows \"%s\"", title.c_str(), text.c_str());
    auto alert = BlockAlert::alertWithMessageText(title, text, [](long) {});
    alert->addButtonWithTitle(LocalizedStringTable::lookup("Conference.OK"));
    alert->show();
}

void conferenceConfirm(const std::string& title, const std::string& text, std::function<void(bool ok)> answer) {
    constexpr long kFirstButton = 1000;
    auto alert = BlockAlert::alertWithMessageText(
        title, text, [answer = std::move(answer)](long code) { if (answer) answer(code == kFirstButton); });
    alert->addButtonWithTitle(LocalizedStringTable::lookup("Conference.OK"));
    alert->addButtonWithTitle(LocalizedStringTable::lookup("Conference.Cancel"));
    alert->show();
}

void ConferenceShell::confirm(const std::string& title, const std::string& text, std::function<void(bool ok)> answer) {
    conferenceConfirm(title, text, std::move(answer));
}

}  // namespace lumoro
