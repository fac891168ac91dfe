/*
 * Turns the company directory reply into linked users, groups, memberships and devices, and lays
 * endpoint statuses over those users. The lists and dictionaries share the same user and group
 * objects, so a status set through one is seen through the others. Users and groups must be read
 * before memberships, because a membership is resolved through the id dictionaries those two steps
 * fill. A list the reply lacks is skipped, and readMemberships and applyCompanyEndpointStatus test
 * for the dictionary they need.
 */
#include "directory/model/lumCompanyDirectory.h"

#include <unordered_set>

#include "JsonFields.h"
#include "directory/records/PresenceIcon.h"
#include "directory/model/ChatUserPresence.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {

using namespace directoryjson;

// Hands back an object in every case: a reply without a "response" object gives an empty
// directory, not null.
std::shared_ptr<lumCompanyDirectory> lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(
    const plat::Value& reply) {
    auto directory = std::make_shared<lumCompanyDirectory>();
    const plat::Value* response = objectMember(reply, "response");
    if (!response) return directory;
    if (const plat::Value* organisation = objectMember(*response, "organization")) {
        const std::pair<Text*, const char*> texts[] = {
            {&directory->name, "name"},   {&directory->orgDescription, "description"}, {&directory->phone, "phone"},
            {&directory->fax, "fax"},     {&directory->conference, "conference"},      {&directory->street, "street"},
            {&directory->city, "city"},   {&directory->province, "province"},          {&directory->zipcode, "zipcode"}};
        for (const auto& [field, key] : texts) *field = textOrEmpty(*organisation, key);
    }
    if (const plat::Value* list = listMember(*response, "users")) directory->readUsers(*list);
    if (const plat::Value* list = listMember(*response, "groups")) directory->readGroups(*list);
    if (const plat::Value* list = listMember(*response, "usergroups")) directory->readMemberships(*list);
    if (const plat::Value* list = listMember(*response, "devices")) {
        // Made before the loop, so a list that was sent but is empty still leaves an empty
        // container behind.
        directory->devices.emplace();
        for (const auto& device : *list) directory->devices->push_back(lumDirectoryDevice::decodeDeviceFromDictionary(device));
    }
    return directory;
}

void lumCompanyDirectory::readUsers(const plat::Value& list) {
    users.emplace();
    usersDictionary.emplace();
    usersLumoroIdDictionary.emplace();
    usersExtDictionary.emplace();
    users->reserve(list.size());
    size_t withoutId = 0;
    for (const auto& element : list) {
        auto user = lumDirectoryUser::decodeDirectoryUserFromDictionary(element);
        // A user without an id is counted but kept. Such users share the empty key in
        // usersLumoroIdDictionary, where the last one read wins, while `users` holds them all.
        if (user->lumUserId().empty()) ++withoutId;
        (*usersDictionary)[user->ID] = user;
        (*usersLumoroIdDictionary)[user->lumUserId()] = user;
        // Users without an extension get no entry here; of two with the same extension, the later
        // in the list is found.
        if (user->ext) (*usersExtDictionary)[*user->ext] = user;
        users->push_back(std::move(user));
    }
    if (withoutId > 0) LUM_LOG_WARN("the company directory holds %zu entries without a user id", withoutId);
}

void lumCompanyDirectory::readGroups(const plat::Value& list) {
    flatGroups.emplace();
    topLevelGroups.emplace();
    groupsDictionary.emplace();
    for (const auto& element : list) {
        auto group = lumDirectoryGroup::decodeDirectoryGroupDictionary(element);
        (*groupsDictionary)[group->id] = group;
        // Parent id 0 marks a root. A group whose parent id is not in the list ends up in
        // flatGroups only: it is neither a root nor anyone's child.
        if (group->parent_group_id == 0) topLevelGroups->push_back(group);
        flatGroups->push_back(std::move(group));
    }
    // Linking waits until the whole list is read, since a child may come before its parent.
    linkGroups();
}

// True when `group` is met walking up the parents from the group of
// `startId`: linking it there would make it its own ancestor.
bool lumCompanyDirectory::isAncestor(const lumDirectoryGroup& group, int32_t startId) const {
    // Ends the walk when the parents form a ring that `group` is not part of. With 5 under 6 and 6
    // under 5, a walk for group 7 starting at 5 visits 5 and 6, meets 5 again and returns false,
    // so 7 is linked under 5.
    std::unordered_set<int32_t> seen;
    for (int32_t id = startId; id != 0 && seen.insert(id).second;) {
        const auto found = groupsDictionary->find(id);
        if (found == groupsDictionary->end()) return false;
        if (found->second.get() == &group) return true;
        id = found->second->parent_group_id;
    }
    return false;
}

void lumCompanyDirectory::linkGroups() {
    for (const auto& group : *flatGroups) {
        if (group->parent_group_id == 0) continue;
        const auto parent = groupsDictionary->find(group->parent_group_id);
        if (parent == groupsDictionary->end()) continue;
        // With 5 under 6 and 6 under 5, linking 5 walks 6, then 5, and finds itself; linking 6
        // fails in the same way. Both stay in flatGroups without a parent link. A group that names
        // itself as parent is caught at the first step.
        if (isAncestor(*group, group->parent_group_id)) {
            LUM_LOG_WARN("directory group %d is its own ancestor: not linked under %d", group->id,
                         group->parent_group_id);
            continue;
        }
        parent->second->addChildGroup(group);
    }
}

void lumCompanyDirectory::readMemberships(const plat::Value& list) {
    if (!usersDictionary || !groupsDictionary) return;
    for (const auto& membership : list) {
        const auto group = groupsDictionary->find(integer(membership, "group_id"));
        const auto user = usersDictionary->find(integer(membership, "user_id"));
        // Both ends must be known, or the row is skipped; the link is then made in both
        // directions.
        if (group == groupsDictionary->end() || user == usersDictionary->end()) continue;
        user->second->userGroups->push_back(group->second);
        group->second->addGroupUser(user->second);
    }
}

bool lumCompanyDirectory::applyCompanyEndpointStatus(const plat::Value& reply) {
    const plat::Value* response = objectMember(reply, "response");
    // A missing status also differs from "ok", so it counts as a failure.
    if (!response || text(*response, "status") != "ok") {
        LUM_LOG_ERROR("Call getPbxOrgPhoneStatus failed, %s ", textOrEmpty(reply, "message").c_str());
        return false;
    }
    const plat::Value* endpoints = listMember(*response, "endpoints");
    // An "ok" reply with nothing to apply is still a success; the chat users are then left as they
    // are.
    if (!endpoints || !usersLumoroIdDictionary) return true;
    ChatUserPresence presence;
    for (const auto& endpoint : *endpoints) {
        const auto id = text(endpoint, "lumoro_id");
        if (!id) continue;
        const auto user = usersLumoroIdDictionary->find(*id);
        if (user == usersLumoroIdDictionary->end()) continue;
        user->second->setUserEndpointStatusWithDictionary(endpoint);
        // The icon is worked out from the endpoint just set, so this must follow that call.
        // Whatever is not the offline icon counts as present.
        presence[*id] = presenceIconName(user->second->endpoint.get()) != "icon_offline";
    }
    applyToChatUsers(presence);
    return true;
}

void lumCompanyDirectory::getCompanyEndpointStatus(lumRestfulAPI& api, const std::string& callId,
                                                   std::function<void(bool)> completion) {
    // The directory may go at logout before the reply: the reply then changes nothing.
    std::weak_ptr<lumCompanyDirectory> weak = weak_from_this();
    api.getPbxOrgPhoneStatus(callId, [weak, completion](const plat::Value& reply, const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("Call getPbxOrgPhoneStatus error, %s ", error->message.c_str());
            if (completion) completion(false);
            return;
        }
        // The strong reference keeps the directory alive while the reply is applied.
        auto self = weak.lock();
        if (!self) return;
        const bool ok = self->applyCompanyEndpointStatus(reply);
        if (completion) completion(ok);
    });
}

}  // namespace lumoro
