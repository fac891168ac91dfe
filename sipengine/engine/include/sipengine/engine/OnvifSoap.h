#pragma once
// The ONVIF SOAP requests camera discovery makes of a device (capabilities,
// media profiles, stream addresses) over HTTP, and the readers of their
// answers. With camera credentials (the settings "OnvifCameraUser" and
// "OnvifCameraPassword") requests carry a WS-Security UsernameToken digest.
// Answers are read up to 256 KiB; a larger body, malformed XML or a SOAP
// fault is an error with a reason.

#include <cstddef>
#include <string>
#include <vector>

namespace lumoro {

inline constexpr size_t kOnvifReplyMax = 256 * 1024;
inline constexpr const char* kOnvifUserKey = "OnvifCameraUser";
inline constexpr const char* kOnvifPasswordKey = "OnvifCameraPassword";

struct OnvifProfile {
    std::string token;
    std::string name;
    std::string streamUri;
};

struct OnvifCapabilities {
    std::string mediaAddress;  // the media service, empty when the device names none
    std::string imagingAddress;
    std::string ptzAddress;
    bool ptz = false;  // the device offers pan, tilt and zoom
};

// What the source queries tell of a device.
struct OnvifSources {
    int videoSources = 0;
    int audioSources = 0;
    std::string videoToken;  // the first video source's
};

std::string buildGetCapabilitiesRequest(const std::string& security);
std::string buildGetProfilesRequest(const std::string& security);
std::string buildGetStreamUriRequest(const std::string& security, const std::string& profileToken);
// The requests of the device description that carry no arguments of their
// own ("GetServices", "GetDeviceInformation", "GetVideoSources",
// "GetImagingSettings" of `sourceToken`, the video and audio source and
// encoder configurations, "GetAudioSources", and the pan-tilt "GetNodes" and
// "GetConfigurations").
std::string buildDescribeRequest(const std::string& security, const std::string& action,
                                 const std::string& sourceToken = {});
// An answer of `action` ("<action>Response"); the source counts from the source queries.
bool parseDescribeReply(const std::string& body, const std::string& action, OnvifSources& sources, std::string& why);
// The WS-Security header for a user and password (empty user: none).
std::string securityHeader(const std::string& user, const std::string& password);

bool parseCapabilitiesReply(const std::string& body, OnvifCapabilities& capabilities, std::string& why);
bool parseProfilesReply(const std::string& body, std::vector<OnvifProfile>& profiles, std::string& why);
bool parseStreamUriReply(const std::string& body, std::string& uri, std::string& why);

// Posts one SOAP request (5 s time-out); false with `why` on a transport
// error, an HTTP status other than 200, or a body above the limit.
bool postSoap(const std::string& url, const std::string& body, std::string& reply, std::string& why);

}  // namespace lumoro
