#pragma once
// A checkable row of one chat contact: the contact's user with its full
// name in #333333, its last-seen text in #1D80CC while online and #AEAEAE
// otherwise, the small photo's location, the list's mode (the action codes
// of the new-conversation screen) and whether the row is checked. One user
// gives one row. No screen of this system lists these rows: the
// new-conversation screen lists directory users through the user picker.

#include <cstdint>
#include <memory>

#include "platform/ui/Geometry.h"
#include "schema/Schema.h"
#include "uikit/lists/OVRowItem.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

class NewConversationViewController;

class NewConversationRowItem : public OVRowItem {
public:
    static constexpr double kLongestTitle = 200;

    // `self` is the signed-in user's id, for the online test and the last-seen text.
    NewConversationRowItem(std::shared_ptr<SVContact> contact, std::shared_ptr<SVUser> user, int32_t self);

    uint64_t hash() override;
    static uint64_t hashOfUser(int32_t userId);
    bool canSelect() const { return true; }
    // The mode lets several people be chosen (1 or 3): the row shows a check box.
    bool choosesSeveral() const { return action == 1 || action == 3; }

    const std::shared_ptr<SVContact>& object() const { return object_; }
    const std::shared_ptr<SVUser>& user() const { return user_; }

    int32_t action = 0;
    bool animated = false;
    bool isChecked = false;
    OVMutableAttributedString title;
    OVMutableAttributedString lastSeen;
    std::shared_ptr<SVFileLocation> location;
    plat::Size titleSize;
    plat::Size lastSeenSize{200, 30};
    plat::Point avatarPoint{15, 8};
    plat::Point titlePoint;
    plat::Point lastSeenPoint;
    NewConversationViewController* controller = nullptr;

private:
    std::shared_ptr<SVContact> object_;
    std::shared_ptr<SVUser> user_;
};

}  // namespace lumoro
