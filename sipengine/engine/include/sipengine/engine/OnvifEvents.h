#pragma once
// Event subscriptions of the discovered ONVIF devices: a subscription asks
// a device (WS-BaseNotification "Subscribe" to its device service) to post
// its notifications to this client, at "http://<interface>:<port>/subscription<n>"
// with n the device's position in the device list; a small HTTP listener on
// the discovery's interface takes the posts ("onvifevents" thread). Each
// device keeps its latest 100 notifications. A post is taken only from the
// subscribed device's host, up to 1 MiB, as well-formed XML; anything else
// is answered with an error status and logged.

#include <cstdint>
#include <string>
#include <vector>

namespace lumoro {

inline constexpr int kOnvifKeptNotifications = 100;
inline constexpr size_t kOnvifNotifyMax = 1024 * 1024;

// Subscribes to the device at that position with the next subscription number (counted from 1);
// nothing while discovery is stopped or without a device there. 1 when the device took it, else 0.
int subscribeToDeviceByIndex(int index);
// Ends the device's subscription (its "Unsubscribe"); later posts for it are refused. 1 when one ended.
int unsubscribeToDeviceByIndex(int index);
void unsubscribeDevices();
// The device position named by a request path "/subscription<n>", -1 when it names none listed.
int findDeviceByNotify(const std::string& path);
// The notifications the device keeps (their topics, oldest first) and how many.
std::vector<std::string> getDeviceNotifications(int index);
int getDeviceNotificationCount(int index);
// "http://<interface>:<port>" of the listener, empty while none runs.
std::string onvif_event_listener_address();
// Ends every subscription and the listener (discovery stops).
void onvif_events_stop();
// Logs the device count.
void testOnvif();
// Logs an IPv4 address given in host byte order, most significant byte first.
void print_ip(uint32_t address);

}  // namespace lumoro
