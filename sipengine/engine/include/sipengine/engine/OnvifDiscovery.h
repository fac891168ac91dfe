#pragma once
// The camera module's ONVIF discovery: WS-Discovery probes on one IPv4
// interface (a thread of its own, answers waited for a second at a time,
// probes repeated every `interval` receive cycles), a list of at most 100
// devices known by host and port, and one information thread per new
// device that asks it for its capabilities, media profiles and stream
// addresses. Probes go to 239.255.255.250:3702 unless the setting
// "OnvifProbeTarget" ("host:port") names another place.

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumoro {

inline constexpr int kOnvifDeviceMax = 100;
inline constexpr const char* kOnvifProbeTargetKey = "OnvifProbeTarget";
inline constexpr const char* kOnvifFallbackUrlKey = "OnvifCameraRtspTemplate";

// `hostAddress`: the interface's IPv4 address in network byte order.
// 0 started, 1 when already started / stopped.
int onvif_start(uint32_t hostAddress);
int onvif_stop();
int onvif_start_probe(uint32_t hostAddress);
int onvif_stop_probe();
int onvif_probe_running();
// The interface discovery was started on, as dotted text.
std::string onvif_interface_address();
void send_probe_req();
// Below 10: 30. The value set.
int set_probe_interval(int interval);

int getDeviceCount();
// Writes the device's camera text into `out` (500 bytes); returns `out`.
const char* getDeviceNameByIndex(int index, char* out);
// 1 after writing the device-service address into `out` (200 bytes), 0 without a device.
int getDeviceServiceUrlByIndex(int index, char* out);
// The device's information thread has ended (its profiles are known).
int isDeviceDescribed(int index);
// One answer as the probe thread reads it.
void onvif_handle_probe_answer(const uint8_t* data, size_t size);

}  // namespace lumoro
