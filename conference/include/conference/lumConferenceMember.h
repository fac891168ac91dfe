#pragma once
// One member of a conference: a directory user, a contact, a card owner or a
// caller known only by a number. It gives the dictionary posted in the
// conference's member list and the one of the conference JSON text, loads
// its picture, and can add or update itself at the web conference store.
//
// Text fields are optional: absent differs from empty. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/Image.h"

namespace lumoro {

class DirectoryUserRecord;
class PersonContactRecord;
struct lumBizcardRecord;

class lumConferenceMember;
using lumConferenceMemberPtr = std::shared_ptr<lumConferenceMember>;

// Members are shared: made by the factories below and kept by pointer.
class lumConferenceMember : public std::enable_shared_from_this<lumConferenceMember> {
public:
    using Text = std::optional<std::string>;
    using Completion = std::function<void(bool success)>;

    int32_t ID = 0;            // the member's record at the service; 0 while not stored there
    int32_t conferenceId = 0;  // read as "conf_id", written as "conference_id"
    Text groupUUID;
    int32_t userid = 0;
    int32_t abid = 0;  // the address-book person the member was made from
    Text lumUserId;    // the account id, or the number of a member known only by it
    Text ext;
    Text displayName;
    Text headImage;  // the head image's file name
    Text phoneNumber;
    Text email;
    std::optional<plat::Value> paramDict;
    bool isNativeMember = false;  // no service account: reached by its number
    bool isNewMember = false;     // not yet at the web conference store: save() adds it
    int32_t status = 0;
    bool isInConference = false;

    lumConferenceMember();

    static lumConferenceMemberPtr initWithDirectoryUser(const DirectoryUserRecord& user);
    static lumConferenceMemberPtr initWithBizcardPersonContact(const PersonContactRecord& contact);
    static lumConferenceMemberPtr initWithBizcard(const lumBizcardRecord& card);
    static lumConferenceMemberPtr initWithPhoneOnlyCaller(const std::string& number);
    // The service's member object; missing keys and nulls give the defaults.
    static lumConferenceMemberPtr initWithDictionary(const plat::Value& member);
    static lumConferenceMemberPtr decodeConfMemberFromDictionary(const plat::Value& member) {
        return initWithDictionary(member);
    }

    // The posted form: six keys, every one present (absent texts as "").
    plat::Value encodeToDictionary() const;
    // The conference JSON text's form: "conference_id" always, texts when present.
    plat::Value getConfMemberDictionary() const;

    Text getDisplayName() const { return displayName; }
    // The account id is the signed-in user's own number.
    bool isMyOwn() const;
    // A service account: the account id begins with "788" or "799".
    bool isLumoroMember() const;
    bool isSamePerson(const PersonContactRecord& contact) const;

    // The cached head image of that account id, else the default picture.
    static plat::ImagePtr getMemberHeadImage(const std::string& accountId);
    // The member's picture: the cached head image of its account id (read
    // and decoded on first use, so a list of many members reads only the
    // pictures it shows), the contact's picture, or the default one.
    plat::ImagePtr userheadImage() const;
    void setUserheadImage(plat::ImagePtr picture);
    plat::ImagePtr getHeadNSImage() const;
    // The picture a member without one shows.
    static plat::ImagePtr defaultPicture();

    void setParam(const std::string& key, plat::Value value);
    std::optional<plat::Value> getParam(const std::string& key) const;

    // Adds (while new) or updates the member at the web conference store;
    // answers true at once, the completion tells the outcome. The member
    // stays alive until the reply.
    bool save(Completion completion);

private:
    static bool beginsWithServicePrefix(const Text& accountId);
    // The picture becomes the cached head image of the account id, read when first asked for.
    void takeHeadImageOf(const std::string& accountId);

    mutable plat::ImagePtr picture_;
    mutable std::optional<std::string> pictureAccount_;  // whose cached head image to read on first use
};

}  // namespace lumoro
