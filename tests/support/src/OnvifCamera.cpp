/*
 * Plays an ONVIF camera on loopback: it answers discovery probes over UDP and SOAP queries over
 * HTTP with prepared replies, and can send events to a subscriber. One thread runs serve() and
 * handles one probe or query at a time. It notes the queries, the probed types and the
 * subscriber's address under lock_, where the test's own thread reads them. A Subscribe query has
 * to come before notify(), which posts to the address that query left.
 */
#include "testsupport/OnvifCamera.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "testsupport/RawHttpConnection.h"

namespace testsupport {
namespace {

// Declares the prefixes that the bodies below use, except wsnt and wsa, which the event messages
// declare themselves. The body goes in unescaped, so it must already be well-formed XML.
std::string onvifEnvelope(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\" "
           "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
           "xmlns:timg=\"http://www.onvif.org/ver20/imaging/wsdl\" xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\" "
           "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><s:Body>" +
           body + "</s:Body></s:Envelope>";
}

// The text of the first element with that local name, or empty.
std::string elementText(const std::string& xml, const std::string& localName)
{
    size_t at = 0;
    while ((at = xml.find(localName, at)) != std::string::npos) {
        // The character before must open a tag or end a prefix, so "Types" is found in "<d:Types>"
        // but not inside a longer word.
        const bool named = at > 0 && (xml[at - 1] == ':' || xml[at - 1] == '<');
        const size_t close = xml.find('>', at);
        at += localName.size();
        // The name must also end here, or "Address" would match the start of "Addresses". at has
        // already moved on, so the next search starts behind this hit.
        if (!named || close == std::string::npos || (xml[at] != '>' && xml[at] != ' ')) continue;
        // The text ends at the next tag of any kind, so an element with children gives just what
        // stands before the first child.
        const size_t end = xml.find('<', close);
        return end == std::string::npos ? std::string() : xml.substr(close + 1, end - close - 1);
    }
    return {};
}

// The local name of the body's first element: the SOAP action.
std::string soapAction(const std::string& request)
{
    size_t body = request.find("Body");
    if (body == std::string::npos) return {};
    // Skips to the end of the Body tag, whatever attributes it has. For
    // "<s:Body><tds:GetProfiles/>" the result is "GetProfiles". A missing bracket turns into npos,
    // which the next find() passes on, and the name comes back empty.
    body = request.find('>', body);
    const size_t open = request.find('<', body);
    if (open == std::string::npos) return {};
    size_t end = open + 1;
    while (end < request.size() && !std::strchr(" />\r\n\t", request[end])) ++end;
    std::string name = request.substr(open + 1, end - open - 1);
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// One HTTP request: its headers and the body their length names.
std::string readHttpRequest(int client)
{
    // When the client closes, fails or stays silent past the receive timeout, whatever has arrived
    // so far is returned.
    std::string request;
    char buffer[8192];
    for (;;) {
        const size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t length = request.find("Content-Length:");
            // The 15 is the length of "Content-Length:"; stoul() skips the space after it and
            // stops at the line end. Without the header the body counts as empty.
            const size_t body = length == std::string::npos ? 0 : std::stoul(request.substr(length + 15));
            // A client that asked for 100-continue holds its body back until it is told to go on.
            // The size check limits this to the moment when the headers are complete and nothing
            // of the body has come.
            if (request.find("100-continue") != std::string::npos && request.size() == end + 4)
                ::send(client, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
            // The 4 covers the blank line: with the headers ending at offset 200 and a body of 50,
            // the request is complete at 254 bytes.
            if (request.size() >= end + 4 + body) return request;
        }
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return request;
        request.append(buffer, size_t(got));
    }
}

// Serves both the HTTP listener and the discovery socket; a datagram socket is ready once bound
// and needs no listen(). The kernel picks the port, which is written to port on success.
int boundLoopbackSocket(int type, int& port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 16) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// panTilt_ reads the member options_, because the parameter has been moved from by then; options_
// must therefore be declared ahead of it in the class.
OnvifCamera::OnvifCamera(Options options) : options_(std::move(options)), panTilt_(options_.panTilt) {}

OnvifCamera::~OnvifCamera()
{
    // serve() waits in poll() without a time limit, so the write to wake_ is what makes it return.
    // The join comes before the closing, as the thread uses all these descriptors.
    if (thread_.joinable()) {
        const uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
        thread_.join();
    }
    // After a start that failed half way some of these are still negative and are passed over.
    for (int fd : {listener_, discovery_, wake_})
        if (fd >= 0) ::close(fd);
}

bool OnvifCamera::start()
{
    listener_ = boundLoopbackSocket(SOCK_STREAM, httpPort_);
    discovery_ = boundLoopbackSocket(SOCK_DGRAM, discoveryPort_);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    // On failure no thread has been started, and the destructor closes the descriptors that did
    // open. Both ports are known before the thread runs, which its answers rely on.
    if (listener_ < 0 || discovery_ < 0 || wake_ < 0) {
        error_ = std::string("no loopback sockets for the camera: ") + std::strerror(errno);
        return false;
    }
    thread_ = std::thread([this] { serve(); });
    return true;
}

std::string OnvifCamera::base() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }

std::string OnvifCamera::streamUrl() const
{
    // Without a URL in the options the profile's token becomes the path, so each token gives a
    // stream address of its own.
    return options_.streamUrl.empty() ? "rtsp://127.0.0.1:554/" + options_.token : options_.streamUrl;
}

// Probes sent straight to this address reach the camera without multicast.
std::string OnvifCamera::probeTarget() const { return "127.0.0.1:" + std::to_string(discoveryPort_); }

// Hands out a copy made under the lock, because the serving thread may append at any moment.
std::vector<std::string> OnvifCamera::queries() const
{
    std::lock_guard guard(lock_);
    return queries_;
}

std::vector<std::string> OnvifCamera::probeTypes() const
{
    std::lock_guard guard(lock_);
    return probeTypes_;
}

void OnvifCamera::serve()
{
    for (;;) {
        pollfd waiting[3] = {{listener_, POLLIN, 0}, {discovery_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(waiting, 3, -1) < 0) continue;
        // Checked first, so the end of the camera goes ahead of waiting probes and queries. The
        // counter is never read back, so the descriptor stays readable.
        if (waiting[2].revents) return;
        if (waiting[1].revents & POLLIN) answerProbe();
        if (waiting[0].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) answerQuery(client);
        }
    }
}

void OnvifCamera::answerProbe()
{
    char datagram[65536];
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    // The sender's address is kept because the answer goes straight back to it, from the same
    // socket.
    const ssize_t got = ::recvfrom(discovery_, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got <= 0) return;
    const std::string probe(datagram, size_t(got));
    // Other datagrams are neither answered nor recorded.
    if (probe.find("Probe") == std::string::npos) return;
    {
        std::lock_guard guard(lock_);
        // A probe that names no types is recorded too, as an empty string, so the list has one
        // entry per probe.
        probeTypes_.push_back(elementText(probe, "Types"));
    }
    // The HTTP port in the identifier lets a client tell several cameras on one machine apart.
    // XAddrs leads it on to the HTTP side for its queries.
    const std::string answer = onvifEnvelope(
        "<d:ProbeMatches><d:ProbeMatch><a:EndpointReference><a:Address>urn:uuid:loopback-camera-" +
        std::to_string(httpPort_) +
        "</a:Address></a:EndpointReference><d:Types>dn:NetworkVideoTransmitter</d:Types><d:XAddrs>" + serviceUrl() +
        "</d:XAddrs></d:ProbeMatch></d:ProbeMatches>");
    ::sendto(discovery_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
}

void OnvifCamera::answerQuery(int client)
{
    // A client that connects and sends nothing would hold up the only thread, and with it the join
    // in the destructor. Each receive therefore gives up after 5 seconds.
    timeval wait{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ++requests_;
    const std::string request = readHttpRequest(client);
    const std::string action = soapAction(request);
    {
        // Recorded before the reply goes out, so a test that has its reply will find the query in
        // queries().
        std::lock_guard guard(lock_);
        queries_.push_back(action);
    }
    // answerTo() is const and knows nothing of subscriptions. For Subscribe and Unsubscribe its
    // answer is replaced below, where consumer_ changes as well; this holds with the huge option
    // set too.
    std::string body = answerTo(action, request);
    if (action == "Subscribe") {
        std::lock_guard guard(lock_);
        consumer_ = elementText(request, "Address");
        body = onvifEnvelope("<wsnt:SubscribeResponse xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\" "
                             "xmlns:wsa=\"http://www.w3.org/2005/08/addressing\"><wsnt:SubscriptionReference>"
                             "<wsa:Address>" + base() + "/onvif/subscription/1</wsa:Address>"
                             "</wsnt:SubscriptionReference></wsnt:SubscribeResponse>");
    } else if (action == "Unsubscribe") {
        std::lock_guard guard(lock_);
        consumer_.clear();
        body = onvifEnvelope("<wsnt:UnsubscribeResponse xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\"/>");
    }
    // Each connection carries one query: the reply announces the close, and the next query needs a
    // new connection.
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(client);
}

std::string OnvifCamera::answerTo(const std::string& action, const std::string&) const
{
    // Comes ahead of every other case, so any action handled here gets a body of more than 300 KiB
    // (300 * 1024 = 307200 letters).
    if (options_.huge) return onvifEnvelope("<x>" + std::string(300 * 1024, 'h') + "</x>");
    if (action == "GetCapabilities") {
        // The PTZ service is listed only while panTilt_ is set, and the flag is read afresh for
        // each query. The addresses differ in their paths, but all lead to the one listener, which
        // goes by the action in the body and not by the path.
        const std::string ptz =
            panTilt_.load() ? "<tt:PTZ><tt:XAddr>" + base() + "/onvif/ptz</tt:XAddr></tt:PTZ>" : std::string();
        return onvifEnvelope("<tds:GetCapabilitiesResponse><tds:Capabilities><tt:Device><tt:XAddr>" + serviceUrl() +
                             "</tt:XAddr></tt:Device><tt:Imaging><tt:XAddr>" + base() +
                             "/onvif/imaging</tt:XAddr></tt:Imaging><tt:Media><tt:XAddr>" + base() +
                             "/onvif/media</tt:XAddr></tt:Media>" + ptz +
                             "</tds:Capabilities></tds:GetCapabilitiesResponse>");
    }
    if (action == "GetDeviceInformation")
        return onvifEnvelope("<tds:GetDeviceInformationResponse><tds:Manufacturer>Loopback</tds:Manufacturer>"
                             "<tds:Model>Test camera</tds:Model><tds:FirmwareVersion>1.0</tds:FirmwareVersion>"
                             "<tds:SerialNumber>0001</tds:SerialNumber><tds:HardwareId>1</tds:HardwareId>"
                             "</tds:GetDeviceInformationResponse>");
    if (action == "GetVideoSources")
        return onvifEnvelope("<trt:GetVideoSourcesResponse><trt:VideoSources token=\"VideoSource_1\">"
                             "<tt:Framerate>15</tt:Framerate><tt:Resolution><tt:Width>320</tt:Width>"
                             "<tt:Height>240</tt:Height></tt:Resolution></trt:VideoSources></trt:GetVideoSourcesResponse>");
    // A camera without audio answers with an empty list, not with a fault.
    if (action == "GetAudioSources")
        return onvifEnvelope(std::string("<trt:GetAudioSourcesResponse>") +
                             (options_.audio ? "<trt:AudioSources token=\"AudioSource_1\"><tt:Channels>1</tt:Channels>"
                                               "</trt:AudioSources>"
                                             : "") +
                             "</trt:GetAudioSourcesResponse>");
    if (action == "GetProfiles")
        return onvifEnvelope("<trt:GetProfilesResponse><trt:Profiles token=\"" + options_.token +
                             "\" fixed=\"true\"><tt:Name>mainStream</tt:Name></trt:Profiles></trt:GetProfilesResponse>");
    if (action == "GetStreamUri")
        return onvifEnvelope("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>" + streamUrl() +
                             "</tt:Uri></trt:MediaUri></trt:GetStreamUriResponse>");
    // These actions are known but have nothing to report, so the reply is a bare response element.
    static const char* const plain[] = {"GetServices",
                                        "GetImagingSettings",
                                        "GetVideoSourceConfigurations",
                                        "GetVideoEncoderConfigurations",
                                        "GetAudioSourceConfigurations",
                                        "GetAudioEncoderConfigurations",
                                        "GetNodes",
                                        "GetConfigurations"};
    for (const char* known : plain) {
        if (action != known) continue;
        // The response element must carry the prefix of the service it belongs to: GetNodes
        // becomes "<tptz:GetNodesResponse/>", and names not listed here fall to the media prefix
        // trt.
        const std::string prefix = action == "GetServices" ? "tds"
                                   : action == "GetImagingSettings" ? "timg"
                                   : (action == "GetNodes" || action == "GetConfigurations") ? "tptz"
                                                                                             : "trt";
        return onvifEnvelope("<" + prefix + ":" + action + "Response/>");
    }
    // Also reached with the empty action of a request that could not be read. The fault still
    // travels with HTTP status 200, which answerQuery() sends for every reply.
    return onvifEnvelope("<s:Fault><s:Reason><s:Text>unknown</s:Text></s:Reason></s:Fault>");
}

}  // namespace testsupport

namespace testsupport {

// Empty until a Subscribe query has come, and again after an Unsubscribe.
std::string OnvifCamera::consumer() const
{
    std::lock_guard guard(lock_);
    return consumer_;
}

// Runs on the caller's thread and sends all messages in one request. Returns the HTTP status of
// the subscriber's reply, or 0 when there is no subscriber on loopback or no connection to it.
int OnvifCamera::notify(int count, const std::string& topic)
{
    std::string consumer;
    std::string messages;
    {
        // The lock covers just the copy of the address and the numbering. It is free again before
        // the request goes out, so the serving thread can still answer the subscriber while that
        // handles the event.
        std::lock_guard guard(lock_);
        consumer = consumer_;
        // The number runs on over calls: two calls with a count of 2 give topics ending in /1 and
        // /2, then /3 and /4. It rises even when nobody has subscribed.
        for (int i = 0; i < count; ++i)
            messages += "<wsnt:NotificationMessage><wsnt:Topic>" + topic + "/" + std::to_string(++notified_) +
                        "</wsnt:Topic><wsnt:Message><tt:Message/></wsnt:Message></wsnt:NotificationMessage>";
    }
    const std::string prefix = "http://127.0.0.1:";
    // An empty address fails this test as well, so a missing subscriber needs no case of its own.
    if (consumer.rfind(prefix, 0) != 0) return 0;
    // An address that goes on with "8123/events" gives port 8123 and path "/events". Without a
    // slash the port runs to the end of the text and the path is "/".
    const size_t slash = consumer.find('/', prefix.size());
    const int port = std::atoi(consumer.substr(prefix.size(), slash - prefix.size()).c_str());
    const std::string path = slash == std::string::npos ? "/" : consumer.substr(slash);
    const std::string body = onvifEnvelope("<wsnt:Notify xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\">" +
                                           messages + "</wsnt:Notify>");
    RawHttpConnection connection(port);
    if (!connection.connected()) return 0;
    return connection
        .exchange("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nContent-Type: application/soap+xml\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\n\r\n" + body)
        .status;
}

}  // namespace testsupport
