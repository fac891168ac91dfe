#pragma once
// The organisation's directory as the service delivers it in one reply:
// the organisation record, every user, the group tree, the devices, and
// lookup maps over users and groups; and the organisation-wide presence
// that refreshes the users' devices. Built once per fetch; afterwards only
// presence changes it. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "directory/model/lumDirectoryDevice.h"
#include "directory/model/lumDirectoryGroup.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/core/Value.h"

namespace lumoro {

class lumRestfulAPI;

class lumCompanyDirectory : public std::enable_shared_from_this<lumCompanyDirectory> {
public:
    using Text = std::optional<std::string>;
    using Users = std::vector<lumDirectoryUserPtr>;
    using Groups = std::vector<lumDirectoryGroupPtr>;

    Text name, orgDescription, phone, fax, conference, street, city, province, zipcode;
    std::optional<Users> users;
    std::optional<std::vector<std::shared_ptr<lumDirectoryDevice>>> devices;
    // By ID, by account id and by extension: a later user with the same key wins.
    std::optional<std::unordered_map<int32_t, lumDirectoryUserPtr>> usersDictionary;
    std::optional<std::unordered_map<std::string, lumDirectoryUserPtr>> usersLumoroIdDictionary;
    std::optional<std::unordered_map<std::string, lumDirectoryUserPtr>> usersExtDictionary;
    std::optional<Groups> topLevelGroups;
    std::optional<Groups> flatGroups;
    std::optional<std::unordered_map<int32_t, lumDirectoryGroupPtr>> groupsDictionary;

    // Never fails: a reply without "response" gives an empty directory.
    static std::shared_ptr<lumCompanyDirectory> decodeCompanyDirectoryFromDictionary(const plat::Value& reply);

    // Asks the service for the devices of the organisation (`callId`, the
    // session's id) and gives each listed user its endpoint; the
    // completion gets false on a transport error or a status other than "ok".
    void getCompanyEndpointStatus(lumRestfulAPI& api, const std::string& callId, std::function<void(bool)> completion);
    // Applies an organisation-wide presence reply, also to the chat users
    // of the listed numbers; false when it is no "ok".
    bool applyCompanyEndpointStatus(const plat::Value& reply);

private:
    void readUsers(const plat::Value& list);
    void readGroups(const plat::Value& list);
    void linkGroups();
    bool isAncestor(const lumDirectoryGroup& group, int32_t startId) const;
    void readMemberships(const plat::Value& list);
};

using lumCompanyDirectoryPtr = std::shared_ptr<lumCompanyDirectory>;

}  // namespace lumoro
