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

void savedInAnotherFolder(const std::string& sentName, const std::filesystem::path& savedAs) {
    deliver("Document saved in a moved folder", "\"" + sentName + "\" was saved as \"" + savedAs.string() +
                                                    "\": the documents folder was moved away while it arrived.");
}

void notSaved(const std::string& sentName, const std::string& reason) {
    deliver("Document not saved", "\"" + sentName + "\" could not be saved: " + reason + ".");
}

}  // namespace lumoro::received_document_notices
