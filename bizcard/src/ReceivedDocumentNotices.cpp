#include "ReceivedDocumentNotices.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/DesktopNotifications.h"
#include "store/StoreNotices.h"

namespace lumoro::received_document_notices {

namespace {

// `mustBeSeen`: a document the user may look for in vain. Without a
// notification service on the desktop a notice is only logged, so such a one
// is shown in the program's own window as well.
void deliver(std::string title, std::string body, bool mustBeSeen = false) {
    plat::dispatchMain([title = std::move(title), body = std::move(body), mustBeSeen] {
        plat::DesktopNotice notice;
        notice.title = title;
        notice.body = body;
        const auto notifications = plat::DesktopNotifications::standard();
        notifications->deliver(notice);
        if (!mustBeSeen || notifications->usesNotificationService()) return;
        StoreNotices::shared().post(StoreNotice::Kind::SavingFails, title, body);
    });
}

}  // namespace

void savedUnderAnotherName(const std::string& sentName, const std::string& savedName) {
    deliver("Document saved under another name", "\"" + sentName + "\" was saved as \"" + savedName + "\".");
}

void savedInAnotherFolder(const std::string& sentName, const std::filesystem::path& savedAs) {
    deliver("Document saved in a moved folder",
            "\"" + sentName + "\" was saved as \"" + savedAs.string() +
                "\": the documents folder was moved away while it arrived.",
            true);
}

void notSaved(const std::string& sentName, const std::string& reason) {
    deliver("Document not saved", "\"" + sentName + "\" could not be saved: " + reason + ".", true);
}

}  // namespace lumoro::received_document_notices
