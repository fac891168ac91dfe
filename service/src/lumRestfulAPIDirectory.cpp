// Directory, phone-status, codec, head-image and voicemail operations.

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/StandardFolders.h"
#include "service/LocalFolderSet.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"
#include "service/UrlEncoding.h"
#include "service/lumRestfulAPI.h"

namespace fs = std::filesystem;

namespace lumoro {

namespace {

constexpr double kHeadImageTimeout = 120.0;
constexpr double kDownloadTimeout = 10.0;

std::string voicemailPath(const std::string& urlRoot, int64_t voicemailId) {
    return urlRoot + "voicemail/" + std::to_string(voicemailId) + "/";
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

void lumRestfulAPI::getPbxCompanyDirectory(const std::string& serviceId, RestCallback callback) {
    callGetApi(mWebRoot() + "CompanyDirectoryByLumoroId/" + url::encodePathSegment(serviceId) + "/0", {}, "GET", true,
               std::move(callback));
}

void lumRestfulAPI::getPbxLumoroUserInfo(const std::string& serviceId, RestCallback callback) {
    callGetApi(mWebRoot() + "LumoroUserInfo/" + url::encodePathSegment(serviceId) + "/0", {}, "GET", true,
               std::move(callback));
}

void lumRestfulAPI::getPbxUserPhoneStatus(const std::string& serviceId, RestCallback callback) {
    callGetApi(mWebRoot() + "GetMyPhoneStatus/" + url::encodePathSegment(serviceId) + "/0", {}, "GET", true,
               std::move(callback));
}

void lumRestfulAPI::getPbxOrgPhoneStatus(const std::string& serviceId, RestCallback callback) {
    callGetApi(mWebRoot() + "GetOrgPhoneStatusByLumoroId/" + url::encodePathSegment(serviceId) + "/0", {}, "GET", true,
               std::move(callback));
}

void lumRestfulAPI::getPbxMobileCodec(const std::string& serviceId, RestCallback callback) {
    callGetApi(mWebRoot() + "GetMobileCodec/" + url::encodePathSegment(serviceId) + "/0", {}, "GET", true,
               std::move(callback));
}

void lumRestfulAPI::getAppVersion(const std::string& version, RestCallback callback) {
    callGetApi(settings::stringSetting(settings::kDataCenterRoot) + "GetAppVersion2/" +
                   url::encodePathSegment(version),
               {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::startUpload(const std::string& url, const std::vector<HttpFormPart>& parts, bool token,
                                double timeout, const std::string& fileName, UploadCallback block) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.timeoutSeconds = timeout;
    request.caFile = settings::stringSetting(settings::kCaFile);
    request.formParts = parts;
    request.maxBodyBytes = kLargestServiceReply;
    request.headers.emplace_back("Content-Type", "multipart/form-data");
    if (token) applyAuthentication(request, true);
    LUM_LOG_DEBUG("POST %s", redact::clean(url).c_str());
    HttpClient::shared().start(std::move(request), [fileName, block = std::move(block)](
                                                       const HttpResponse& response,
                                                       const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("上传失败,请重新上传 %s", redact::clean(error->message).c_str());
            if (block) block(fileName, error);
            return;
        }
        LUM_LOG_INFO("respose:%s", redact::clean(url::decode(response.body)).c_str());
        if (block) block(fileName, std::nullopt);
    });
}

void lumRestfulAPI::uploadPbxGroupHeadImage(const std::string& fileName, const std::string& directory,
                                            const std::string& userId, int64_t groupId, UploadCallback block) {
    fs::path folder = directory == "Temp" ? plat::folders::temporary() : plat::folders::documents();
    std::vector<HttpFormPart> parts{{"lumoro_id", userId, {}, {}},
                                    {"groupid", std::to_string(groupId), {}, {}},
                                    {"myfile", {}, folder / fileName, {}}};
    startUpload(mWebRoot() + "UpdateHeadImage", parts, false, kHeadImageTimeout, fileName, std::move(block));
}

void lumRestfulAPI::uploadPbxUserHeadImage(const std::string& fileName, const std::string& directory,
                                           const std::string& userId, int64_t /*groupId*/, UploadCallback block) {
    fs::path folder = directory == "Temp" ? plat::folders::temporary() : plat::folders::documents();
    std::vector<HttpFormPart> parts{
        {"lumoro_id", userId, {}, {}}, {"groupid", "0", {}, {}}, {"myfile", {}, folder / fileName, {}}};
    startUpload(mWebRoot() + "UpdateHeadImage", parts, false, kHeadImageTimeout, fileName, std::move(block));
}

void lumRestfulAPI::listVoiceMail(RestCallback callback) {
    callGetApi(mUrlRoot() + "voicemail/", {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::downloadVoiceMailFile(int64_t voicemailId, const std::string& fileName, RestCallback callback) {
    fs::path folder;
    {
        std::lock_guard lock(fieldsMutex_);
        if (folders_) folder = folders_->folderPathForFileType(LocalFolderSet::kVoicemail);
    }
    HttpRequest request = makeRequest("GET", voicemailPath(mUrlRoot(), voicemailId), true, kDownloadTimeout);
    // The name may come from the server's list: it must stay inside the folder.
    if (folder.empty() || !isPlainFileName(fileName)) {
        LUM_LOG_ERROR("downloadVoiceMailFile failed. no usable destination for \"%s\"", fileName.c_str());
        RestError error{-1, "no usable destination for the voicemail file"};
        plat::dispatchMain([callback = std::move(callback), error] {
            if (callback) callback(nullptr, error);
        });
        return;
    }
    request.downloadFile = folder / fileName;
    HttpClient::shared().start(std::move(request), [callback = std::move(callback)](
                                                       const HttpResponse&, const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("downloadVoiceMailFile failed. %s", redact::clean(error->message).c_str());
            if (callback) callback(nullptr, error);
            return;
        }
        LUM_LOG_INFO("downloadVoiceMailFile successful.");
        // The body went into the file; no reply text remains to parse.
        if (callback) callback(nullptr, std::nullopt);
    });
}

void lumRestfulAPI::markVoiceMailRead(int64_t voicemailId, RestCallback callback) {
    callPostApi(voicemailPath(mUrlRoot(), voicemailId), {{"Body", "action=read"}}, true, std::move(callback));
}

void lumRestfulAPI::deleteVoiceMail(int64_t voicemailId, RestCallback callback) {
    callDeleteApi(voicemailPath(mUrlRoot(), voicemailId), {}, true, std::move(callback));
}

}  // namespace lumoro
