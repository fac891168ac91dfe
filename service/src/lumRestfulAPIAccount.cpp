// Sign-up, verification, password reset, social login, binding and subscriber
// look-up under the account-API root; the card-name repair, the environment
// switch and the QR code by address.

#include <cstdint>
#include <optional>
#include <string>

#include "service/CardEmailCheck.h"
#include "RestBodies.h"
#include "platform/core/Log.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {

using detail::formBodyOf;

namespace {

constexpr double kQrcodeTimeoutSeconds = 10.0;

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Decodes UTF-8 into code points; nothing when the bytes are not valid UTF-8.
std::optional<std::u32string> decodeUtf8(const std::string& bytes) {
    std::u32string out;
    size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) return std::nullopt;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= bytes.size()) return std::nullopt;
            auto c = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

// ---- Verification, sign-up, reset, social login, binding -----------------

void lumRestfulAPI::requestVerifyPhone(const std::string& phone, RestCallback callback) {
    callPostApi(mUrlRoot() + "verify/phone/", RestParams{{"action", "request"}, {"phone", phone}}, false,
                std::move(callback));
}

void lumRestfulAPI::submitVerifyPhone(const std::string& phone, const std::string& code, RestCallback callback) {
    callPostApi(mUrlRoot() + "verify/phone/", RestParams{{"action", "submit"}, {"phone", phone}, {"code", code}},
                false, std::move(callback));
}

void lumRestfulAPI::requestVerifyEmail(const std::string& email, RestCallback callback) {
    callPostApi(mUrlRoot() + "verify/email/", formBodyOf({{"action", "request"}, {"email", email}}), false,
                std::move(callback));
}

void lumRestfulAPI::submitVerifyEmail(const std::string& email, const std::string& code, RestCallback callback) {
    callPostApi(mUrlRoot() + "verify/email/", formBodyOf({{"action", "submit"}, {"email", email}, {"code", code}}),
                false, std::move(callback));
}

void lumRestfulAPI::signupPhone(const std::string& phone, const std::string& password, const std::string& key,
                                RestCallback callback) {
    redact::addSecret(password);
    callPostApi(mUrlRoot() + "signup/phone/", formBodyOf({{"phone", phone}, {"key", key}, {"password", password}}),
                false, std::move(callback));
}

void lumRestfulAPI::signupEmail(const std::string& email, const std::string& password, const std::string& key,
                                RestCallback callback) {
    redact::addSecret(password);
    callPostApi(mUrlRoot() + "signup/email/", formBodyOf({{"email", email}, {"key", key}, {"password", password}}),
                false, std::move(callback));
}

std::string lumRestfulAPI::socialCheckCode(const std::string& network, const std::string& email,
                                           const std::string& snsid) {
    return stringMD5(settings::stringSetting(settings::kSignupSalt) + ":" +
                     settings::stringSetting(settings::kSignupWord) + ":" + network + ":" + email + ":" + snsid);
}

void lumRestfulAPI::signupLinkedIn(const std::string& email, const std::string& snsid, RestCallback callback) {
    callPostApi(mUrlRoot() + "signup/linkedin/",
                formBodyOf({{"email", email}, {"snsid", snsid}, {"checkcode", socialCheckCode("linkedin", email, snsid)}}),
                false, std::move(callback));
}

void lumRestfulAPI::signupFacebook(const std::string& email, const std::string& snsid, RestCallback callback) {
    callPostApi(mUrlRoot() + "signup/facebook/",
                formBodyOf({{"email", email}, {"snsid", snsid}, {"checkcode", socialCheckCode("facebook", email, snsid)}}),
                false, std::move(callback));
}

void lumRestfulAPI::resetPasswordEmail(const std::string& email, const std::string& key, const std::string& password,
                                       RestCallback callback) {
    redact::addSecret(password);
    callPostApi(mUrlRoot() + "resetpassword/email/",
                formBodyOf({{"email", email}, {"key", key}, {"password", password}}), false, std::move(callback));
}

void lumRestfulAPI::resetPasswordPhone(const std::string& phone, const std::string& key, const std::string& password,
                                       RestCallback callback) {
    redact::addSecret(password);
    callPostApi(mUrlRoot() + "resetpassword/phone/",
                formBodyOf({{"phone", phone}, {"key", key}, {"password", password}}), false, std::move(callback));
}

void lumRestfulAPI::loginLinkedIn(const std::string& email, const std::string& snsid, const std::string& token,
                                  RestCallback callback) {
    redact::addSecret(token);
    callPostApi(mUrlRoot() + "login/linkedin/", formBodyOf({{"email", email}, {"snsid", snsid}, {"token", token}}),
                true, std::move(callback));
}

void lumRestfulAPI::loginFacebook(const std::string& email, const std::string& snsid, const std::string& token,
                                  RestCallback callback) {
    redact::addSecret(token);
    callPostApi(mUrlRoot() + "login/facebook/", formBodyOf({{"email", email}, {"snsid", snsid}, {"token", token}}),
                true, std::move(callback));
}

void lumRestfulAPI::bindPhone(const std::string& phone, const std::string& key, RestCallback callback) {
    callPostApi(mUrlRoot() + "bind/phone/", formBodyOf({{"phone", phone}, {"key", key}}), true, std::move(callback));
}

// The method is not part of the request; the service knows it from the key.
void lumRestfulAPI::bindEmail(const std::string& email, const std::string& /*method*/, const std::string& key,
                              RestCallback callback) {
    callPostApi(mUrlRoot() + "bind/email/", formBodyOf({{"email", lowerAscii(email)}, {"key", key}}), true,
                std::move(callback));
}

void lumRestfulAPI::lookupUser(const std::string& query, const std::string& method, RestCallback callback) {
    RestParams params{{"q", detail::isCardEmail(query) ? lowerAscii(query) : query}};
    if (method == "linkedin" || method == "facebook") params.set("method", method);
    callGetApi(mUrlRoot() + "subscriber/userid/", params, "GET", false, std::move(callback));
}

// ---- Local operations -----------------------------------------------------

// Repairs a name whose UTF-8 bytes were read as Latin-1. A name that is not
// such a misreading (a correctly accented name, or one with characters beyond
// Latin-1) comes back as it is, so callers never store an empty name.
std::string lumRestfulAPI::decodingCharacter(const std::string& text) {
    auto codePoints = decodeUtf8(text);
    if (!codePoints) return text;
    std::string latin1;
    for (char32_t cp : *codePoints) {
        if (cp > 0xFF) return text;
        latin1.push_back(static_cast<char>(cp));
    }
    return decodeUtf8(latin1) ? latin1 : text;
}

void lumRestfulAPI::setEnvironment(const std::string& environment) {
    if (environment == "China") {
        setMUrlRoot(settings::stringSetting(settings::kChinaAccountRoot));
        setMWebRoot(settings::stringSetting(settings::kChinaPhpRoot));
        return;
    }
    setMUrlRoot(settings::stringSetting(settings::kUsAccountRoot));
}

std::string lumRestfulAPI::qrcodeAddress(const std::string& address) {
    const std::string from = settings::stringSetting(settings::kMobileWebPrefix);
    const std::string to = settings::stringSetting(settings::kApiPrefix);
    if (from.empty()) return address;
    std::string result;
    size_t start = 0;
    for (size_t at = address.find(from); at != std::string::npos; at = address.find(from, start)) {
        result += address.substr(start, at - start) + to;
        start = at + from.size();
    }
    return result + address.substr(start);
}

// The service account goes only to the service's own API address: any other
// address is fetched without credentials.
void lumRestfulAPI::getQrcode(const std::string& address, RestCallback callback) {
    std::string url = qrcodeAddress(address);
    HttpRequest request = makeRequest("GET", url, false, kQrcodeTimeoutSeconds);
    const std::string apiPrefix = settings::stringSetting(settings::kApiPrefix);
    if (apiPrefix.empty() || url.rfind(apiPrefix, 0) != 0) {
        request.basicAuth.reset();
        LUM_LOG_INFO("QR code address is not the service's; sent without credentials: %s",
                     redact::clean(url).c_str());
    }
    startTabled(std::move(request), Handler::Get, std::move(callback));
}

}  // namespace lumoro
