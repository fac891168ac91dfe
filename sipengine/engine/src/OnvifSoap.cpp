#include "sipengine/engine/OnvifSoap.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <random>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "XmlTree.h"

namespace lumoro {
namespace {

using engine::XmlTree;

constexpr const char* kEnvelopeOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
    " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
    " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
    " xmlns:timg=\"http://www.onvif.org/ver20/imaging/wsdl\""
    " xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\""
    " xmlns:tt=\"http://www.onvif.org/ver10/schema\">";

std::string envelope(const std::string& security, const std::string& body)
{
    std::string out = kEnvelopeOpen;
    if (!security.empty()) out += "<s:Header>" + security + "</s:Header>";
    return out + "<s:Body>" + body + "</s:Body></s:Envelope>";
}

std::string base64(const unsigned char* bytes, size_t size)
{
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, int(size));
    out.resize(size_t(written));
    return out;
}

// The body of an answer, or why there is none usable.
XmlTree::Node answerBody(const XmlTree& tree, std::string& why)
{
    if (!tree.ok()) {
        why = "malformed XML: " + tree.error();
        return nullptr;
    }
    XmlTree::Node body = XmlTree::child(tree.root(), "Body");
    if (!body) {
        why = "no SOAP body";
        return nullptr;
    }
    if (XmlTree::Node fault = XmlTree::child(body, "Fault")) {
        const std::string reason = XmlTree::text(XmlTree::find(fault, "Text"));
        why = "SOAP fault" + (reason.empty() ? std::string() : ": " + reason.substr(0, 200));
        return nullptr;
    }
    return body;
}

struct Download {
    std::string* body;
    bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* download = static_cast<Download*>(user);
    const size_t bytes = size * count;
    if (download->body->size() + bytes > kOnvifReplyMax) {
        download->tooLarge = true;
        return 0;  // ends the transfer
    }
    download->body->append(data, bytes);
    return bytes;
}

}  // namespace

std::string securityHeader(const std::string& user, const std::string& password)
{
    if (user.empty()) return {};
    unsigned char nonce[16];
    std::random_device random;
    for (auto& b : nonce) b = static_cast<unsigned char>(random());
    char created[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(created, sizeof created, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string digestInput(reinterpret_cast<const char*>(nonce), sizeof nonce);
    digestInput += created;
    digestInput += password;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(digestInput.data()), digestInput.size(), digest);
    return "<wsse:Security xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\""
           " xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
           "<wsse:UsernameToken><wsse:Username>" +
           engine::xmlEscaped(user) +
           "</wsse:Username><wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-username-token-profile-1.0#PasswordDigest\">" +
           base64(digest, sizeof digest) +
           "</wsse:Password><wsse:Nonce EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-soap-message-security-1.0#Base64Binary\">" +
           base64(nonce, sizeof nonce) + "</wsse:Nonce><wsu:Created>" + created +
           "</wsu:Created></wsse:UsernameToken></wsse:Security>";
}

std::string buildGetCapabilitiesRequest(const std::string& security)
{
    return envelope(security, "<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>");
}

std::string buildGetProfilesRequest(const std::string& security)
{
    return envelope(security, "<trt:GetProfiles/>");
}

std::string buildGetStreamUriRequest(const std::string& security, const std::string& profileToken)
{
    return envelope(security, "<trt:GetStreamUri><trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream>"
                              "<tt:Transport><tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup>"
                              "<trt:ProfileToken>" +
                                  engine::xmlEscaped(profileToken) + "</trt:ProfileToken></trt:GetStreamUri>");
}

std::string buildDescribeRequest(const std::string& security, const std::string& action,
                                 const std::string& sourceToken)
{
    if (action == "GetServices")
        return envelope(security, "<tds:GetServices><tds:IncludeCapability>false</tds:IncludeCapability></tds:GetServices>");
    if (action == "GetDeviceInformation") return envelope(security, "<tds:GetDeviceInformation/>");
    if (action == "GetImagingSettings")
        return envelope(security, "<timg:GetImagingSettings><timg:VideoSourceToken>" + engine::xmlEscaped(sourceToken) +
                                      "</timg:VideoSourceToken></timg:GetImagingSettings>");
    if (action == "GetNodes" || action == "GetConfigurations") return envelope(security, "<tptz:" + action + "/>");
    return envelope(security, "<trt:" + action + "/>");
}

bool parseDescribeReply(const std::string& body, const std::string& action, OnvifSources& sources, std::string& why)
{
    XmlTree tree(body.data(), body.size());
    XmlTree::Node answer = answerBody(tree, why);
    if (!answer) return false;
    const std::string responseName = action + "Response";
    XmlTree::Node response = XmlTree::child(answer, responseName.c_str());
    if (!response) {
        why = "no " + action + " answer";
        return false;
    }
    const bool video = action == "GetVideoSources", audio = action == "GetAudioSources";
    if (!video && !audio) return true;
    for (XmlTree::Node element : XmlTree::children(response)) {
        if (video && XmlTree::name(element) == "VideoSources") {
            if (sources.videoToken.empty()) sources.videoToken = XmlTree::attribute(element, "token").substr(0, 100);
            ++sources.videoSources;
        }
        if (audio && XmlTree::name(element) == "AudioSources") ++sources.audioSources;
    }
    return true;
}

bool parseCapabilitiesReply(const std::string& body, OnvifCapabilities& capabilities, std::string& why)
{
    XmlTree tree(body.data(), body.size());
    XmlTree::Node answer = answerBody(tree, why);
    if (!answer) return false;
    XmlTree::Node found = XmlTree::find(answer, "Capabilities");
    if (!found) {
        why = "no capabilities in the answer";
        return false;
    }
    capabilities.mediaAddress = XmlTree::text(XmlTree::child(XmlTree::child(found, "Media"), "XAddr"));
    capabilities.imagingAddress = XmlTree::text(XmlTree::child(XmlTree::child(found, "Imaging"), "XAddr"));
    capabilities.ptzAddress = XmlTree::text(XmlTree::child(XmlTree::child(found, "PTZ"), "XAddr"));
    capabilities.ptz = !capabilities.ptzAddress.empty();
    return true;
}

bool parseProfilesReply(const std::string& body, std::vector<OnvifProfile>& profiles, std::string& why)
{
    profiles.clear();
    XmlTree tree(body.data(), body.size());
    XmlTree::Node answer = answerBody(tree, why);
    if (!answer) return false;
    XmlTree::Node response = XmlTree::child(answer, "GetProfilesResponse");
    if (!response) {
        why = "no profiles in the answer";
        return false;
    }
    for (XmlTree::Node element : XmlTree::children(response)) {
        if (XmlTree::name(element) != "Profiles") continue;
        OnvifProfile profile;
        profile.token = XmlTree::attribute(element, "token").substr(0, 100);
        profile.name = XmlTree::text(XmlTree::child(element, "Name")).substr(0, 100);
        if (!profile.token.empty()) profiles.push_back(std::move(profile));
    }
    return true;
}

bool parseStreamUriReply(const std::string& body, std::string& uri, std::string& why)
{
    XmlTree tree(body.data(), body.size());
    XmlTree::Node answer = answerBody(tree, why);
    if (!answer) return false;
    uri = XmlTree::text(XmlTree::child(XmlTree::find(answer, "MediaUri"), "Uri"));
    if (uri.empty()) {
        why = "no stream address in the answer";
        return false;
    }
    if (uri.size() > 500) uri.resize(500);
    return true;
}

bool postSoap(const std::string& url, const std::string& body, std::string& reply, std::string& why)
{
    reply.clear();
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        why = "no HTTP client";
        return false;
    }
    Download download{&reply};
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/soap+xml; charset=utf-8");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (download.tooLarge) {
        why = "the answer is larger than " + std::to_string(kOnvifReplyMax) + " bytes";
        return false;
    }
    if (result != CURLE_OK) {
        why = curl_easy_strerror(result);
        return false;
    }
    // A SOAP fault comes with 400 or 500: its body says why.
    if (status != 200 && reply.find("Fault") == std::string::npos) {
        why = "HTTP status " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace lumoro
