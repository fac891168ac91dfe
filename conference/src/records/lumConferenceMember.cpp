/*
 * Builds conference members from directory users, contacts, cards, bare numbers or service JSON,
 * and writes them back as JSON or as a record for the REST service. A picture is either handed
 * over ready-made or noted as an account id, which is looked up in the store when the picture is
 * first asked for. The new-member flag decides whether saving adds or updates, and a successful
 * add clears it. Account ids are plain texts, and their first digits tell whether they belong to
 * the service.
 */
#include "conference/lumConferenceMember.h"

#include <string_view>

#include "ConferenceJson.h"
#include "conference/ConferenceContext.h"
#include "conference/links/PersonContactRecord.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "store/DirectoryUserRecord.h"
#include "store/lumBizcardRecord.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

using conference_json::putWhenPresent;
using conference_json::replyMessage;
using conference_json::statusOk;

// Compares with fixed characters, so the result does not depend on the locale, and bytes above 127
// are no problem as they would be for std::isspace.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The first element's value under `key`, for a list of objects; none for an empty list.
std::optional<std::string> firstEntry(const plat::Value& list, const char* key) {
    if (!list.is_array() || list.empty()) return std::nullopt;
    return conference_json::optionalTextOf(list.front(), key);
}

// One entry of the service's member object into its field; other keys are left alone.
void readEntry(lumConferenceMember& member, std::string_view key, const plat::Value& value) {
    using conference_json::integerFrom;
    using conference_json::textFrom;
    // Integer keys go through integerFrom and text keys through textFrom, so a value of the wrong
    // type resets its field to 0 or empty instead of failing the whole member.
    if (key == "id") member.ID = integerFrom(value);
    else if (key == "conf_id") member.conferenceId = integerFrom(value);
    else if (key == "user_id") member.userid = integerFrom(value);
    else if (key == "group_uuid") member.groupUUID = textFrom(value);
    else if (key == "lumoro_id") member.lumUserId = textFrom(value);
    else if (key == "display_name") member.displayName = textFrom(value);
    else if (key == "head_image") member.headImage = textFrom(value);
    else if (key == "phone_number") member.phoneNumber = textFrom(value);
    else if (key == "email") member.email = textFrom(value);
}

// Filled by position: group, account, name, picture, phone, email. The order must match the
// record's declaration.
ConferenceMemberRecord postedRecord(const lumConferenceMember& m) {
    return {m.groupUUID.value_or(""),   m.lumUserId.value_or(""),   m.displayName.value_or(""),
            m.headImage.value_or(""), m.phoneNumber.value_or(""), m.email.value_or("")};
}

}  // namespace

lumConferenceMember::lumConferenceMember() : isInConference(true) {}

lumConferenceMemberPtr lumConferenceMember::initWithDirectoryUser(const DirectoryUserRecord& user) {
    auto made = std::make_shared<lumConferenceMember>();
    lumConferenceMember& member = *made;
    member.lumUserId = user.lumUserId();
    member.displayName = user.getName();
    member.headImage = user.headimage();
    member.phoneNumber = user.getPhone();
    member.email = user.email();
    // Only notes the account; the store is read when userheadImage() is first called.
    member.takeHeadImageOf(user.lumUserId());
    return made;
}

// Company contacts take phone and email from their directory user, if there is one. Other contacts
// use the first entry of their own phone and email lists and keep the abid, by which isSamePerson
// later recognises them.
lumConferenceMemberPtr lumConferenceMember::initWithBizcardPersonContact(const PersonContactRecord& contact) {
    auto made = std::make_shared<lumConferenceMember>();
    lumConferenceMember& member = *made;
    member.ID = contact.ID();
    member.lumUserId = contact.lumoroid();
    member.displayName = contact.name();
    member.headImage = contact.headimage();
    // The contact brings its own picture, so no account is noted and userheadImage() will not
    // consult the store.
    member.setUserheadImage(contact.picture());
    if (contact.isCompany()) {
        if (auto user = contact.user()) {
            member.phoneNumber = user->getPhone();
            member.email = user->email();
        }
        member.isNativeMember = false;
    } else {
        // Without a first phone entry phoneNumber is left untouched. A phone made only of blanks
        // is trimmed to a present, empty text.
        if (auto phone = firstEntry(contact.phones(), "phone")) member.phoneNumber = trimmed(*phone);
        member.email = firstEntry(contact.emails(), "email");
        member.isNativeMember = true;
        member.abid = contact.abid();
    }
    return made;
}

// No picture and no account are noted here, so userheadImage() has nothing to load until one of
// them is set.
lumConferenceMemberPtr lumConferenceMember::initWithBizcard(const lumBizcardRecord& card) {
    auto made = std::make_shared<lumConferenceMember>();
    lumConferenceMember& member = *made;
    member.lumUserId = card.lumUserId.value_or("");
    member.displayName = card.displayName;
    member.headImage = card.headImage;
    return made;
}

// The number doubles as account id and display name, so lookups by lumUserId find this caller by
// the number.
lumConferenceMemberPtr lumConferenceMember::initWithPhoneOnlyCaller(const std::string& number) {
    auto made = std::make_shared<lumConferenceMember>();
    lumConferenceMember& member = *made;
    member.lumUserId = number;
    member.displayName = number;
    member.phoneNumber = number;
    member.headImage = std::string();
    return made;
}

// A member counts as new unless the object carries a positive id: {"id": 7} gives an existing
// member, while {"id": 0} or no id gives a new one. Without a "lumoro_id" the member is marked
// native. An argument that is not an object gives a new, native member with empty texts.
lumConferenceMemberPtr lumConferenceMember::initWithDictionary(const plat::Value& object) {
    auto made = std::make_shared<lumConferenceMember>();
    lumConferenceMember& member = *made;
    member.isNewMember = true;
    // A key the object lacks reads as 0 or the empty text. The object's own
    // entries are read in one pass: a reply lists hundreds of members.
    for (Text* text : {&member.groupUUID, &member.lumUserId, &member.displayName, &member.headImage,
                       &member.phoneNumber, &member.email})
        *text = std::string();
    if (object.is_object())
        for (const auto& entry : object.items()) readEntry(member, entry.key(), entry.value());
    if (member.ID > 0) member.isNewMember = false;
    // The dereference is sound because the loop above gave lumUserId a value and readEntry only
    // replaces it with another text.
    member.takeHeadImageOf(*member.lumUserId);
    member.isNativeMember = member.lumUserId->empty();
    return made;
}

// All six keys are written, with absent texts as empty ones. getConfMemberDictionary leaves absent
// texts out instead.
plat::Value lumConferenceMember::encodeToDictionary() const {
    return plat::Value{{"group_uuid", groupUUID.value_or("")},     {"lumoro_id", lumUserId.value_or("")},
                       {"display_name", displayName.value_or("")}, {"head_image", headImage.value_or("")},
                       {"phone_number", phoneNumber.value_or("")}, {"email", email.value_or("")}};
}

plat::Value lumConferenceMember::getConfMemberDictionary() const {
    plat::Value object = plat::Value::object();
    object["conference_id"] = conferenceId;
    putWhenPresent(object, "group_uuid", groupUUID);
    putWhenPresent(object, "display_name", displayName);
    putWhenPresent(object, "head_image", headImage);
    putWhenPresent(object, "lumoro_id", lumUserId);
    putWhenPresent(object, "phone_number", phoneNumber);
    putWhenPresent(object, "email", email);
    return object;
}

bool lumConferenceMember::isMyOwn() const {
    auto own = ConferenceContext::current().store->getCallId();
    return own && lumUserId && *lumUserId == *own;
}

// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that does not scan the rest: "788123" passes, "1788" does not.
bool lumConferenceMember::beginsWithServicePrefix(const Text& accountId) {
    if (!accountId) return false;
    return accountId->rfind("788", 0) == 0 || accountId->rfind("799", 0) == 0;
}

bool lumConferenceMember::isLumoroMember() const { return beginsWithServicePrefix(lumUserId); }

// The contact's kind chooses the key: company contacts compare ID, the others compare abid,
// because the two kinds are numbered apart in initWithBizcardPersonContact.
bool lumConferenceMember::isSamePerson(const PersonContactRecord& contact) const {
    return contact.isCompany() ? contact.ID() == ID : contact.abid() == abid;
}

plat::ImagePtr lumConferenceMember::defaultPicture() {
    // Loaded on the first call and then shared by all members.
    static const plat::ImagePtr picture = imageNamed("icon_chat_list_default_photo");
    return picture;
}

namespace {

// Absent data, empty data and bytes that do not decode as an image all end in the default picture.
plat::ImagePtr pictureFrom(const std::optional<Blob>& data) {
    if (data && !data->empty())
        if (auto picture = plat::Image::fromData(std::string(data->begin(), data->end()))) return picture;
    return lumConferenceMember::defaultPicture();
}

}  // namespace

// Asks the store on each call and keeps nothing; userheadImage() is the one that remembers its
// result.
plat::ImagePtr lumConferenceMember::getMemberHeadImage(const std::string& accountId) {
    return pictureFrom(ConferenceContext::current().store->getUserHeadImage(accountId));
}

// Drops the picture held so far and defers the new lookup, so that building a long member list
// costs no store reads.
void lumConferenceMember::takeHeadImageOf(const std::string& accountId) {
    picture_.reset();
    pictureAccount_ = accountId;
}

// Loads at most once for each noted account. Clearing the account afterwards marks the lookup as
// done. With neither a picture nor an account the result is null, not the default picture.
plat::ImagePtr lumConferenceMember::userheadImage() const {
    if (!picture_ && pictureAccount_) {
        sqlBase* store = ConferenceContext::current().store;
        picture_ = store ? pictureFrom(store->getUserHeadImage(*pictureAccount_)) : defaultPicture();
        pictureAccount_.reset();
    }
    return picture_;
}

void lumConferenceMember::setUserheadImage(plat::ImagePtr picture) {
    picture_ = std::move(picture);
    // A pending lookup is cancelled, otherwise passing a null picture would let the next read
    // fetch the earlier account's image.
    pictureAccount_.reset();
}

// The card folders keep no pictures readable here, so every member shows the
// default picture until the directory's cache has one (getMemberHeadImage).
plat::ImagePtr lumConferenceMember::getHeadNSImage() const { return defaultPicture(); }

void lumConferenceMember::setParam(const std::string& key, plat::Value value) {
    if (!paramDict) paramDict = plat::Value::object();
    (*paramDict)[key] = std::move(value);
}

std::optional<plat::Value> lumConferenceMember::getParam(const std::string& key) const {
    // A key that was stored with a null value still returns that value; nullopt means the key is
    // not there.
    if (!paramDict || !paramDict->contains(key)) return std::nullopt;
    return paramDict->at(key);
}

// The record is copied from the fields before the request, so later edits to the member do not
// affect it. The true returned here means only that a request was made; the outcome reaches the
// completion, which may be empty.
bool lumConferenceMember::save(Completion completion) {
    lumRestfulAPI& api = *ConferenceContext::current().api;
    ConferenceMemberRecord record = postedRecord(*this);
    if (isNewMember) {
        api.webAddConferenceMember(record, [self = shared_from_this(), completion](const plat::Value& reply,
                                                              const std::optional<RestError>& error) {
            if (error) {
                LUM_LOG_ERROR("Call webAddConferenceMember error, %s ", error->message.c_str());
                if (completion) completion(false);
            } else if (statusOk(reply)) {
                // Changes the flag only on success, so a failed add is tried as an add again. This
                // write is why the callback holds the member; the update callback below touches no
                // member state and holds only the completion.
                self->isNewMember = false;
                if (completion) completion(true);
            } else {
                LUM_LOG_ERROR("Call webAddConferenceMember failed, %s ", replyMessage(reply).c_str());
                if (completion) completion(false);
            }
        });
        return true;
    }
    api.webUpdateConferenceMember(record, [completion](const plat::Value& reply,
                                                       const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_ERROR("Call webUpdateConferenceMember error, %s ", error->message.c_str());
            if (completion) completion(false);
        } else if (statusOk(reply)) {
            LUM_LOG_INFO("Call webUpdateConferenceMember successful ");
            if (completion) completion(true);
        } else {
            LUM_LOG_ERROR("Call webUpdateConferenceMember failed, %s ", replyMessage(reply).c_str());
            if (completion) completion(false);
        }
    });
    return true;
}

}  // namespace lumoro
