#include "sipengine/engine/OnvifDiscovery.h"
#include "sipengine/engine/OnvifEvents.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "EngineHooks.h"
#include "platform/core/ThreadName.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/OnvifSoap.h"
#include "sipengine/engine/WsDiscovery.h"

namespace lumoro {
namespace {

struct Device {
    ProbeMatch basic;
    std::string serviceUrl;
    std::string fallbackUrl;
    std::vector<OnvifProfile> profiles;
    int currentProfile = -1;
    bool ptz = false;
    std::thread info;
    std::atomic<bool> described{false};
};

struct Discovery {
    std::mutex lock;  // the device list
    std::atomic<int> started{0};
    std::vector<std::unique_ptr<Device>> devices;

    std::mutex probeLock;  // start and stop of the probe
    std::thread probe;
    std::atomic<int> probeRunning{0};
    std::atomic<int> interval{30};
    std::atomic<int> socket{-1};
    sockaddr_in target{};
    std::atomic<uint32_t> interfaceAddress{0};
};

Discovery& discovery()
{
    static auto* d = new Discovery;
    return *d;
}

std::string dotted(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = address;
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

sockaddr_in probeTarget()
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kProbePort);
    inet_pton(AF_INET, kProbeGroup, &to.sin_addr);
    const std::string configured = plat::UserDefaults::standard().string(kOnvifProbeTargetKey);
    const size_t colon = configured.rfind(':');
    if (colon != std::string::npos) {
        sockaddr_in custom = to;
        const int port = std::atoi(configured.c_str() + colon + 1);
        if (port > 0 && port < 65536 && inet_pton(AF_INET, configured.substr(0, colon).c_str(), &custom.sin_addr) == 1) {
            custom.sin_port = htons(uint16_t(port));
            to = custom;
        }
    }
    return to;
}

// The probe socket of the interface (Part of the probe thread); -1 when none can be made.
int openProbeSocket(uint32_t address)
{
    std::printf("onvif_probe_init, socket ip: %s!\n", dotted(address).c_str());
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("onvif_probe_init, socket SOCK_DGRAM error!\n");
        return -1;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    local.sin_port = htons(kProbePort);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::printf("onvif_probe_init, bind error for port %d!\n", kProbePort);
        local.sin_port = 0;
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            std::printf("onvif_probe_init, bind error! %s\n", std::strerror(errno));
            close(fd);
            return -1;
        }
        std::printf("onvif_probe_init, bind unicast port successful!\n");
    }
    // Reuse only once bound: a second prober on the machine takes a port of its own
    // rather than sharing 3702 and the answers sent to it.
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        std::printf("onvif_probe_init, setsockopt SO_REUSEADDR error!\n");
    ip_mreq group{};
    inet_pton(AF_INET, kProbeGroup, &group.imr_multiaddr);
    group.imr_interface.s_addr = address;
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
        std::printf("onvif_probe_init, setsockopt IP_ADD_MEMBERSHIP error! %s\n", std::strerror(errno));
        close(fd);
        return -1;
    }
    in_addr outgoing{};
    outgoing.s_addr = address;
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &outgoing, sizeof outgoing);
    return fd;
}

void sendProbes(int fd)
{
    if (fd < 0) return;
    const sockaddr_in to = discovery().target;
    for (const char* types : {"tds:Device", "dn:NetworkVideoTransmitter"}) {
        const std::string message = buildProbeMessage(newProbeMessageId(), types);
        const ssize_t sent = sendto(fd, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                                    sizeof to);
        if (sent != ssize_t(message.size()))
            std::printf("onvif_probe_req_tx::rlen = %d,slen = %d\r\n", int(message.size()), int(sent));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One receive cycle: at most a second of waiting for one answer.
void receiveOnce(int fd)
{
    if (fd < 0) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return;
    }
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 1000) <= 0) return;
    std::vector<uint8_t> datagram(kProbeDatagramMax + 1);
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC: the datagram's real size, so an oversized one is seen as such.
    const ssize_t got = recvfrom(fd, datagram.data(), datagram.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                                 &fromLength);
    if (got <= 0) {
        std::printf("onvif_probe_net_rx::rlen = %d, fd = %d\r\n", int(got), fd);
        return;
    }
    if (size_t(got) > kProbeDatagramMax) {
        printfTrace("onvif_probe_net_rx, answer of %d bytes dropped\n", int(got));
        return;
    }
    onvif_handle_probe_answer(datagram.data(), size_t(got));
}

void runProbeThread(uint32_t address)
{
    plat::setCurrentThreadName("onvifprobe");
    Discovery& d = discovery();
    const int fd = openProbeSocket(address);
    d.socket = fd;
    if (fd < 0) std::printf("onvif_probe_thread1, g_probe_fd: <= 0\n");
    else sendProbes(fd);
    int cycles = 0;
    while (d.probeRunning.load()) {
        receiveOnce(fd);
        if (++cycles >= d.interval.load()) {
            sendProbes(fd);
            cycles = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string fallbackStreamUrl(const std::string& host)
{
    // The camera credentials are settings; the address keeps no secret in the log.
    const plat::UserDefaults& defaults = plat::UserDefaults::standard();
    const std::string user = defaults.string(kOnvifUserKey, "admin");
    const std::string password = defaults.string(kOnvifPasswordKey);
    return "rtsp://" + user + ":" + password + "@" + host + "/onvif";
}

// One description query; a failing one is logged and the sequence goes on.
bool askDevice(const std::string& url, const std::string& action, const std::string& security, OnvifSources& sources,
               const std::string& sourceToken = {})
{
    std::string reply, why;
    if (postSoap(url, buildDescribeRequest(security, action, sourceToken), reply, why) &&
        parseDescribeReply(reply, action, sources, why))
        return true;
    printfTrace("onvif, getDevInfoThread, %s: %s\n", action.c_str(), why.c_str());
    return false;
}

void describeDevice(Device* device)
{
    plat::setCurrentThreadName("onvifinfo");
    const plat::UserDefaults& defaults = plat::UserDefaults::standard();
    const std::string user = defaults.string(kOnvifUserKey, "admin");
    const std::string password = defaults.string(kOnvifPasswordKey);
    const auto security = [&] { return securityHeader(user, password); };
    std::string reply, why;
    OnvifCapabilities capabilities;
    if (!postSoap(device->serviceUrl, buildGetCapabilitiesRequest(security()), reply, why) ||
        !parseCapabilitiesReply(reply, capabilities, why)) {
        printfTrace("onvif, getDevInfoThread, GetCapabilities: %s\n", why.c_str());
    }
    const std::string& service = device->serviceUrl;
    const std::string media = capabilities.mediaAddress.empty() ? service : capabilities.mediaAddress;
    const std::string imaging = capabilities.imagingAddress.empty() ? service : capabilities.imagingAddress;
    OnvifSources sources;
    askDevice(service, "GetServices", security(), sources);
    askDevice(service, "GetDeviceInformation", security(), sources);
    askDevice(media, "GetVideoSources", security(), sources);
    askDevice(imaging, "GetImagingSettings", security(), sources, sources.videoToken);
    askDevice(media, "GetVideoSourceConfigurations", security(), sources);
    askDevice(media, "GetVideoEncoderConfigurations", security(), sources);
    askDevice(media, "GetAudioSources", security(), sources);
    if (sources.audioSources > 0) {
        askDevice(media, "GetAudioSourceConfigurations", security(), sources);
        askDevice(media, "GetAudioEncoderConfigurations", security(), sources);
    }
    std::string chosen;
    {
        std::lock_guard guard(discovery().lock);
        if (device->currentProfile >= 0 && size_t(device->currentProfile) < device->profiles.size())
            chosen = device->profiles[size_t(device->currentProfile)].token;
    }
    std::vector<OnvifProfile> profiles;
    if (!postSoap(media, buildGetProfilesRequest(security()), reply, why) || !parseProfilesReply(reply, profiles, why)) {
        printfTrace("onvif, getDevInfoThread, GetProfiles: %s\n", why.c_str());
    }
    for (auto& profile : profiles) {
        std::string uri;
        if (postSoap(media, buildGetStreamUriRequest(security(), profile.token), reply, why) &&
            parseStreamUriReply(reply, uri, why)) {
            profile.streamUri = uri;
        } else {
            printfTrace("onvif, getDevInfoThread, GetStreamUri: %s\n", why.c_str());
        }
    }
    if (!profiles.empty()) {
        printfTrace("onvif, getDevInfoThread, after call GetStreamUris, uri: %s\n",
                    engine::maskedAddress(profiles.front().streamUri).c_str());
    }
    {
        std::lock_guard guard(discovery().lock);
        device->profiles = std::move(profiles);
        device->currentProfile = device->profiles.empty() ? -1 : 0;
        for (size_t i = 0; i < device->profiles.size(); ++i) {
            if (!chosen.empty() && device->profiles[i].token == chosen) device->currentProfile = int(i);
        }
        device->ptz = capabilities.ptz;
    }
    if (capabilities.ptz) {
        askDevice(capabilities.ptzAddress, "GetNodes", security(), sources);
        askDevice(capabilities.ptzAddress, "GetConfigurations", security(), sources);
        printfTrace("onvif, getDevInfoThread, has PTZ support: %s\n", "yes");
    }
    device->described = true;
}

// A device answered: a new one is listed and described, a known one gets its address rewritten.
void probeCallback(const ProbeMatch& match)
{
    printfTrace("probeCallback. ip : %s, port : %d\n", match.host.c_str(), match.port);
    Discovery& d = discovery();
    std::lock_guard guard(d.lock);
    const std::string serviceUrl = "http://" + match.host + ":" + std::to_string(match.port) + "/onvif/device_service";
    for (auto& device : d.devices) {
        if (device->basic.host == match.host && device->basic.port == match.port) {
            printfTrace("Found device.\n");
            device->serviceUrl = serviceUrl;
            return;
        }
    }
    if (d.devices.size() >= size_t(kOnvifDeviceMax)) return;
    printfTrace("Add device. ip : %s, port : %d\n", match.host.c_str(), match.port);
    auto device = std::make_unique<Device>();
    device->basic = match;
    device->serviceUrl = serviceUrl;
    if (match.port == 80) {
        device->fallbackUrl = fallbackStreamUrl(match.host);
        printfTrace("Add device. onvif_device_rtsp_url: %s\n", engine::maskedAddress(device->fallbackUrl).c_str());
    }
    Device* raw = device.get();
    d.devices.push_back(std::move(device));
    raw->info = std::thread(describeDevice, raw);
}

void stopProbe()
{
    Discovery& d = discovery();
    std::lock_guard guard(d.probeLock);
    d.probeRunning = 0;
    if (d.probe.joinable()) d.probe.join();
    const int fd = d.socket.exchange(-1);
    if (fd >= 0) {
        std::printf("stop_probe(), closing socket\n");
        close(fd);
    }
}

}  // namespace

void onvif_handle_probe_answer(const uint8_t* data, size_t size)
{
    std::vector<ProbeMatch> matches;
    std::string why;
    if (!parseProbeReply(data, size, matches, why)) {
        printfTrace("onvif_probe_net_rx::hxml parse err!!! %s\n", why.c_str());
        return;
    }
    for (const auto& match : matches) probeCallback(match);
}

int onvif_start(uint32_t hostAddress)
{
    printfTrace("onvif_start\n");
    Discovery& d = discovery();
    if (d.started.exchange(1)) {
        printfTrace("onvif_start, already started\n");
        return 1;
    }
    printfTrace("onvif_start, start_probe\n");
    d.interfaceAddress = hostAddress;
    onvif_start_probe(hostAddress);
    printfTrace("onvif_start, exit\n");
    return 0;
}

int onvif_stop()
{
    printfTrace("onvif_stop\n");
    Discovery& d = discovery();
    if (!d.started.load()) {
        printfTrace("onvif_stop, already stopped\n");
        return 1;
    }
    stopProbe();
    printfTrace("onvif_stop1\n");
    onvif_events_stop();
    std::vector<std::unique_ptr<Device>> devices;
    {
        std::lock_guard guard(d.lock);
        devices.swap(d.devices);
    }
    for (auto& device : devices) {
        if (device->info.joinable()) device->info.join();
    }
    d.started = 0;
    printfTrace("onvif_stop3\n");
    return 0;
}

int onvif_start_probe(uint32_t hostAddress)
{
    Discovery& d = discovery();
    stopProbe();
    std::lock_guard guard(d.probeLock);
    d.target = probeTarget();
    d.probeRunning = 1;
    d.probe = std::thread(runProbeThread, hostAddress);
    return 0;
}

int onvif_stop_probe()
{
    stopProbe();
    return 0;
}

int onvif_probe_running() { return discovery().probeRunning.load(); }

std::string onvif_interface_address() { return dotted(discovery().interfaceAddress.load()); }

void send_probe_req() { sendProbes(discovery().socket.load()); }

int set_probe_interval(int interval)
{
    discovery().interval = interval < 10 ? 30 : interval;
    return discovery().interval.load();
}

int getDeviceCount()
{
    Discovery& d = discovery();
    if (!d.started.load()) return 0;
    std::lock_guard guard(d.lock);
    return int(d.devices.size());
}

const char* getDeviceNameByIndex(int index, char* out)
{
    Discovery& d = discovery();
    if (!out || !d.started.load()) return out ? out : "";
    std::lock_guard guard(d.lock);
    if (index < 0 || size_t(index) >= d.devices.size()) {
        out[0] = '\0';
        return out;
    }
    Device& device = *d.devices[size_t(index)];
    if (device.currentProfile < 0 && !device.profiles.empty()) {
        printfTrace("getDeviceNameByIndex, onvif, currentProfile is null, set to devices: %d\n", index);
        device.currentProfile = 0;
    }
    if (device.currentProfile >= 0) {
        const OnvifProfile& profile = device.profiles[size_t(device.currentProfile)];
        if (profile.streamUri.size() > 10 && profile.token.size() < 20) {
            std::snprintf(out, 500, "%d|%s|%s|%s", index, "main profile", profile.token.c_str(),
                          profile.streamUri.c_str());
            printfTrace("getDeviceNameByIndex, onvif, index: %d, profiles.name: %s, profiles.token: %s, "
                        "profiles.stream_uri: %s\n",
                        index, profile.name.c_str(), profile.token.c_str(),
                        engine::maskedAddress(profile.streamUri).c_str());
        } else {
            std::snprintf(out, 500, "%d|||", index);
            printfTrace("getDeviceNameByIndex, onvif, uri is invalid\n");
        }
    } else if (device.fallbackUrl.size() > 10) {
        printfTrace("getDeviceNameByIndex, onvif, currentProfile is null, onvif_device_rtsp_url: %s\n",
                    engine::maskedAddress(device.fallbackUrl).c_str());
        std::snprintf(out, 500, "%d|main profile|IPCProfilesToken0|%s", index, device.fallbackUrl.c_str());
    }
    return out;
}

int getDeviceServiceUrlByIndex(int index, char* out)
{
    Discovery& d = discovery();
    std::lock_guard guard(d.lock);
    if (!out || index < 0 || size_t(index) >= d.devices.size()) {
        printfTrace("getDeviceServiceUrlByIndex, device is null\n");
        return 0;
    }
    std::snprintf(out, 200, "%s", d.devices[size_t(index)]->serviceUrl.c_str());
    printfTrace("getDeviceServiceUrlByIndex, url: %s\n", out);
    return 1;
}

int isDeviceDescribed(int index)
{
    Discovery& d = discovery();
    std::lock_guard guard(d.lock);
    return index >= 0 && size_t(index) < d.devices.size() && d.devices[size_t(index)]->described.load() ? 1 : 0;
}

}  // namespace lumoro
