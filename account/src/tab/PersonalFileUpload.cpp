/*
 * Uploads chosen files to the personal folder, one request per file, and tells the user whether
 * the reply reports success. uploadOne checks a file before sending, and a file that fails the
 * check produces an alert in place of a request. Alerts from the default presenter go through one
 * shared queue, where answering one brings up the next.
 */
#include "account/tab/PersonalFileUpload.h"

#include <deque>
#include <fstream>
#include <utility>
#include <system_error>

#include "../login/ReplyReading.h"
#include "account/common/LocalizedText.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "service/LogRedactor.h"
#include "service/lumRestfulAPI.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

namespace {

// Empty when the file can be sent, else the localisation key of the reason.
std::string unsendableReason(const std::filesystem::path& file) {
    // The error_code overloads report a failed lookup through their result instead of throwing, so
    // one unreadable path does not stop the loop in upload().
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return "Upload.FileMissing";
    const auto size = std::filesystem::file_size(file, error);
    if (error) return "Upload.FileUnreadable";
    if (size == 0) return "Upload.FileEmpty";
    std::ifstream in(file, std::ios::binary);
    // A known size does not prove that the file can be read, so one byte is tried.
    if (!in || in.peek() == std::ifstream::traits_type::eof()) return "Upload.FileUnreadable";
    return {};
}

// The main window carries one sheet at a time: the replies' alerts follow
// one another, none is dropped.
std::deque<std::pair<std::string, std::string>>& waitingAlerts() {
    static std::deque<std::pair<std::string, std::string>> waiting;
    return waiting;
}
// Stays true from the first alert until showNextAlert finds the queue empty; meanwhile showAlert
// only appends.
bool alertShowing = false;

void showNextAlert() {
    alertShowing = !waitingAlerts().empty();
    if (!alertShowing) return;
    auto [message, info] = std::move(waitingAlerts().front());
    waitingAlerts().pop_front();
    LUM_LOG_INFO("upload alert: %s", info.c_str());
    auto alert = BlockAlert::alertWithMessageText(message, info, [](long) {
        LUM_LOG_INFO("upload alert answered");
        // Handed to the main queue rather than called directly from the handler of the alert being
        // answered.
        plat::dispatchMain(showNextAlert);
    });
    alert->setAlertStyle(plat::Alert::Style::Informational);
    alert->addButtonWithTitle(localizedText("Conference.OK"));
    alert->show();
    if (alert->isShowing()) return;
    // The main window holds another sheet: a window of its own then.
    alert->showAsWindow();
}

}  // namespace

PersonalFileUpload::PersonalFileUpload(lumRestfulAPI& api, AlertPresenter alert)
    : api_(api), alert_(alert ? std::move(alert) : AlertPresenter(&PersonalFileUpload::showAlert)) {}

void PersonalFileUpload::showAlert(const std::string& message, const std::string& info) {
    waitingAlerts().emplace_back(message, info);
    if (!alertShowing) showNextAlert();
}

void PersonalFileUpload::upload(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) uploadOne(file);
}

void PersonalFileUpload::uploadOne(const std::filesystem::path& file) {
    if (const std::string reason = unsendableReason(file); !reason.empty()) {
        LUM_LOG_WARN("not uploading %s: %s", file.string().c_str(), reason.c_str());
        alert_(localizedText("Alert"), localizedText(reason) + "\n" + file.filename().string());
        return;
    }
    // Copied so that the completion captures the presenter and not this object, which may be gone
    // when the reply comes.
    AlertPresenter alert = alert_;
    api_.uploadFileWithFolder("user", file, "personal", [alert](const plat::Value& reply,
                                                                const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_WARN("%s", redact::clean(error->message).c_str());
            return;
        }
        LUM_LOG_INFO("uploadFileWithFolder = %s", reply::forLog(reply).c_str());
        if (reply::statusIsOk(reply))
            alert(localizedText("App.Name"), localizedText("Upload successful"));
        else
            alert(localizedText("Alert"), localizedText("Upload fail"));
    });
    LUM_LOG_INFO("%s", file.string().c_str());
}

}  // namespace lumoro
