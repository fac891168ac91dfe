// The business-card client's instance and its four request kinds.

#include "service/bizcardRestfullAPI.h"

#include <sys/utsname.h>

#include "RestReply.h"
#include "platform/core/Log.h"
#include "service/HttpClient.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"
#include "service/UrlEncoding.h"

namespace lumoro {

namespace {

constexpr double kRequestTimeoutSeconds = 10.0;

bool isQueryKey(const std::string& key) { return key != "body" && key != "headers"; }

std::string replyText(const plat::Value& reply) { return reply.is_null() ? std::string("(null)") : plat::writeJson(reply); }

void appendPairs(std::string& url, const RestParams& params, bool first) {
    for (const auto& [key, value] : params.entries()) {
        if (!isQueryKey(key)) continue;
        if (!first) url += "&";
        url += url::encodeComponent(key) + "=" + url::encodeComponent(value);
        first = false;
    }
}

bool hasQueryPairs(const RestParams& params) {
    for (const auto& entry : params.entries())
        if (isQueryKey(entry.first)) return true;
    return false;
}

HttpRequest baseRequest(const std::string& method, const std::string& url, bool basic) {
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.timeoutSeconds = kRequestTimeoutSeconds;
    request.caFile = settings::stringSetting(settings::kCaFile);
    request.maxBodyBytes = kLargestServiceReply;
    if (basic) {
        std::string password = settings::stringSetting(settings::kServiceAccountPassword);
        redact::addSecret(password);
        request.basicAuth = std::make_pair(settings::stringSetting(settings::kServiceAccountUser), password);
    }
    return request;
}

plat::Value parsed(const HttpResponse& response) {
    return detail::parseReply(response.body, response.contentType, detail::ReplyDecoding::DeclaredCharset);
}

// PUT, DELETE and GET share their reply handling; only the log words differ.
HttpCompletion queryKindCompletion(const char* kind, std::string url, RestCallback callback) {
    return [kind, url = std::move(url), callback = std::move(callback)](const HttpResponse& response,
                                                                       const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("Call %s failed %s", kind, redact::clean(error->message).c_str());
            if (callback) callback(nullptr, error);
            return;
        }
        LUM_LOG_INFO("responseData: %s", redact::clean(response.body).c_str());
        plat::Value reply = parsed(response);
        LUM_LOG_INFO("Call %s %s return:%s", kind, redact::clean(url).c_str(), redact::clean(replyText(reply)).c_str());
        if (callback) callback(reply, std::nullopt);
    };
}

}  // namespace

bizcardRestfullAPI& bizcardRestfullAPI::shareMyRestfulAPI() {
    static bizcardRestfullAPI shared;  // created once, thread-safe
    return shared;
}

std::string bizcardRestfullAPI::mToken() const {
    std::lock_guard lock(mutex_);
    return token_;
}

void bizcardRestfullAPI::setMToken(const std::string& token) {
    redact::addSecret(token);
    std::lock_guard lock(mutex_);
    token_ = token;
}

std::string bizcardRestfullAPI::mActiveNumber() const {
    std::lock_guard lock(mutex_);
    return activeNumber_;
}

void bizcardRestfullAPI::setMActiveNumber(const std::string& number) {
    std::lock_guard lock(mutex_);
    activeNumber_ = number;
}

std::string bizcardRestfullAPI::machineName() {
    utsname name{};
    if (uname(&name) != 0) return {};
    return name.machine;
}

std::string bizcardRestfullAPI::cardUrl(const char* word) const {
    return settings::stringSetting(settings::kCardServiceRoot) + word;
}

std::string bizcardRestfullAPI::legacyUrl(const char* resource) const {
    return settings::stringSetting(settings::kLegacyApiRoot) + resource + "/" + url::encodePathSegment(mToken()) +
           "/";
}

RestParams bizcardRestfullAPI::withUser(std::initializer_list<RestParams::Entry> entries) const {
    RestParams params;
    params.set("userid", mActiveNumber());
    for (const auto& [key, value] : entries) params.set(key, value);
    return params;
}

// ---- Request kinds ----------------------------------------------------------

void bizcardRestfullAPI::callPostApi(const std::string& url, const RestParams& params, RestCallback callback) {
    HttpRequest request = baseRequest("POST", url, true);
    std::string body;
    std::vector<RestParams::Entry> fields;
    for (const auto& entry : params.entries()) {
        if (entry.first == "Body") body += entry.second;
        else fields.push_back(entry);
    }
    request.body = body + url::formText(fields);
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    LUM_LOG_DEBUG("POST %s", redact::clean(url).c_str());
    HttpClient::shared().start(std::move(request), [callback = std::move(callback)](
                                                       const HttpResponse& response,
                                                       const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("Post Failed %s", redact::clean(error->message).c_str());
            if (callback) callback(nullptr, error);
            return;
        }
        LUM_LOG_INFO("Post Success");
        if (callback) callback(parsed(response), std::nullopt);
    });
}

void bizcardRestfullAPI::callPutApi(const std::string& url, const RestParams& params, RestCallback callback) {
    std::string fullUrl = url;
    if (hasQueryPairs(params)) {
        fullUrl += "?";
        appendPairs(fullUrl, params, true);
    }
    HttpClient::shared().start(baseRequest("PUT", fullUrl, true),
                               queryKindCompletion("PUT API", fullUrl, std::move(callback)));
}

void bizcardRestfullAPI::callDeleteApi(const std::string& url, const RestParams& params, RestCallback callback) {
    std::string fullUrl = url;
    if (hasQueryPairs(params)) {
        fullUrl += "?";
        appendPairs(fullUrl, params, true);
    }
    HttpClient::shared().start(baseRequest("DELETE", fullUrl, true),
                               queryKindCompletion("Delete API", fullUrl, std::move(callback)));
}

void bizcardRestfullAPI::callRestfulApi(const std::string& url, const RestParams& params, const std::string& method,
                                        bool authentication, RestCallback callback) {
    std::string fullUrl = url;
    if (method.empty() || method == "GET") {
        fullUrl += "?";
        std::string token = mToken();
        bool first = true;
        if (!token.empty()) {
            fullUrl += "token=" + url::encodeComponent(token);
            first = false;
        }
        appendPairs(fullUrl, params, first);
    }
    HttpClient::shared().start(baseRequest("GET", fullUrl, authentication),
                               queryKindCompletion("API", fullUrl, std::move(callback)));
}

}  // namespace lumoro
