#include "conference/links/ConferenceShell.h"
#include "foundation/LocalizedStringTable.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

void conferenceAlert(const std::string& title, const std::string& text) {
    auto alert = BlockAlert::alertWithMessageText(title, text, [](long) {});
    alert->addButtonWithTitle(LocalizedStringTable::lookup("Conference.OK"));
    alert->show();
}

}  // namespace lumoro
