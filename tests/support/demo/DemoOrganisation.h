#pragma once
// The demo's organisation: six colleagues with names, phones and pictures,
// their walking group, carol's conference, their call-centre queue, ring group and auto-call
// phone book, the monitoring boxes they may restart, and an ONVIF camera
// serving a live RTSP picture that the client finds by discovery.

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "testsupport/OrganisationService.h"

namespace testsupport {
class OnvifCamera;
class RtspSource;
class TestService;
}  // namespace testsupport

namespace demo {

struct Colleague {
    const char* name;  // the sign-in name
    const char* first;
    const char* last;
    const char* phone;
    unsigned char red, green, blue;  // the picture's colour
};

inline constexpr Colleague kColleagues[] = {
    {"alice", "Alice", "Able", "7881000001", 214, 96, 77},   {"bob", "Bob", "Builder", "7881000002", 66, 133, 244},
    {"carol", "Carol", "Cook", "7881000003", 52, 168, 83},   {"dave", "Dave", "Dyer", "7881000004", 251, 188, 5},
    {"erin", "Erin", "Eames", "7881000005", 142, 68, 173},   {"frank", "Frank", "Fisher", "7881000006", 0, 150, 136},
};

// The walking group's id: the same in every run, so the kept history of one
// run still names a group the next run's service knows.
inline constexpr char kWalkGroupId[] = "7a1c0ffee0d3e40000000000000000a1";
// Carol's conference with alice and bob, "Monday Planning": the same id in every run.
inline constexpr char kPlanningId[] = "7a1c0ffee0d3e40000000000000000c1";
inline constexpr char kPlanningName[] = "Monday Planning";

std::vector<testsupport::OrganisationUser> users(const std::map<std::string, std::string>& passwords);

// Everything of the organisation but the camera; `firstRun` also leaves a
// first message from carol in the walking group for the others, and her
// invitation to her conference for alice and bob (kept for their offline
// lists: they accept it at their first sign-in, and it is listed from then on).
void seed(testsupport::OrganisationService& organisation, testsupport::TestService& service, bool firstRun);

// What the organisation keeps from one run to the next, in a file of the
// demo's folder: what the users posted about themselves and their availability.
void restoreKept(testsupport::OrganisationService& organisation, const std::filesystem::path& file);
void keep(const testsupport::OrganisationService& organisation, const std::filesystem::path& file);

// The camera: a live RTSP picture behind an ONVIF device, started when the
// RTSP server is installed; the settings that point the client's discovery at it.
// The device answers at once; the picture's server, whose encoder takes the
// better part of a second to build, finishes starting behind it (`sourceStarted`,
// which the camera's end waits for), so the client need not wait for it.
struct Camera {
    std::unique_ptr<testsupport::RtspSource> source;
    std::string url;  // the picture's address, which the device hands out
    std::unique_ptr<testsupport::OnvifCamera> device;
    std::string error;
    std::future<bool> sourceStarted;
    // Waits for the picture's server; false, with `error` said, when it did not start.
    bool awaitPicture();
    ~Camera();
};
std::unique_ptr<Camera> startCamera();
void pointAt(const Camera& camera, plat::Value& settings);

}  // namespace demo
