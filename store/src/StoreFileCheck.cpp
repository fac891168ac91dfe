#include "store/StoreFileCheck.h"

#include <optional>
#include <system_error>

#include "DatabaseFile.h"
#include "platform/core/Log.h"
#include "platform/core/SetAside.h"
#include "store/StoreNotices.h"

namespace fs = std::filesystem;

namespace lumoro::store_file {
namespace {

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

void moveForeignLogAside(const fs::path& file, const std::string& what) {
    const std::optional<std::string> foreign = database_file::foreignLog(file);
    if (!foreign) return;
    const fs::path log = file.string() + "-wal";
    const fs::path shm = file.string() + "-shm";
    const std::optional<fs::path> aside = plat::setAside(log);
    std::error_code error;
    if (aside && fs::exists(shm, error)) plat::setAside(shm);
    LUM_LOG_ERROR("The write-ahead log %s does not belong to the store (%s); it was kept as %s", log.c_str(),
                  foreign->c_str(), aside ? aside->c_str() : "(not moved)");
    if (!aside) return;
    StoreNotice notice;
    notice.kind = StoreNotice::Kind::StoreSetAside;
    notice.title = "A file beside the " + what + " was set aside";
    notice.text = "The write-ahead log beside the " + what + " " + file.string() + " did not belong to it (" +
                  *foreign + "). It was not applied to the store and is kept, unchanged, as " + aside->string() + ".";
    StoreNotices::shared().post(std::move(notice));
}

}  // namespace

Checked checkBeforeOpening(const fs::path& file, const std::string& what) {
    moveForeignLogAside(file, what);
    Checked checked;
    const database_file::Examination examination = database_file::examine(file);
    checked.schemaVersion = examination.schemaVersion;
    if (examination.damaged) checked.setAside = setDamagedAside(file, what, "it is damaged: " + examination.detail);
    return checked;
}

bool setDamagedAside(const fs::path& file, const std::string& what, const std::string& reason) {
    const std::optional<fs::path> aside = plat::setAside(file);
    if (!aside) return false;
    std::error_code error;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path beside = file.string() + suffix;
        if (fs::exists(beside, error)) plat::setAside(beside);
    }
    LUM_LOG_ERROR("The database %s could not be read; it was kept as %s and a new one started (%s)", file.c_str(),
                  aside->c_str(), reason.c_str());
    StoreNotice notice;
    notice.kind = StoreNotice::Kind::StoreSetAside;
    notice.title = "The " + what + " was damaged";
    notice.text = capitalised(what) + " " + file.filename().string() + " could not be used (" + reason +
                  "). It is kept, unchanged, as " + aside->string() +
                  " (with its -wal and -shm files, if it had them), and a new one was started.";
    StoreNotices::shared().post(std::move(notice));
    return true;
}

}  // namespace lumoro::store_file
