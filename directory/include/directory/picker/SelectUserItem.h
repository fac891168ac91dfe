#pragma once
// The row item of one directory user in the user picker (and, as the base
// of the contacts list's item, in the contacts tab): the name line, the id
// and extension line, and where the row view puts avatar and texts with and
// without the check button. One user is one row: the hash comes from the
// user's account id. In its own namespace: the compose flows' own row item
// of a picked user (conference/compose) has the same name.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"
#include "uikit/lists/OVRowItem.h"

namespace lumoro {

class lumDirectoryUser;

namespace picker {

class SelectUserItem : public OVRowItem {
public:
    explicit SelectUserItem(std::shared_ptr<lumDirectoryUser> user);

    // The item's hash for a user (its account id); never the search row's.
    static uint64_t hashOf(const lumDirectoryUser& user);
    uint64_t hash() override;
    std::any itemForHash() const override { return lumUser; }
    // A new, unchecked item for the same user.
    std::shared_ptr<SelectUserItem> copy() const;

    // "first last" with " (display name)"; "id Ext:ext", or the id alone.
    static std::string titleOf(const lumDirectoryUser& user);
    static std::string lastSeenOf(const lumDirectoryUser& user);

    std::shared_ptr<lumDirectoryUser> lumUser;
    bool isSelected = false;
    std::string title, lastSeen;
    double rightBorderMargin = 23;
    // Origins in the row's own coordinates (bottom-left, y up), with the
    // check button and without it.
    plat::Point lastSeenPoint{97, 8}, titlePoint{97, 25}, avatarPoint{50, 7};
    plat::Point noSelectLastSeenPoint{67, 8}, noSelectTitlePoint{67, 26}, noSelectAvatarPoint{23, 7};
};

using SelectUserItemPtr = std::shared_ptr<SelectUserItem>;

}  // namespace picker

// The search row's item: the one hash no user row takes.
class SelectUsersSearchItem : public OVRowItem {
public:
    static constexpr uint64_t kHash = ~uint64_t(0);
    uint64_t hash() override { return kHash; }
};

}  // namespace lumoro
