#pragma once
// Conference objects as the service sends them, for the screen tests.

#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace conftest {

struct MemberSpec {
    std::string id;
    std::string name;
    std::string phone = {};
};

inline plat::Value memberObject(const MemberSpec& member) {
    return {{"lumoro_id", member.id}, {"display_name", member.name}, {"phone_number", member.phone},
            {"email", member.id + "@example.org"}, {"head_image", ""}, {"group_uuid", "grp-1234567890ab"}};
}

// A conference of conf_id 77 owned by `owner`, in the room "room-77" (dial-in
// "+4000", host code "1111", guest code "2222").
inline plat::Value conferenceObject(const std::string& owner, const std::vector<MemberSpec>& members,
                                    bool hasVideo = false) {
    plat::Value list = plat::Value::array();
    for (const auto& member : members) list.push_back(memberObject(member));
    return {{"conf_id", 77},
            {"conf_name", "Weekly <b>sync</b>"},
            {"group_uuid", "grp-1234567890ab"},
            {"password", "pw-77"},
            {"server_conf_name", "room-77"},
            {"host_access", "1111"},
            {"guest_access", "2222"},
            {"dialin_number", "+4000"},
            {"type", ""},
            {"has_video", hasVideo ? 1 : 0},
            {"lumoro_id", owner},
            {"members", list}};
}

}  // namespace conftest
