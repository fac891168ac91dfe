#pragma once
// The row item of one conversation of the dialog list: the dialog with its
// directory user and conference, and what its row draws: the last-message
// line, the date line, the unread text with its measured size. Every item
// refreshes its unread text on DIALOG_BADGE_UNREADCOUNT_CHANGED.
//
// A list holds thousands of items and draws a screenful, so the texts are
// made when first asked for (by the row's view), and only from then on does
// the item follow the unread notices: an item made later reads the count
// as it is then.
//
// Its identity is the dialog's date, kind, user and other party's id, so
// two group chats or conferences of one second stay two rows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "schema/Schema.h"
#include "store/DirectoryUserRecord.h"
#include "uikit/lists/OVRowItem.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

class lumConference;

class DialogTableItem : public OVRowItem {
public:
    explicit DialogTableItem(std::shared_ptr<TL_conversation> dialog);
    ~DialogTableItem() override;
    static std::shared_ptr<DialogTableItem> initWithDialogItem(const std::shared_ptr<TL_conversation>& dialog);

    // Recomputes the texts; with `event` the row is redrawn.
    void notificationChangeMessage(bool event);
    void generateDate();
    void notificationChangeUnreadCount(bool event);

    // Whether a row drawn for `other` shows just what one drawn for this item
    // does: kind, title, texts and badge. A one-to-one row of a group, whose
    // name the service gives each item anew, never counts as the same.
    bool looksLike(DialogTableItem& other);

    std::string itemKey() const;
    uint64_t hash() override;

    const std::shared_ptr<TL_conversation>& dialog() const { return dialog_; }
    const std::shared_ptr<const DirectoryUserRecord>& lumUser() const { return lumUser_; }
    const std::shared_ptr<lumConference>& conference() const { return conference_; }
    int32_t wType() const { return wType_; }
    bool isRead() const { return isRead_; }
    bool isNotRead() const { return isNotRead_; }
    const std::shared_ptr<OVMutableAttributedString>& messageText();
    const std::shared_ptr<OVMutableAttributedString>& date();
    const std::shared_ptr<OVMutableAttributedString>& writeAttributedString();
    plat::Size dateSize() const { return dateSize_; }
    void setDateSize(plat::Size size) { dateSize_ = size; }
    const std::optional<std::string>& unreadTextCount();
    plat::Size unreadTextSize();

    // The group name the service gave this item's group chat (asked once).
    const std::optional<std::string>& groupName() const { return groupName_; }
    void setGroupName(std::string name) { groupName_ = std::move(name); }
    bool groupNameAsked() const { return groupNameAsked_; }
    void setGroupNameAsked() { groupNameAsked_ = true; }

    // The badge's text of an unread count: none for 0, the count up to 999,
    // then the short form ("1K").
    static std::optional<std::string> unreadText(int32_t count);

private:
    // Makes the texts and starts following the unread notices, once.
    void makeTexts();

    std::weak_ptr<DialogTableItem> self_;
    bool textsMade_ = false;
    std::shared_ptr<TL_conversation> dialog_;
    std::shared_ptr<const DirectoryUserRecord> lumUser_;
    std::shared_ptr<lumConference> conference_;
    int32_t wType_ = 0;
    bool isRead_ = true;
    bool isNotRead_ = false;
    std::shared_ptr<OVMutableAttributedString> messageText_, date_, write_;
    plat::Size dateSize_;
    std::optional<std::string> unreadTextCount_;
    plat::Size unreadTextSize_;
    std::optional<std::string> groupName_;
    bool groupNameAsked_ = false;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};

using DialogTableItemPtr = std::shared_ptr<DialogTableItem>;

}  // namespace lumoro
