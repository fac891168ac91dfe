/*
 * Builds HTTP requests from parameter lists, starts them on the shared client and hands each
 * parsed reply or error to the caller's block. Every request passes through makeRequest, which
 * sets the time limit, the reply size limit and the credentials. Ordinary POSTs and both kinds of
 * GET park their block in a table under a request id until the reply takes it out; PUT, DELETE and
 * the web-socket POSTs carry it inside the completion handler. One mutex guards the token, roots
 * and folder pointers, another the table. Addresses, bodies and error messages are cleaned of
 * known secrets before being logged.
 */
#include "service/lumRestfulAPI.h"

#include "RestReply.h"
#include "platform/core/Log.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"
#include "service/UrlEncoding.h"

namespace lumoro {

namespace {

constexpr double kRequestTimeout = 20.0;
// An entry under this exact key is the body text itself and is not encoded; "body" in lower case
// is a normal form field.
constexpr const char* kBodyKey = "Body";
constexpr const char* kConferenceInfoKey = "X-Lumoro-Conference-Info";

// Compares case-sensitively, and applies only to queries: form bodies keep both keys.
bool isRestQueryKey(const std::string& key) { return key != "body" && key != "headers"; }

std::string restReplyText(const plat::Value& reply) { return reply.is_null() ? std::string("(null)") : plat::writeJson(reply); }

}  // namespace

lumRestfulAPI& lumRestfulAPI::shareRestfulAPI() {
    // The language guarantees that this initialiser runs once even if several threads arrive
    // together. Because the object is never destroyed, completion handlers holding its address
    // stay valid until the process ends.
    static lumRestfulAPI* shared = [] {
        // Done before construction, so the defaults exist while the members are initialised. The
        // constructor registers them again for objects made directly, so the registration has to
        // tolerate being repeated.
        settings::registerServiceDefaults();
        return new lumRestfulAPI();  // lives for the rest of the process
    }();
    return *shared;
}

lumRestfulAPI::lumRestfulAPI() { settings::registerServiceDefaults(); }

// ---- Fields -------------------------------------------------------------

std::string lumRestfulAPI::mToken() const {
    std::lock_guard lock(fieldsMutex_);
    return token_;
}

void lumRestfulAPI::setMToken(const std::string& token) {
    // The redactor learns the token before it is stored, so no request can pick up a token that
    // the log cleaning does not know yet.
    redact::addSecret(token);
    std::lock_guard lock(fieldsMutex_);
    token_ = token;
}

std::string lumRestfulAPI::mTokenType() const {
    std::lock_guard lock(fieldsMutex_);
    return tokenType_;
}

void lumRestfulAPI::setMTokenType(const std::string& type) {
    std::lock_guard lock(fieldsMutex_);
    tokenType_ = type;
}

// Defines a getter and setter for one root. The getter returns a copy made under the lock, so a
// caller never holds a reference to text that another thread is replacing.
#define LUM_ROOT_ACCESSORS(getter, setter, field)         \
    std::string lumRestfulAPI::getter() const {           \
        std::lock_guard lock(fieldsMutex_);               \
        return roots_.field;                              \
    }                                                     \
    void lumRestfulAPI::setter(const std::string& value) { \
        std::lock_guard lock(fieldsMutex_);               \
        roots_.field = value;                             \
    }

LUM_ROOT_ACCESSORS(mUrlRoot, setMUrlRoot, urlRoot)
LUM_ROOT_ACCESSORS(mWebRoot, setMWebRoot, webRoot)
LUM_ROOT_ACCESSORS(mDownloadUrlRoot, setMDownloadUrlRoot, downloadUrlRoot)
LUM_ROOT_ACCESSORS(mNewWebRoot, setMNewWebRoot, newWebRoot)
LUM_ROOT_ACCESSORS(mUim, setMUim, uim)
#undef LUM_ROOT_ACCESSORS

size_t lumRestfulAPI::pendingCallbackCount() const {
    // Counts only blocks waiting in the table. PUT, DELETE and web-socket POST requests in flight
    // do not show up here.
    std::lock_guard lock(callbacksMutex_);
    return mCallbackDictionary_.size();
}

// Just the pointer is kept and nothing is copied, so the folder set must live as long as this
// object may use it. The same goes for the file store below.
void lumRestfulAPI::setLocalFolders(const LocalFolderSet* folders) {
    std::lock_guard lock(fieldsMutex_);
    folders_ = folders;
}

void lumRestfulAPI::setFileStore(FileStoreRoot* fileStore) {
    std::lock_guard lock(fieldsMutex_);
    fileStore_ = fileStore;
}

// ---- Building requests ----------------------------------------------------

void lumRestfulAPI::applyAuthentication(HttpRequest& request, bool withToken) const {
    // Token and type are copied under one lock so that they match each other, and the lock is
    // released before the settings and the redactor are called.
    std::string token, type;
    {
        std::lock_guard lock(fieldsMutex_);
        token = token_;
        type = tokenType_;
    }
    // Asking for a token is not enough: while none is set, the request falls back to the service
    // account. With type "Bearer" and token "t1" the header reads "Bearer t1", and no basic
    // credentials are added.
    if (withToken && !token.empty()) {
        request.headers.emplace_back("Authorization", type + " " + token);
        return;
    }
    std::string password = settings::stringSetting(settings::kServiceAccountPassword);
    redact::addSecret(password);
    request.basicAuth = std::make_pair(settings::stringSetting(settings::kServiceAccountUser), password);
}

HttpRequest lumRestfulAPI::makeRequest(const std::string& method, const std::string& url, bool withToken,
                                       double timeoutSeconds) const {
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    request.caFile = settings::stringSetting(settings::kCaFile);
    // Limits how much reply the client accepts, which matters because the parsers work on the
    // whole body in memory.
    request.maxBodyBytes = kLargestServiceReply;
    applyAuthentication(request, withToken);
    LUM_LOG_DEBUG("%s %s", method.c_str(), redact::clean(url).c_str());
    return request;
}

std::string lumRestfulAPI::formBody(const RestParams& params) {
    std::string body;
    std::vector<RestParams::Entry> fields;
    for (const auto& entry : params.entries()) {
        // Several Body entries are joined in their order. Everything else is collected first and
        // encoded together, so confname "c1" and member "a2" become confname=c1&member=a2.
        if (entry.first == kBodyKey) body += entry.second;
        else fields.push_back(entry);
    }
    return body + url::formText(fields);
}

std::string lumRestfulAPI::queryUrl(const std::string& url, const RestParams& params) {
    std::vector<RestParams::Entry> pairs;
    for (const auto& entry : params.entries())
        if (isRestQueryKey(entry.first)) pairs.push_back(entry);
    // Without this an empty list would leave a lone "?" at the end. The address passed in must not
    // have a query already, because a "?" is always added in front of the pairs.
    if (pairs.empty()) return url;
    return url + "?" + url::formText(pairs);
}

void lumRestfulAPI::addConferenceHeader(HttpRequest& request, const RestParams& params) {
    auto value = params.get(kConferenceInfoKey);
    if (value && !value->empty()) request.headers.emplace_back(kConferenceInfoKey, *value);
}

// ---- Requests whose block waits in the table ----------------------------

void lumRestfulAPI::startTabled(HttpRequest request, Handler handler, RestCallback callback) {
    uint64_t requestId;
    {
        // The id is drawn and the block stored under the same lock, so two threads cannot share an
        // id.
        std::lock_guard lock(callbacksMutex_);
        requestId = nextRequestId_++;
        mCallbackDictionary_.emplace(requestId, std::move(callback));
    }
    // Must come after the block is stored: a quick reply on another thread would otherwise find no
    // entry and the block would never run. The handler keeps a raw pointer to this object, which
    // therefore has to outlive its requests.
    HttpClient::shared().start(std::move(request), [this, requestId, handler](const HttpResponse& response,
                                                                               const std::optional<RestError>& error) {
        if (error) failed(requestId, handler, *error);
        else finished(requestId, handler, response);
    });
}

std::optional<RestCallback> lumRestfulAPI::takeCallback(uint64_t requestId) {
    // Taking the entry out under the lock means a block can be fetched only once. It is run after
    // the lock is released, so it may itself start a new request without deadlock.
    std::lock_guard lock(callbacksMutex_);
    auto it = mCallbackDictionary_.find(requestId);
    if (it == mCallbackDictionary_.end()) return std::nullopt;
    RestCallback callback = std::move(it->second);
    mCallbackDictionary_.erase(it);
    return callback;
}

void lumRestfulAPI::finished(uint64_t requestId, Handler handler, const HttpResponse& response) {
    LUM_LOG_INFO("%s", handler == Handler::Post ? "Post Success" : "Get Success");
    // The handler kind recorded at the start decides how the bytes are read: web-socket GETs as
    // UTF-8, the others by the declared character set.
    auto decoding = handler == Handler::GetWebSocket ? detail::ReplyDecoding::Utf8Bytes
                                                     : detail::ReplyDecoding::DeclaredCharset;
    plat::Value reply = detail::parseReply(response.body, response.contentType, decoding);
    // Two checks are needed: the entry may be gone, and a caller may have passed an empty block.
    // The HTTP status is not handed on here.
    if (auto callback = takeCallback(requestId); callback && *callback) (*callback)(reply, std::nullopt);
}

void lumRestfulAPI::failed(uint64_t requestId, Handler handler, const RestError& error) {
    LUM_LOG_ERROR("%s: %s", handler == Handler::Post ? "Post Failed" : "Get Failed",
                  redact::clean(error.message).c_str());
    if (auto callback = takeCallback(requestId); callback && *callback) (*callback)(nullptr, error);
}

// ---- The six request kinds ------------------------------------------------

void lumRestfulAPI::callPostApi(const std::string& url, const RestParams& params, bool withToken,
                                RestCallback callback) {
    HttpRequest request = makeRequest("POST", url, withToken, kRequestTimeout);
    request.body = formBody(params);
    addConferenceHeader(request, params);
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    LUM_LOG_DEBUG("body: %s", redact::clean(request.body).c_str());
    startTabled(std::move(request), Handler::Post, std::move(callback));
}

void lumRestfulAPI::callPutApi(const std::string& url, const RestParams& params, bool withToken,
                               RestCallback callback) {
    HttpRequest request = makeRequest("PUT", url, withToken, kRequestTimeout);
    request.body = formBody(params);
    // The form content type is set only if there is something besides Body. Parameters with just a
    // Body entry add no Content-Type here, while confname and member do.
    bool hasFormFields = false;
    for (const auto& entry : params.entries()) hasFormFields |= entry.first != kBodyKey;
    if (hasFormFields) request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    // The block moves into the handler, which does not refer to this object, so the table and its
    // lock are not involved.
    HttpClient::shared().start(std::move(request), [url, callback = std::move(callback)](
                                                       const HttpResponse& response,
                                                       const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("Call PUT API failed %s", redact::clean(error->message).c_str());
            if (callback) callback(nullptr, error);
            return;
        }
        plat::Value reply =
            detail::parseReply(response.body, response.contentType, detail::ReplyDecoding::DeclaredCharset);
        LUM_LOG_INFO("responseData: %s", redact::clean(response.body).c_str());
        LUM_LOG_INFO("Call PUT API %s return:%s", redact::clean(url).c_str(), redact::clean(restReplyText(reply)).c_str());
        if (callback) callback(reply, std::nullopt);
    });
}

void lumRestfulAPI::callDeleteApi(const std::string& url, const RestParams& params, bool withToken,
                                  RestCallback callback) {
    // Parameters go in the address and the request gets no body. The full address is kept for the
    // log lines written when the reply arrives.
    std::string fullUrl = queryUrl(url, params);
    HttpRequest request = makeRequest("DELETE", fullUrl, withToken, kRequestTimeout);
    HttpClient::shared().start(std::move(request), [fullUrl, callback = std::move(callback)](
                                                       const HttpResponse& response,
                                                       const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("Call Delete API failed %s", redact::clean(error->message).c_str());
            if (callback) callback(nullptr, error);
            return;
        }
        plat::Value reply =
            detail::parseReply(response.body, response.contentType, detail::ReplyDecoding::DeclaredCharset);
        LUM_LOG_INFO("Call Delete API %s return:%s", redact::clean(fullUrl).c_str(),
                     redact::clean(restReplyText(reply)).c_str());
        if (callback) callback(reply, std::nullopt);
    });
}

void lumRestfulAPI::callGetApi(const std::string& url, const RestParams& params, const std::string& method,
                               bool authentication, RestCallback callback) {
    // An empty method counts as GET. The parameter only decides whether the fields join the
    // address; the request line is GET in either case.
    std::string fullUrl = (method.empty() || method == "GET") ? queryUrl(url, params) : url;
    HttpRequest request = makeRequest("GET", fullUrl, authentication, kRequestTimeout);
    startTabled(std::move(request), Handler::Get, std::move(callback));
}

void lumRestfulAPI::callWebSocketPostApi(const std::string& url, const RestParams& params, bool withToken,
                                         RestCallback callback) {
    // Wraps the block to drop the status, so both forms share one implementation. The wrapper
    // itself is never empty, hence the test of the inner block.
    callWebSocketPostApiWithStatus(url, params, withToken,
                                   [callback = std::move(callback)](const plat::Value& reply, long,
                                                                    const std::optional<RestError>& error) {
                                       if (callback) callback(reply, error);
                                   });
}

void lumRestfulAPI::callWebSocketPostApiWithStatus(const std::string& url, const RestParams& params, bool withToken,
                                                   RestStatusCallback callback) {
    HttpRequest request = makeRequest("POST", url, withToken, kRequestTimeout);
    request.body = formBody(params);
    addConferenceHeader(request, params);
    request.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    LUM_LOG_DEBUG("body: %s", redact::clean(request.body).c_str());
    HttpClient::shared().start(std::move(request), [callback = std::move(callback)](
                                                       const HttpResponse& response,
                                                       const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("Call Post API failed %s", redact::clean(error->message).c_str());
            // Status 0 means the request failed before a usable reply; real HTTP statuses start at
            // 100, so the two cannot be confused.
            if (callback) callback(nullptr, 0, error);
            return;
        }
        plat::Value reply =
            detail::parseReply(response.body, response.contentType, detail::ReplyDecoding::Utf8Bytes);
        if (callback) callback(reply, response.status, std::nullopt);
    });
}

void lumRestfulAPI::callWebSocketGetApi(const std::string& url, const RestParams& params, const std::string& method,
                                        bool authentication, RestCallback callback) {
    std::string fullUrl = (method.empty() || method == "GET") ? queryUrl(url, params) : url;
    HttpRequest request = makeRequest("GET", fullUrl, authentication, kRequestTimeout);
    // The handler kind is the only difference from callGetApi; it makes finished read the reply as
    // UTF-8 bytes.
    startTabled(std::move(request), Handler::GetWebSocket, std::move(callback));
}

}  // namespace lumoro
