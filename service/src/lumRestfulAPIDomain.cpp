// Service roots: the data-centre lookup, the domain file that keeps the chosen
// record, the access token and SIP provisioning.

#include <openssl/evp.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "PropertyList.h"
#include "platform/core/Log.h"
#include "service/FileStoreRoot.h"
#include "service/LocalFolderSet.h"
#include "service/LogRedactor.h"
#include "service/ServiceSettings.h"
#include "service/UrlEncoding.h"
#include "service/lumRestfulAPI.h"

namespace fs = std::filesystem;

namespace lumoro {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool containsLineBreak(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r') return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) return true;
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            return true;
    }
    return false;
}

// One or more groups of letters, digits or hyphens each followed by a dot,
// then two or more ASCII letters.
bool isEmailDomain(std::string_view domain) {
    size_t lastDot = domain.rfind('.');
    if (lastDot == std::string_view::npos) return false;
    std::string_view tld = domain.substr(lastDot + 1);
    if (tld.size() < 2) return false;
    for (char c : tld)
        if (!isAsciiLetter(c)) return false;
    std::string_view labels = domain.substr(0, lastDot + 1);
    size_t start = 0;
    while (start < labels.size()) {
        size_t dot = labels.find('.', start);
        if (dot == start) return false;
        for (size_t i = start; i < dot; ++i)
            if (!isAsciiLetter(labels[i]) && !isAsciiDigit(labels[i]) && labels[i] != '-') return false;
        start = dot + 1;
    }
    return true;
}

// True for the empty text too: the kind table puts it with the digits.
bool isAllDecimalDigits(const std::string& text) {
    int32_t at = 0;
    auto length = static_cast<int32_t>(text.size());
    while (at < length) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, length, c);
        if (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return false;
    }
    return true;
}

int64_t integerValue(const plat::Value& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number()) return static_cast<int64_t>(value.get<double>());
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_string()) return std::strtoll(value.get<std::string>().c_str(), nullptr, 10);
    return 0;
}

std::string textValue(const plat::Value& record, const char* key) {
    auto it = record.find(key);
    return (it != record.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Writes beside the file and renames over it, so a reader never sees half a file.
bool writeFileAtomically(const fs::path& path, const std::string& content) {
    fs::path temporary = path;
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << content;
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

std::optional<std::string> readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::optional<plat::Value> readDomainFile(const fs::path& path) {
    std::optional<std::string> text = readWholeFile(path);
    if (!text) return std::nullopt;
    return detail::readStringDictionaryPlist(*text);
}

// Every sign-in looks the domain up again and mostly gets the same record:
// a file that holds it already is left alone (replacing a file costs the
// disk a flush).
bool saveDomainFile(const fs::path& path, const std::string& document) {
    if (readWholeFile(path) == document) return true;
    return writeFileAtomically(path, document);
}

}  // namespace

int lumRestfulAPI::identifierType(const std::string& identifier) {
    if (NSStringIsValidEmail(identifier)) return 1;
    if (identifier.rfind("788", 0) == 0 || identifier.rfind("799", 0) == 0) return 0;
    if (isAllDecimalDigits(identifier)) return 2;
    return 3;
}

bool lumRestfulAPI::NSStringIsValidEmail(const std::string& text) {
    size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0) return false;
    std::string_view view(text);
    return !containsLineBreak(view.substr(0, at)) && isEmailDomain(view.substr(at + 1));
}

std::string lumRestfulAPI::stringMD5(const std::string& text) {
    std::string upToNul = text.substr(0, text.find('\0'));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(upToNul.data(), upToNul.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

fs::path lumRestfulAPI::domainFilePath(const std::string& identifier) const {
    // The identifier comes from the user or a local program: it must name a
    // file inside the folder, never a path elsewhere or a hidden file.
    if (identifier.empty() || identifier.front() == '.' || identifier.find('/') != std::string::npos ||
        identifier.find('\0') != std::string::npos) {
        LUM_LOG_ERROR("refusing a domain file for the identifier \"%s\"", redact::clean(identifier).c_str());
        return {};
    }
    const LocalFolderSet* folders;
    {
        std::lock_guard lock(fieldsMutex_);
        folders = folders_;
    }
    if (!folders) {
        LUM_LOG_ERROR("no local folders are known; the domain file cannot be located");
        return {};
    }
    fs::path folder = folders->folderPathForFileType(LocalFolderSet::kDomainController);
    if (folder.empty()) return {};
    return folder / (identifier + ".dc");
}

void lumRestfulAPI::getUserDomainInfo(const std::string& identifier, RestCallback callback) {
    std::string body = url::formText({{"identifier", identifier}, {"type", std::to_string(identifierType(identifier))}});
    callPostApi(settings::stringSetting(settings::kDataCenterRoot) + "RetreiveUserDomainInfo/", {{"Body", body}}, false,
                std::move(callback));
}

void lumRestfulAPI::getUserDomainInfobyUserName(const std::string& userName, RestCallback callback) {
    std::string body = url::formText({{"identifier", userName}, {"type", "3"}});
    callPostApi(settings::stringSetting(settings::kDataCenterRoot) + "RetreiveUserDomainInfo/", {{"Body", body}}, false,
                std::move(callback));
}

void lumRestfulAPI::setRootsFromRecord(const plat::Value& record) {
    std::string newWebRoot = record.contains("new_php_restapi") && record["new_php_restapi"].is_string()
                                 ? textValue(record, "new_php_restapi")
                                 : textValue(record, "php_restapi");
    FileStoreRoot* fileStore;
    {
        std::lock_guard lock(fieldsMutex_);
        roots_.urlRoot = textValue(record, "restapi");
        roots_.webRoot = textValue(record, "php_restapi");
        roots_.newWebRoot = newWebRoot;
        roots_.downloadUrlRoot = textValue(record, "web");
        roots_.uim = textValue(record, "uim");
        fileStore = fileStore_;
    }
    if (fileStore) fileStore->setMUrlRoot(textValue(record, "download"));
}

void lumRestfulAPI::updateUserDomainInfo(const std::string& identifier, const std::optional<plat::Value>& domainDict,
                                         const DomainCallback& callback) {
    LUM_LOG_INFO("getUserDomainInfo...");
    fs::path file = domainFilePath(identifier);
    if (domainDict && domainDict->is_object()) {
        auto document = detail::writeStringDictionaryPlist(*domainDict);
        if (!document) LUM_LOG_ERROR("the domain record holds a value that is not text; the file is kept as it was");
        else if (!file.empty() && saveDomainFile(file, *document)) LUM_LOG_INFO("save domain dict success...");
        else if (!file.empty()) LUM_LOG_ERROR("cannot write the domain file %s", file.c_str());
        setRootsFromRecord(*domainDict);
        if (callback) callback(true, std::nullopt);
        return;
    }
    if (domainDict) LUM_LOG_ERROR("the domain record is not a dictionary; using the saved domain file");
    std::optional<plat::Value> saved = file.empty() ? std::nullopt : readDomainFile(file);
    if (!saved) {
        if (callback) callback(false, std::nullopt);
        return;
    }
    setRootsFromRecord(*saved);
    if (callback) callback(true, std::nullopt);
}

void lumRestfulAPI::authToken(const std::string& userName, const std::string& password, RestCallback callback) {
    redact::addSecret(password);
    RestParams params{{"grant_type", "password"}, {"username", userName}, {"password", password}};
    callPostApi(mUrlRoot() + "oauth/token/pbx/", params, false,
                [this, callback = std::move(callback)](const plat::Value& reply, const std::optional<RestError>& error) {
                    // A reply that is no dictionary (an error page) holds no grant and
                    // must not wipe the token already held.
                    if (!error && reply.is_object()) {
                        auto code = reply.find("errcode");
                        if (code == reply.end() || integerValue(*code) < 1) {
                            setMToken(textValue(reply, "access_token"));
                            setMTokenType(textValue(reply, "token_type"));
                        }
                    }
                    if (callback) callback(reply, error);
                });
}

void lumRestfulAPI::provisioning(RestCallback callback) {
    callGetApi(mUrlRoot() + "provisioning/pbx/", {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::getContactInfoFromContactList(const std::string& userId, int64_t contactId,
                                                  RestCallback callback) {
    callGetApi(mWebRoot() + "UserContactInfoById/" + url::encodePathSegment(userId) + "/" +
                   std::to_string(contactId) + "/",
               {}, "GET", true, std::move(callback));
}

}  // namespace lumoro
