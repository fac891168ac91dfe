#pragma once
// One person as a contact: names, labelled phones, mail addresses, ids and,
// for a colleague, the directory user. The call screen's transfer builds
// one for the party a call goes to. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/Image.h"

namespace lumoro {

class lumDirectoryUser;

struct personContact4 {
    using Text = std::optional<std::string>;
    Text name, firstname, lastname;
    // One object per number: "phone" and "label"; absent until set.
    std::optional<std::vector<plat::Value>> phones;
    std::optional<std::vector<std::string>> emails;
    Text lumoroid;
    bool isCompany = false;
    Text headimage;
    plat::ImagePtr picture;
    Text contactabid, bizcarduuid;
    int32_t ID = 0;
    int32_t abid = 0;
    bool selected = false;
    std::shared_ptr<lumDirectoryUser> user;

    // A colleague: `user` set, `name` its name.
    static personContact4 forUser(const std::shared_ptr<lumDirectoryUser>& user);
    // An outside number: one phone labelled "home", the number as `name`.
    static personContact4 forNumber(const std::string& number);
};

}  // namespace lumoro
