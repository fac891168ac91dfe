/*
 * Writes WS-Discovery probe messages and reads the answers into a list of devices.
 * newProbeMessageId supplies the id that buildProbeMessage puts in the SOAP header.
 * parseProbeReply takes an answer apart with XmlTree, and each device in it is kept only if
 * parseServiceAddress finds a host and port among its service addresses.
 */
#include "sipengine/engine/WsDiscovery.h"

#include <arpa/inet.h>
#include <random>
#include <sstream>

#include "XmlTree.h"

namespace lumoro {
namespace {

using engine::XmlTree;

// "http://host[:port]/..." into host and port; false without a host.
bool splitUrl(const std::string& url, std::string& host, int& port)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Anything up to the last @ is user information and is dropped, so it cannot end up in the
    // host.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    const size_t colon = authority.rfind(':');
    port = 80;
    // The authority cam:8080 gives host cam and port 8080; cam alone gives port 80. A closing
    // bracket marks an IPv6 literal, whose own colons must not be taken for a port separator.
    if (colon != std::string::npos && authority.find(']') == std::string::npos) {
        const std::string digits = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
        // At most five digits reach stoi, so it can neither throw nor overflow; 99999 gets through
        // here and fails the range check.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stoi(digits);
        if (port <= 0 || port > 65535) return false;
    }
    host = authority;
    return !host.empty();
}

bool isIpv4(const std::string& host)
{
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

void readMatch(XmlTree::Node element, std::vector<ProbeMatch>& matches)
{
    ProbeMatch match;
    // A missing element anywhere along this chain gives null, which child and text accept, so the
    // address simply becomes empty.
    match.endpointAddress = XmlTree::text(XmlTree::child(XmlTree::child(element, "EndpointReference"), "Address"));
    // Longer endpoint addresses are cut to 99 bytes, not rejected.
    if (match.endpointAddress.size() > 99) match.endpointAddress.resize(99);
    match.types = XmlTree::text(XmlTree::child(element, "Types"));
    match.xaddrs = XmlTree::text(XmlTree::child(element, "XAddrs"));
    // An answer without host or port is no device we can ask.
    if (parseServiceAddress(match.xaddrs, match.host, match.port)) matches.push_back(std::move(match));
}

}  // namespace

std::string newProbeMessageId()
{
    std::random_device random;
    std::mt19937_64 generator((uint64_t(random()) << 32) ^ random());
    uint8_t bytes[16];
    for (auto& b : bytes) b = uint8_t(generator());
    // Sets the UUID version to 4, and the next line sets the variant bits: 0xab becomes 0x4b here,
    // and 0xff becomes 0xbf there.
    bytes[6] = uint8_t((bytes[6] & 0x0f) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3f) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string id = "uuid:";
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 digit groups.
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += hex[bytes[i] >> 4];
        id += hex[bytes[i] & 15];
    }
    return id;
}

// Types may use the tds and dn prefixes, because the envelope declares them; another prefix would
// be unbound. Both arguments are escaped, so they cannot break the XML.
std::string buildProbeMessage(const std::string& messageId, const std::string& types)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
           " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
           " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
           "<s:Header><a:MessageID>"
        << engine::xmlEscaped(messageId)
        << "</a:MessageID><a:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>"
           "<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action></s:Header>"
           "<s:Body><d:Probe><d:Types>"
        << engine::xmlEscaped(types) << "</d:Types><d:Scopes/></d:Probe></s:Body></s:Envelope>";
    return out.str();
}

bool parseServiceAddress(const std::string& xaddrs, std::string& host, int& port)
{
    std::istringstream words(xaddrs);
    std::string url, lastHost;
    int lastPort = 0;
    while (words >> url) {
        std::string h;
        int p = 0;
        if (!splitUrl(url, h, p)) continue;
        // The first IPv4 address wins at once, even after a usable host name. With no IPv4 address
        // in the list, the last URL that parsed is used.
        if (isIpv4(h)) {
            host = h;
            port = p;
            return true;
        }
        lastHost = h;
        lastPort = p;
    }
    // Host and port are left untouched when nothing parsed.
    if (lastHost.empty()) return false;
    host = lastHost;
    port = lastPort;
    return true;
}

bool parseProbeReply(const uint8_t* data, size_t size, std::vector<ProbeMatch>& matches, std::string& why)
{
    // Cleared first, so a failed parse leaves no matches from an earlier reply.
    matches.clear();
    if (size > kProbeDatagramMax) {
        why = "answer of " + std::to_string(size) + " bytes is larger than a probe answer can be";
        return false;
    }
    XmlTree tree(reinterpret_cast<const char*>(data), size);
    if (!tree.ok()) {
        why = "malformed XML: " + tree.error();
        return false;
    }
    XmlTree::Node body = XmlTree::child(tree.root(), "Body");
    if (XmlTree::name(tree.root()) != "Envelope" || !body) {
        why = "no SOAP body";
        return false;
    }
    if (XmlTree::Node probeMatches = XmlTree::child(body, "ProbeMatches")) {
        for (XmlTree::Node element : XmlTree::children(probeMatches)) {
            // Reading stops at the first element of another name; matches before it are kept.
            if (XmlTree::name(element) != "ProbeMatch") break;
            readMatch(element, matches);
        }
    } else if (XmlTree::Node hello = XmlTree::child(body, "Hello")) {
        readMatch(hello, matches);
    }
    // A well-formed envelope succeeds even with no usable device, so callers must look at matches
    // as well.
    return true;
}

}  // namespace lumoro
