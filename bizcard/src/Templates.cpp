// Card templates: the list "templates.json" and the layout files in the
// template folder, refreshed from the file store's "template" bucket.

#include <fstream>
#include <sstream>

#include "bizcard/businessCardUtils.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace lumoro {
namespace {

// Serves card templates from disk at once and from the file store later. The list already in the
// template folder is returned directly, while a refreshed one goes to the callback; single layouts
// are fetched or read by name in the same folder. The download callbacks use the helper through a
// plain `this`, so they hold `alive_` weakly and stop once it has expired.
constexpr const char* kTemplateList = "templates.json";
constexpr int kTemplateCategory = 7;

// A number is cut to its whole part (3.7 gives 3) and a text goes through `std::stol` ("12" gives
// 12). A text without a leading number makes that call throw, which ends in the same 0 as a
// missing list or version.
int32_t versionOf(const std::optional<plat::Value>& list) {
    if (!list || !list->is_object() || !list->contains("version")) return 0;
    const plat::Value& version = (*list)["version"];
    if (version.is_number()) return static_cast<int32_t>(version.get<double>());
    if (version.is_string()) {
        try {
            return static_cast<int32_t>(std::stol(version.get<std::string>()));
        } catch (...) {
        }
    }
    return 0;
}

std::vector<lumBizcardTemplate> templatesOf(const std::optional<plat::Value>& list) {
    std::vector<lumBizcardTemplate> templates;
    if (!list || !list->is_object() || !list->contains("templates") || !(*list)["templates"].is_array())
        return templates;
    // Entries that are not objects are dropped, so positions in the result can differ from those
    // in the file.
    for (const plat::Value& entry : (*list)["templates"])
        if (entry.is_object()) templates.push_back(lumBizcardTemplate::initWithTemplateJson(entry));
    return templates;
}

// Every picture of the folder: a name holding ".jpg" anywhere (a.jpg.bak too).
void removePictures(const fs::path& folder) {
    std::error_code failed;
    for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
        if (it->path().filename().string().find(".jpg") == std::string::npos) continue;
        // Kept apart from `failed`, which the loop tests: a picture that cannot be removed must
        // not end the walk.
        std::error_code removeFailed;
        fs::remove(it->path(), removeFailed);
    }
}

std::optional<plat::Value> readJsonFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return plat::readJson(buffer.str());
}

}  // namespace

std::vector<lumBizcardTemplate> businessCardUtils::downloadTemplatesJson(TemplatesDone done) {
    const std::optional<plat::Value> local = readDictionaryFromJsonFile(kTemplateList, kTemplates);
    // Taken before the download starts, because the callback reads the same file again and needs
    // the earlier version to compare with. Without a local list it is 0, so a first list of
    // version 5 clears the pictures too.
    const int32_t oldVersion = versionOf(local);
    std::weak_ptr<int> alive = alive_;
    getBaseS3().downloadFile(kTemplateList, "text/json", kTemplates, kTemplateCategory, "",
                             [this, alive, oldVersion, done](const plat::Value&, const std::optional<FileStoreError>& error) {
                                 // After a failed download `done` is not run; the caller still has
                                 // the list returned below.
                                 if (alive.expired() || error) return;
                                 const std::optional<plat::Value> fresh = readDictionaryFromJsonFile(kTemplateList, kTemplates);
                                 if (!fresh) {
                                     // An unreadable new list gives an empty result and leaves the
                                     // pictures in place.
                                     if (done) done({});
                                     return;
                                 }
                                 if (versionOf(fresh) != oldVersion) removePictures(getFolderPathForFileType(kTemplates));
                                 if (done) done(templatesOf(fresh));
                             });
    return templatesOf(local);
}

void businessCardUtils::downloadTemplateJson(const std::string& name, JsonDone done) {
    if (!fileInKind(name, kTemplates)) {
        LUM_LOG_ERROR("Template not found: a layout of %zu characters is no plain file name", name.size());
        if (done) done(std::nullopt, "not a file name");
        return;
    }
    std::weak_ptr<int> alive = alive_;
    getBaseS3().downloadFile(name, "text/json", kTemplates, kTemplateCategory, "",
                             [this, alive, name, done](const plat::Value&, const std::optional<FileStoreError>& error) {
                                 if (alive.expired() || !done) return;
                                 if (error) {
                                     done(std::nullopt, error->domain);
                                     return;
                                 }
                                 // When the downloaded file cannot be read, both arguments are
                                 // empty, so a receiver must test the value and not just the
                                 // error.
                                 done(readDictionaryFromJsonFile(name, kTemplates), std::nullopt);
                             });
}

std::optional<plat::Value> businessCardUtils::getLocalTemplateJson(const std::string& name) const {
    const std::optional<fs::path> local = fileInKind(name, kTemplates);
    std::error_code failed;
    // Existence alone decides: a downloaded layout that cannot be parsed is not replaced by the
    // one in the resource folder. A name `fileInKind` rejects reaches neither folder.
    if (local && fs::exists(*local, failed)) return readJsonFile(*local);
    if (local && !parts_.resourceFolder.empty() && fs::exists(parts_.resourceFolder / name, failed))
        return readJsonFile(parts_.resourceFolder / name);
    LUM_LOG_ERROR("Template not found");
    return std::nullopt;
}

}  // namespace lumoro
