// A camera's answer from the network: a WS-Discovery datagram and the SOAP
// answers of the device description, read as discovery reads them. A
// refused answer names its reason; an accepted one names a host and port
// and tokens and addresses within their bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sipengine/engine/OnvifSoap.h"
#include "sipengine/engine/WsDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<lumoro::ProbeMatch> matches;
    std::string why;
    if (lumoro::parseProbeReply(data, size, matches, why)) {
        for (const auto& match : matches)
            if (match.endpointAddress.size() > 99 || match.port < 0 || match.port > 65535) std::abort();
    } else if (why.empty()) {
        std::abort();
    }
    const std::string body(reinterpret_cast<const char*>(data), size);
    lumoro::OnvifCapabilities capabilities;
    (void)lumoro::parseCapabilitiesReply(body, capabilities, why);
    std::vector<lumoro::OnvifProfile> profiles;
    if (lumoro::parseProfilesReply(body, profiles, why))
        for (const auto& profile : profiles)
            if (profile.token.empty() || profile.token.size() > 100) std::abort();
    std::string uri;
    if (lumoro::parseStreamUriReply(body, uri, why) && (uri.empty() || uri.size() > 500)) std::abort();
    for (const char* action : {"GetServices", "GetVideoSources", "GetAudioSources", "GetNodes"}) {
        lumoro::OnvifSources sources;
        if (lumoro::parseDescribeReply(body, action, sources, why) && sources.videoToken.size() > 100) std::abort();
    }
    return 0;
}
