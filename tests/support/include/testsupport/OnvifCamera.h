#pragma once
// An ONVIF network camera on 127.0.0.1, in the test's own process: it
// answers WS-Discovery probes on a UDP port of its own (point the setting
// "OnvifProbeTarget" at `probeTarget()`) with its device service, and the
// SOAP queries of the device description over HTTP: capabilities (pan-tilt
// when switched on), services, device information, video and audio sources
// and their configurations, imaging settings, one media profile with its
// stream address, the pan-tilt nodes and configurations, and an event
// subscription whose consumer it posts notifications to on demand. It notes the
// Types of every probe and every query in the order they arrive. A camera
// told to be huge answers every query with 300 KiB. Ready when start()
// returns true; stopped when it goes away.
//
//   testsupport::OnvifCamera camera({.token = "Profile_1", .streamUrl = source.url()});
//   ASSERT_TRUE(camera.start()) << camera.error();

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class OnvifCamera {
public:
    struct Options {
        std::string token = "Profile_1";
        std::string streamUrl;  // empty: "rtsp://127.0.0.1:554/<token>"
        bool panTilt = false;
        bool audio = false;
        bool huge = false;
    };

    OnvifCamera() : OnvifCamera(Options{}) {}
    explicit OnvifCamera(Options options);
    ~OnvifCamera();
    OnvifCamera(const OnvifCamera&) = delete;
    OnvifCamera& operator=(const OnvifCamera&) = delete;

    bool start();
    const std::string& error() const { return error_; }

    int port() const { return httpPort_; }
    // "http://127.0.0.1:<port>".
    std::string base() const;
    std::string serviceUrl() const { return base() + "/onvif/device_service"; }
    std::string streamUrl() const;
    // "127.0.0.1:<discovery port>".
    std::string probeTarget() const;
    void setPanTilt(bool on) { panTilt_ = on; }

    // Event subscription: the consumer address of the last "Subscribe" (empty once "Unsubscribe" came).
    std::string consumer() const;
    // Posts one "Notify" of `count` messages (topics "<topic>/<n>") to the consumer as the camera's
    // event service does; the HTTP status of the answer, 0 without a subscriber or an answer.
    int notify(int count, const std::string& topic = "tns1:VideoSource/MotionAlarm");

    // The SOAP actions asked, in arrival order.
    std::vector<std::string> queries() const;
    // The Types of each probe received.
    std::vector<std::string> probeTypes() const;
    int requests() const { return requests_.load(); }

private:
    void serve();
    void answerProbe();
    void answerQuery(int client);
    std::string answerTo(const std::string& action, const std::string& request) const;

    Options options_;
    std::atomic<bool> panTilt_;
    std::string error_;
    int listener_ = -1;
    int discovery_ = -1;
    int wake_ = -1;  // an event descriptor that ends the serving thread
    int httpPort_ = 0;
    int discoveryPort_ = 0;
    std::atomic<int> requests_{0};
    mutable std::mutex lock_;
    std::vector<std::string> queries_;
    std::vector<std::string> probeTypes_;
    std::string consumer_;
    int notified_ = 0;  // messages posted so far, numbering the topics
    std::thread thread_;
};

}  // namespace testsupport
