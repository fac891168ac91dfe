#include "DemoOrganisation.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../src/Base64Text.h"
#include "testsupport/ChatService.h"
#include "testsupport/FreePorts.h"
#include "testsupport/OnvifCamera.h"
#include "testsupport/RtspSource.h"
#include "testsupport/TestService.h"

namespace demo {

namespace {

void appendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
}

void appendChunk(std::string& png, const char* type, const std::string& data) {
    appendBigEndian(png, uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    appendBigEndian(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// A square PNG of one colour with a lighter disc in its middle.
std::string picture(const Colleague& colleague, int size = 96) {
    std::string rows;
    for (int y = 0; y < size; ++y) {
        rows += '\0';  // no filter
        for (int x = 0; x < size; ++x) {
            const int dx = x - size / 2, dy = y - size / 3;
            const bool head = dx * dx + dy * dy < size * size / 25;
            const bool body = y > size * 3 / 5 && dx * dx < (size * size / 9) * (y - size * 3 / 5) / (size / 3);
            const int lift = head || body ? 90 : 0;
            rows += char(std::min(255, colleague.red + lift));
            rows += char(std::min(255, colleague.green + lift));
            rows += char(std::min(255, colleague.blue + lift));
        }
    }
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
              uLong(rows.size()), 9);
    packed.resize(packedSize);
    std::string header;
    appendBigEndian(header, uint32_t(size));
    appendBigEndian(header, uint32_t(size));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

std::string picturePath(const Colleague& colleague) { return std::string("pics/") + colleague.name + ".png"; }

plat::Value directory() {
    plat::Value entries = plat::Value::array();
    int id = 0;
    for (const Colleague& colleague : kColleagues) {
        plat::Value phone{{"phoneLabel", "lumorophone"}, {"phoneNumber", colleague.phone}};
        plat::Value mail{{"emailLabel", "work"}, {"emailAddress", std::string(colleague.name) + "@walkers.test"}};
        entries.push_back({{"id", ++id},
                           {"userid", colleague.phone},
                           {"ext", std::string(colleague.phone).substr(6)},
                           {"firstname", colleague.first},
                           {"lastname", colleague.last},
                           {"email", std::string(colleague.name) + "@walkers.test"},
                           {"headimage", picturePath(colleague)},
                           {"contactinfo", {{"Phone", plat::Value::array({phone})}, {"Email", plat::Value::array({mail})}}}});
    }
    return {{"response", {{"organization", {{"name", "Walkers & Co"}}}, {"users", entries}}}};
}

// Carol's first words in the group, as a member's client sends them.
std::string walkGroupGreeting() {
    static constexpr char kHello[] = "V2hvIGpvaW5zIHRoZSB3YWxrIGF0IG5vb24/";  // "Who joins the walk at noon?"
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    plat::Value message{{"msg_type", "0"},
                        {"type", "group"},
                        {"msg_content", kHello},
                        {"encoding", "base64"},
                        {"from_uuid", kColleagues[2].phone},
                        {"to_uuid", kWalkGroupId},
                        {"create_time", now},
                        {"local_msg_id", "demo-walk-group-greeting"}};
    return plat::writeJson(plat::Value{{"message", message}});
}

plat::Value planningConference() {
    plat::Value members = plat::Value::array();
    for (const Colleague& colleague : {kColleagues[2], kColleagues[0], kColleagues[1]})
        members.push_back({{"lumoro_id", colleague.phone},
                           {"display_name", std::string(colleague.first) + " " + colleague.last},
                           {"phone_number", colleague.phone},
                           {"email", std::string(colleague.name) + "@walkers.test"},
                           {"head_image", picturePath(colleague)}});
    return {{"lumoro_id", kColleagues[2].phone}, {"conf_name", kPlanningName},
            {"group_uuid", kPlanningId},         {"password", "planning"},
            {"type", "ad hoc"},                  {"recurring", "0"},
            {"server_conf_name", std::string("room-") + kColleagues[2].phone},
            {"dialin_number", "4000"},           {"host_access", "1111"},
            {"guest_access", "2222"},
            {"has_video", "0"},                  {"members", members}};
}

// Carol's invitation to her conference, as her client sends it.
std::string planningInvitation() {
    const plat::Value content{{"group_uuid", kPlanningId}, {"password", "planning"}, {"remotecontact", kColleagues[2].phone}};
    plat::Value message{{"msg_type", "10"},
                        {"type", "friend"},
                        {"msg_content", testsupport::base64Encoded(plat::writeJson(content))},
                        {"encoding", "base64"},
                        {"fromuserid", kColleagues[2].phone},
                        {"local_msg_id", "demo-planning-invitation"}};
    return plat::writeJson(plat::Value{{"message", message}});
}

plat::Value phoneBook() {
    plat::Value customers = plat::Value::array({{{"name", "Hilltop Bakery"}, {"phone", "7881200001"}},
                                                {{"name", "River Books"}, {"phone", "7881200002"}},
                                                {{"name", "Corner Garage"}, {"phone", "7881200003"}}});
    plat::Value project{{"id", "41"}, {"name", "Spring renewals"}, {"create_time", "2026-03-02 09:00:00"}};
    return plat::Value::array({{{"project", project}, {"customers_list", customers}}});
}

}  // namespace

std::vector<testsupport::OrganisationUser> users(const std::map<std::string, std::string>& passwords) {
    std::vector<testsupport::OrganisationUser> made;
    for (const Colleague& colleague : kColleagues) {
        const auto password = passwords.find(colleague.name);
        made.push_back({colleague.name, password == passwords.end() ? std::string() : password->second, colleague.phone});
    }
    return made;
}

void seed(testsupport::OrganisationService& organisation, testsupport::TestService& service, bool firstRun) {
    organisation.setCompanyDirectory(directory());
    for (const Colleague& colleague : kColleagues)
        service.reply("GET", "/web/" + picturePath(colleague), testsupport::Reply::text(picture(colleague), "image/png"));
    std::vector<std::string> walkers;
    for (const Colleague& colleague : kColleagues) walkers.push_back(colleague.phone);
    walkers.resize(4);  // alice, bob, carol and dave
    organisation.chat().makeGroup(kWalkGroupId, "Walk Group", walkers);
    if (firstRun) organisation.chat().postToGroup(kColleagues[2].phone, kWalkGroupId, walkGroupGreeting());
    organisation.addConference(planningConference());
    // Its chat is a group of its members at the messaging service, as a conference made in the client is.
    organisation.chat().makeGroup(kPlanningId, kPlanningName,
                                  {kColleagues[2].phone, kColleagues[0].phone, kColleagues[1].phone});
    if (firstRun)
        for (const Colleague& invited : {kColleagues[0], kColleagues[1]})
            organisation.chat().postToUser(kColleagues[2].phone, invited.phone, planningInvitation());
    organisation.grantRingGroups();
    organisation.setAutoCallPhoneBooks(phoneBook());
    organisation.setMonitoringAccounts({"7885000001", "7885000002"});
}

void restoreKept(testsupport::OrganisationService& organisation, const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<plat::Value> kept = plat::readJson(text.str());
    if (!kept || !kept->is_object()) return;
    organisation.keepProfiles(kept->value("profiles", plat::Value::object()));
    organisation.keepAgentStatuses(kept->value("agentStatuses", plat::Value::object()));
}

void keep(const testsupport::OrganisationService& organisation, const std::filesystem::path& file) {
    const plat::Value kept{{"profiles", organisation.keptProfiles()}, {"agentStatuses", organisation.keptAgentStatuses()}};
    const std::filesystem::path written = file.string() + ".new";
    if (std::ofstream out(written); out << plat::writeJson(kept, 2) && out.flush()) std::filesystem::rename(written, file);
}

Camera::~Camera() = default;

bool Camera::awaitPicture() {
    if (!sourceStarted.valid()) return source != nullptr;
    if (sourceStarted.get()) return true;
    error = "the RTSP source did not start";
    return false;
}

std::unique_ptr<Camera> startCamera() {
    auto camera = std::make_unique<Camera>();
    if (!testsupport::RtspSource::available()) {
        camera->error = "the RTSP server program or GStreamer's encoders are not installed";
        return camera;
    }
    const uint16_t port = testsupport::freeTcpPort();
    if (!port) {
        camera->error = "no free port for the RTSP source";
        return camera;
    }
    const testsupport::RtspSource::Options picture{.width = 640, .height = 360, .port = port};
    camera->source = std::make_unique<testsupport::RtspSource>(picture);
    camera->url = "rtsp://127.0.0.1:" + std::to_string(port) + picture.path;
    camera->device = std::make_unique<testsupport::OnvifCamera>(
        testsupport::OnvifCamera::Options{.token = "Profile_1", .streamUrl = camera->url});
    if (!camera->device->start()) {
        camera->error = "the ONVIF camera did not start: " + camera->device->error();
        camera->device.reset();
        camera->source.reset();
        return camera;
    }
    camera->sourceStarted = std::async(std::launch::async, [source = camera->source.get()] {
        const bool started = source->start();
        if (!started) std::fprintf(stderr, "the RTSP source did not start: %s\n", source->error().c_str());
        return started;
    });
    return camera;
}

void pointAt(const Camera& camera, plat::Value& settings) {
    if (camera.device) settings["OnvifProbeTarget"] = camera.device->probeTarget();
}

}  // namespace demo
