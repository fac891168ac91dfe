#pragma once
// One person of the organisation's company directory: ids, names, phones,
// e-mail, head-image path, transfer phone, devices and groups, with the
// display titles the name fields and rows ask of any user. Built from a
// user object of the service's replies, or made empty as a placeholder for
// a number the directory does not know and filled through the fields.
//
// Absent differs from empty: an absent phone was never sent, an empty one
// was sent as null. Main thread only (REST completions and views).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/engine/ChatIcons.h"
#include "platform/core/Value.h"
#include "platform/ui/Image.h"
#include "store/DirectoryUserRecord.h"
#include "uikit/text/OVMutableAttributedString.h"
#include "uikit/text/OVNameTextFieldSources.h"

namespace lumoro {

class lumDirectoryGroup;
class lumUserEndpoint;
class lumRestfulAPI;

class lumDirectoryUser : public DirectoryUserRecord,
                         public OVNameDirectoryUser,
                         public std::enable_shared_from_this<lumDirectoryUser> {
public:
    using Text = std::optional<std::string>;
    using TitlePtr = std::shared_ptr<OVMutableAttributedString>;
    // The kind every directory user has: none of the chat schema's users.
    static constexpr int32_t kDirectoryKind = 5;
    static constexpr size_t kShortNameLength = 30;

    bool imageLoaded = false;
    bool isSelect = false;
    int32_t ID = 0;
    Text firstname, lastname, lumUserId_, department, headimage_, title, displayname;
    Text ext, phone, mobile, lumorophone, email_;
    std::optional<plat::Value> contactInfo;
    std::optional<std::vector<plat::Value>> phones;
    std::optional<std::vector<plat::Value>> emails;
    Text acfp_phone, acfp_flag;
    std::shared_ptr<lumUserEndpoint> endpoint;
    std::optional<std::vector<std::shared_ptr<lumDirectoryGroup>>> userGroups;

    // Every field absent, `userGroups` too.
    lumDirectoryUser() = default;
    // Read from a user object (none: every field absent, an empty group list).
    static std::shared_ptr<lumDirectoryUser> initWithDictionary(const plat::Value* user);
    static std::shared_ptr<lumDirectoryUser> decodeDirectoryUserFromDictionary(const plat::Value& user) {
        return initWithDictionary(&user);
    }

    // DirectoryUserRecord / OVNameDirectoryUser
    std::string lumUserId() const override { return lumUserId_.value_or(""); }
    // The same without a copy.
    const std::string& lumUserIdText() const {
        static const std::string none;
        return lumUserId_ ? *lumUserId_ : none;
    }
    // "first last", then " (display name)" when there is a display name.
    std::string getName() const override;
    std::optional<std::string> headimage() const override { return headimage_; }
    // The first present of the in-house number, the phone and the mobile,
    // else the extension.
    std::optional<std::string> getPhone() const override;
    std::optional<std::string> email() const override { return email_; }

    // The same with the family name first.
    std::string getUSName() const;
    const Text& getHeadImageFilename() const { return headimage_; }

    // The picture: the placeholder "TabIconContacts" at once when there is
    // no path or it is not cached yet (the download reaches `completion`
    // later), or the cached picture, also handed to `completion` first.
    plat::ImagePtr getHeadImage(std::function<void(plat::ImagePtr)> completion);

    // Presence: replaces the endpoint with one read from the object.
    void setUserEndpointStatusWithDictionary(const plat::Value& endpoint);
    // Asks the service for this user's own device states; the completion
    // gets false on a transport error or a status other than "ok".
    void getUserEndpointStatus(lumRestfulAPI& api, std::function<void(bool)> completion);

    // ---- Display names and titles ----
    int32_t type();
    void setType(int32_t type) { dType_ = type; }
    int32_t rebuildType();
    void rebuildNames();
    const TitlePtr& dialogTitle() const { return dialogTitle_; }
    const TitlePtr& dialogTitleEncrypted() const { return dialogTitleEncrypted_; }
    const TitlePtr& chatInfoTitle() const { return chatInfoTitle_; }
    const TitlePtr& titleForMessage() const { return titleForMessage_; }
    const TitlePtr& encryptedTitleForMessage() const { return encryptedTitleForMessage_; }
    const Text& fullName() const { return fullName_; }
    // "+phone" in international form, or "User.Hidden" without a phone.
    std::string phoneWithFormat() const;
    // The trimmed first name, else the last name, else "User.Deleted"; one
    // line, at most 30 characters.
    std::string dialogFullName() const;

private:
    std::optional<int32_t> dType_;
    TitlePtr dialogTitle_, dialogTitleEncrypted_, chatInfoTitle_, titleForMessage_, encryptedTitleForMessage_;
    Text fullName_;
};

using lumDirectoryUserPtr = std::shared_ptr<lumDirectoryUser>;

// The first `units` UTF-16 units of a UTF-8 text, never cut inside a character.
std::string cutToUtf16Units(const std::string& text, size_t units);

}  // namespace lumoro
