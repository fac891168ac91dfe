#include "sipengine/engine/OnvifEvents.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "XmlTree.h"
#include "platform/core/ThreadName.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/OnvifDiscovery.h"
#include "sipengine/engine/OnvifSoap.h"

namespace lumoro {
namespace {

using engine::XmlTree;

constexpr size_t kHeaderMax = 16 * 1024;
constexpr int kReadTimeoutSeconds = 5;
constexpr const char* kSubscriptionPath = "/subscription";

struct DeviceEvents {
    bool active = false;
    uint32_t number = 0;       // the subscription counter's value when it was made
    std::string reference;     // where the device takes the unsubscription
    std::string host;          // the only sender whose posts are taken
    std::deque<std::string> kept;
};

struct Events {
    std::mutex lock;
    std::map<int, DeviceEvents> devices;
    uint32_t counter = 1;
    int listener = -1;
    int wake = -1;
    std::string address;  // "http://host:port"
    std::thread thread;
};

Events& events()
{
    static auto* e = new Events;
    return *e;
}

std::string envelope(const std::string& body)
{
    const plat::UserDefaults& defaults = plat::UserDefaults::standard();
    const std::string security =
        securityHeader(defaults.string(kOnvifUserKey, "admin"), defaults.string(kOnvifPasswordKey));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:wsa=\"http://www.w3.org/2005/08/addressing\""
           " xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\">" +
           (security.empty() ? std::string() : "<s:Header>" + security + "</s:Header>") + "<s:Body>" + body +
           "</s:Body></s:Envelope>";
}

std::string hostOf(const std::string& url)
{
    const size_t from = url.find("://");
    if (from == std::string::npos) return {};
    const size_t start = from + 3, end = url.find_first_of(":/", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void reply(int client, int status, const char* reason)
{
    const std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(client, text.data(), text.size(), MSG_NOSIGNAL);
}

// One notification post of a device: its messages are kept, the oldest beyond 100 freed.
int takeNotify(const std::string& path, const std::string& sender, const std::string& body)
{
    printfTrace("eventNotifyCallback. \n");
    const int index = findDeviceByNotify(path);
    if (index < 0) return 404;
    XmlTree tree(body.data(), body.size());
    XmlTree::Node notify = tree.ok() ? XmlTree::find(tree.root(), "Notify") : nullptr;
    if (!notify) {
        printfTrace("eventNotifyCallback, unreadable notification of device %d: %s\n", index,
                    tree.ok() ? "no Notify" : tree.error().c_str());
        return 400;
    }
    std::vector<std::string> batch;
    for (XmlTree::Node message : XmlTree::children(notify)) {
        if (XmlTree::name(message) == "NotificationMessage")
            batch.push_back(XmlTree::text(XmlTree::child(message, "Topic")));
    }
    Events& e = events();
    std::lock_guard guard(e.lock);
    auto it = e.devices.find(index);
    if (it == e.devices.end() || !it->second.active) {
        printfTrace("eventNotifyCallback, device %d has no subscription\n", index);
        return 404;
    }
    if (sender != it->second.host) {
        printfTrace("eventNotifyCallback, notification for device %d from %s refused\n", index, sender.c_str());
        return 403;
    }
    auto& kept = it->second.kept;
    kept.insert(kept.end(), batch.begin(), batch.end());
    while (kept.size() > size_t(kOnvifKeptNotifications)) kept.pop_front();
    return 200;
}

// Reads one request (headers up to 16 KiB, a body up to 1 MiB) and answers it.
void answerPost(int client, const std::string& sender)
{
    timeval wait{kReadTimeoutSeconds, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string request;
    char buffer[16384];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = request.find("\r\n\r\n")) == std::string::npos) {
        if (request.size() > kHeaderMax) return reply(client, 431, "Request Header Fields Too Large");
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        request.append(buffer, size_t(got));
    }
    const std::string head = request.substr(0, headerEnd);
    const size_t space = head.find(' '), second = head.find(' ', space + 1);
    if (head.compare(0, 5, "POST ") != 0 || second == std::string::npos) return reply(client, 405, "Method Not Allowed");
    const std::string path = head.substr(space + 1, second - space - 1);
    size_t length = 0;
    for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
        const size_t at = head.find(name);
        if (at != std::string::npos) length = std::strtoull(head.c_str() + at + std::strlen(name), nullptr, 10);
    }
    if (length > kOnvifNotifyMax) {
        printfTrace("eventNotifyCallback, notification of %zu bytes refused\n", length);
        return reply(client, 413, "Payload Too Large");
    }
    std::string body = request.substr(headerEnd + 4);
    while (body.size() < length) {
        const ssize_t got = ::recv(client, buffer, std::min(sizeof buffer, length - body.size()), 0);
        if (got <= 0) return;
        body.append(buffer, size_t(got));
    }
    body.resize(length);
    const int status = takeNotify(path, sender, body);
    reply(client, status, status == 200 ? "OK" : "Refused");
}

void serve(int listener, int wake)
{
    plat::setCurrentThreadName("onvifevents");
    for (;;) {
        pollfd waiting[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0) continue;
        if (waiting[1].revents) return;
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const int client = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
        if (client < 0) continue;
        char host[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
        answerPost(client, host);
        ::close(client);
    }
}

// Under the lock: the listener on the discovery's interface, made on first need.
bool ensureListener(Events& e, const std::string& host)
{
    if (e.listener >= 0) return true;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t size = sizeof address;
    if (fd < 0 || inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        printfTrace("subscribeToDeviceByIndex, no event listener on %s: %s\n", host.c_str(), std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    e.listener = fd;
    e.wake = ::eventfd(0, EFD_CLOEXEC);
    e.address = "http://" + host + ":" + std::to_string(ntohs(address.sin_port));
    e.thread = std::thread(serve, e.listener, e.wake);
    return true;
}

std::string elementText(const std::string& body, const char* name)
{
    XmlTree tree(body.data(), body.size());
    return tree.ok() ? XmlTree::text(XmlTree::find(tree.root(), name)) : std::string();
}

}  // namespace

int subscribeToDeviceByIndex(int index)
{
    char service[200] = {};
    if (index < 0 || index >= getDeviceCount() || getDeviceServiceUrlByIndex(index, service) != 1) return 0;
    Events& e = events();
    std::string consumer;
    uint32_t number = 0;
    const std::string deviceHost = hostOf(service);
    {
        std::lock_guard guard(e.lock);
        // The listener answers on the interface the device is reached from.
        const std::string own = deviceHost == "127.0.0.1" ? deviceHost : onvif_interface_address();
        if (!ensureListener(e, own)) return 0;
        number = e.counter++;
        consumer = e.address + kSubscriptionPath + std::to_string(index);
    }
    const std::string request = envelope("<wsnt:Subscribe><wsnt:ConsumerReference><wsa:Address>" + consumer +
                                         "</wsa:Address></wsnt:ConsumerReference>"
                                         "<wsnt:InitialTerminationTime>PT60S</wsnt:InitialTerminationTime>"
                                         "</wsnt:Subscribe>");
    std::string answer, why;
    if (!postSoap(service, request, answer, why)) {
        printfTrace("subscribeToDeviceByIndex, device %d: %s\n", index, why.c_str());
        return 0;
    }
    std::lock_guard guard(e.lock);
    DeviceEvents& device = e.devices[index];
    device.active = true;
    device.number = number;
    device.reference = elementText(answer, "Address");
    if (device.reference.empty()) device.reference = service;
    device.host = deviceHost;
    printfTrace("subscribeToDeviceByIndex, index: %d, subscription: %u\n", index, number);
    return 1;
}

int unsubscribeToDeviceByIndex(int index)
{
    Events& e = events();
    std::string reference;
    {
        std::lock_guard guard(e.lock);
        auto it = e.devices.find(index);
        if (it == e.devices.end() || !it->second.active) return 0;
        it->second.active = false;
        reference = it->second.reference;
    }
    std::string answer, why;
    if (!postSoap(reference, envelope("<wsnt:Unsubscribe/>"), answer, why))
        printfTrace("unsubscribeToDeviceByIndex, device %d: %s\n", index, why.c_str());
    return 1;
}

void unsubscribeDevices()
{
    std::vector<int> active;
    {
        std::lock_guard guard(events().lock);
        for (const auto& [index, device] : events().devices)
            if (device.active) active.push_back(index);
    }
    for (int index : active) unsubscribeToDeviceByIndex(index);
}

int findDeviceByNotify(const std::string& path)
{
    if (path.compare(0, std::strlen(kSubscriptionPath), kSubscriptionPath) != 0) return -1;
    const char* number = path.c_str() + std::strlen(kSubscriptionPath);
    if (*number < '0' || *number > '9') return -1;
    char* end = nullptr;
    const long index = std::strtol(number, &end, 10);
    if (*end != '\0' || index >= getDeviceCount()) return -1;
    return int(index);
}

std::vector<std::string> getDeviceNotifications(int index)
{
    std::lock_guard guard(events().lock);
    auto it = events().devices.find(index);
    return it == events().devices.end() ? std::vector<std::string>{}
                                        : std::vector<std::string>(it->second.kept.begin(), it->second.kept.end());
}

int getDeviceNotificationCount(int index) { return int(getDeviceNotifications(index).size()); }

std::string onvif_event_listener_address()
{
    std::lock_guard guard(events().lock);
    return events().address;
}

void onvif_events_stop()
{
    unsubscribeDevices();
    Events& e = events();
    std::thread ending;
    {
        std::lock_guard guard(e.lock);
        e.devices.clear();
        if (e.listener < 0) return;
        const uint64_t one = 1;
        (void)!::write(e.wake, &one, sizeof one);
        ending = std::move(e.thread);
    }
    if (ending.joinable()) ending.join();
    std::lock_guard guard(e.lock);
    ::close(e.listener);
    ::close(e.wake);
    e.listener = e.wake = -1;
    e.address.clear();
}

void testOnvif() { printfTrace("Onvif device count: %d\n", getDeviceCount()); }

void print_ip(uint32_t address)
{
    std::printf("print_ip: %d.%d.%d.%d\n", int(address >> 24 & 0xff), int(address >> 16 & 0xff), int(address >> 8 & 0xff),
                int(address & 0xff));
}

}  // namespace lumoro
