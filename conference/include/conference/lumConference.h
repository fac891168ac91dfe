#pragma once
// The client's record of one conference of the service: the PBX room (room
// name, dial-in number, host and guest access codes), the web conference
// record the service keeps for it (ids, owner, shown name, group id,
// password, type, recurrence, video flag) and the ordered member list. The
// group id is also the id of the conference's chat group.
//
// Records come from the creation flow, from the service's JSON
// (decodeConfAndMembersFromDictionary), from a row of the local store
// (initWithRow) and from the conference screens, which change and save them.
// They are shared by pointer between screens; save() keeps the record alive
// until its replies. Text fields are optional: absent differs from empty.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conference/lumConferenceMember.h"
#include "platform/core/Value.h"
#include "platform/ui/Image.h"
#include "store/ConferenceRow.h"

namespace lumoro {

class lumConference;
using lumConferencePtr = std::shared_ptr<lumConference>;

class lumConference : public std::enable_shared_from_this<lumConference> {
public:
    using Text = std::optional<std::string>;
    using Completion = std::function<void(bool success)>;
    using MemberList = std::vector<lumConferenceMemberPtr>;

    int32_t ID = 0;  // the web conference record's id; 0 until the service gives one
    int32_t user_id = 0;
    int32_t org_id = 0;
    int32_t conf_id = 0;
    int32_t createTime = 0;  // set for records read from the local store
    Text lumUserID;          // the owner's account id
    Text confName;
    Text serverConfName;  // the PBX room
    Text hostAccess;
    Text guestAccess;
    Text dialInNumber;
    Text groupUuid;
    Text confType;
    Text password;
    int32_t recurring = 0;
    Text recurringType;
    Text recurringDate;
    int32_t status = 0;
    int32_t isOwner = 0;
    std::optional<MemberList> confMembers;
    std::optional<MemberList> deleteConfMembers;
    int32_t hasRead = 0;
    bool isNew = true;  // not yet at the web conference store: save() creates it
    bool hasVideo = false;

    // Every text empty, new, no members.
    static lumConferencePtr init();
    static lumConferencePtr initWithNewUUID(const std::string& groupUuid);
    // From a row of the conference or group-chat table: name, group id,
    // password, owner and time; the other texts absent, not new.
    static lumConferencePtr initWithRow(const ConferenceRow& row);
    // From the service's conference object; never fails (defaults instead).
    static lumConferencePtr decodeConfAndMembersFromDictionary(const plat::Value& conference);

    // The row the local store keeps (password to the secret store).
    ConferenceRow toRow() const;

    // The conference object of invitation messages: no members, no video flag.
    plat::Value encodeToDictionary() const;
    plat::Value encodeToDictionaryWithOwnerOnly() const;
    plat::Value encodeToDictionaryWithAllMembers();
    // {"conference": ...} as JSON text; none when the writer fails (logged).
    std::optional<std::string> encodeConferenceAndMembersToString();
    std::optional<std::string> encodeConferenceAndOwnerToString() const;

    const std::optional<MemberList>& getConfMembers() const { return confMembers; }
    lumConferenceMemberPtr getConfMember(const std::string& accountId) const;
    lumConferenceMemberPtr addConfMember(const plat::Value& memberDictionary);
    lumConferenceMemberPtr getOwnerMember() const;
    std::string getOwnerDisplayname() const;
    bool isMyConf() const;
    MemberList getOtherMembers() const;
    std::vector<std::string> getConfMembersPhoneNum() const;
    plat::ImagePtr getConferenceMemberHeadImage(const std::string& accountId) const;
    // Replaces the list by the given members less duplicates; kept ones are marked new.
    void updateSelectedMembers(const MemberList& members);

    // Creates or updates the record at the web conference store, then posts
    // the member list; answers true at once, the completion tells the outcome.
    bool save(Completion completion);
    bool saveMembers(Completion completion);
    // Every absent text among the eleven becomes empty.
    void checkVariableForNull();

    static constexpr int kGroupUuidLength = 16;

private:
    void forEachText(const std::function<void(Text&)>& visit);
    static bool isDuplicate(const lumConferenceMember& kept, const lumConferenceMember& candidate);
};

}  // namespace lumoro
