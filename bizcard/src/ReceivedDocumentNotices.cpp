#include "ReceivedDocumentNotices.h"

#include "platform/core/MainQueue.h"
#include "platform/ui/DesktopNotifications.h"

namespace lumoro::received_document_notices {

namespace {

void deliver(std::string title, std::string body) {
    plat::dispatchMain([title = std::move(title), body = std::move(body)] {
        plat::DesktopNotice notice;
        notice.title = title;
        notice.body = body;
        plat::DesktopNotifications::standard()->deliver(notice);
    });
}

}  // namespace

void savedUnderAnotherName(const std::string& sentName, const std::string& savedName) {
    deliver("Document saved under another name", "\"" + sentName + "\" was saved as \"" + savedName + "\".");
}

void notSaved(const std::string& sentName, const std::string& reason) {
    deliver("Document not saved", "\"" + sentName + "\" could not be saved: " + reason + ".");
}

}  // namespace lumoro::received_document_notices
