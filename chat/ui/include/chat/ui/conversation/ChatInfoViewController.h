#pragma once
// The information panel of a group chat: one list of the header row (the
// chat's name, picture and controls), one row per member (the signed-in
// user first, then the others by last-seen time, most recent first) with
// the member and online counts on the first, and a blank bottom row; the
// navigation bar's back button, a 400 by 200 title button that goes back,
// and Edit with "Conversation.DeleteAndExit" (normal mode, 0) or Save with
// Cancel (edit mode, 1).
//
// The list is rebuilt on every CHAT_STATUS of the shown chat, with one
// reload; a member row being removed stays busy across rebuilds. While the
// left pane's popover is open a rebuild waits, trying again each second
// (one try waits at a time) until the popover closes or the header's height
// is 0. Removing a member asks the service through the links; the answer
// comes back once: the row then returns, and a failure shows under the
// list. Main thread; the managers' look-ups wait on the stage queue.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "chat/ui/compose/ChatParticipantItem.h"
#include "chat/ui/conversation/ChatInfoLinks.h"
#include "chat/ui/profile/ChatInfoHeaderView.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class ChatBottomItem;
struct NotificationEvent;
class ChatHeaderItem;
class OVButton;
class OVTextButton;
class OVTextField;

class ChatInfoViewController : public OVViewController,
                               public OVTableViewDelegate,
                               public ChatParticipantOwner,
                               public ChatInfoHeaderOwner {
public:
    static constexpr double kHeaderHeight = 330;
    static constexpr double kMemberRowHeight = 56;
    static constexpr double kBottomRowHeight = 40;

    explicit ChatInfoViewController(plat::Rect frame = {}, ChatInfoLinks links = {});
    ~ChatInfoViewController() override;
    void loadView() override;

    void setChat(std::shared_ptr<SVChat> chat);
    std::shared_ptr<SVChat> chat() const override { return chat_; }
    const std::shared_ptr<SVChatFull>& fullChat() const { return fullChat_; }
    void setFullChat(std::shared_ptr<SVChatFull> chat) { fullChat_ = std::move(chat); }
    int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }
    const ChatInfoLinks& links() const override { return links_; }

    virtual void reloadParticipants();
    virtual void buildFirstItem();
    void buildRightView();
    void save() override;
    void kickParticipantByItem(const std::shared_ptr<ChatParticipantItem>& item) override;
    void navigationGoBack();

    // -1 when a comes first, 1 when b does: the signed-in user `me` first,
    // then the later last-seen time; equal times put b first.
    static int compareParticipants(const ChatParticipantItem& a, const ChatParticipantItem& b, int32_t me);
    // The signed-in user's id and the users cache's entry of each id (null
    // for an unknown one), in one wait.
    struct Members {
        int32_t me = 0;
        std::vector<std::shared_ptr<SVUser>> users;
    };
    static Members membersOf(const std::vector<int32_t>& ids);
    // What that order reads of a row.
    struct OrderKey {
        bool isMe = false;
        int32_t lastSeen = 0;
    };
    // The items in that order (stable), with their keys.
    static std::vector<std::pair<OrderKey, std::shared_ptr<ChatParticipantItem>>> sortedByOrder(
        std::vector<std::shared_ptr<ChatParticipantItem>> items, int32_t me);

    // OVTableViewDelegate
    double rowHeight(uint64_t row, const OVRowItemPtr& item) override;
    bool isGroupRow(uint64_t, const OVRowItemPtr&) override { return false; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isSelectable(int64_t row, const OVRowItemPtr& item) override;
    bool selectionWillChange(int64_t row, const OVRowItemPtr& item) override;
    void selectionDidChange(int64_t row, const OVRowItemPtr& item) override;

    const std::shared_ptr<OVTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ChatInfoHeaderView>& headerView() const { return headerView_; }
    void setHeaderView(std::shared_ptr<ChatInfoHeaderView> header) { headerView_ = std::move(header); }
    const std::shared_ptr<ChatHeaderItem>& headerItem() const { return headerItem_; }
    const std::shared_ptr<ChatBottomItem>& bottomItem() const { return bottomItem_; }
    // The member rows, in table order.
    std::vector<std::shared_ptr<ChatParticipantItem>> participantRows() const;
    // The right slot's two buttons and their titles' keys.
    const std::vector<std::shared_ptr<OVTextButton>>& rightButtons() const { return rightButtons_; }
    const std::vector<std::string>& rightButtonKeys() const { return rightKeys_; }
    const std::shared_ptr<OVButton>& titleButton() const { return titleButton_; }
    // The line under the list that says what failed.
    const std::shared_ptr<OVTextField>& notice() const { return notice_; }
    void showFailure(const std::string& key);
    // A rebuild put off while the left popover is open.
    bool isReloadWaiting() const { return reloadWaiting_; }

protected:
    // The panel's own parts, which the broadcast list panel replaces.
    virtual std::shared_ptr<ChatInfoHeaderView> makeHeaderView(plat::Rect frame);
    virtual const char* statusEventName() const;
    virtual int32_t shownId() const;
    virtual bool putsOffWhilePopoverShows() const { return true; }
    virtual std::string secondButtonKey() const { return "Conversation.DeleteAndExit"; }
    virtual std::shared_ptr<TL_conversation> shownDialog() const;
    virtual std::vector<std::shared_ptr<ChatParticipantItem>> makeParticipantItems();
    virtual int32_t membersCount() const;
    virtual int32_t onlineCount() const;

    // Refills the table: header, the sorted items, bottom, counts, one reload.
    void refill(std::vector<std::shared_ptr<ChatParticipantItem>> items);
    // The busy mark of the row of that item's user now in the table.
    bool wasBlocking(const ChatParticipantItem& item) const;
    // The row item of that member now in the table, if any.
    std::shared_ptr<ChatParticipantItem> listedItemOf(int32_t userId) const;
    // The item the last rebuild made at that place, if it is that member's.
    std::shared_ptr<ChatParticipantItem> lastItemAt(size_t place, int32_t userId) const;
    // A row of this panel for that member: its busy mark kept, `me` noted.
    // The member's row now listed is taken again, filled anew, rather than
    // made: a status change rebuilds the whole list and most of it stays.
    // A user listed twice gets a new item the second time, so the first
    // record's row is the one kept.
    std::shared_ptr<ChatParticipantItem> makeItem(std::shared_ptr<SVUser> user, int32_t userId, int32_t me);
    void setBlocking(const std::shared_ptr<ChatParticipantItem>& item, bool blocking);
    void deleteDialog();
    void setNoticeHidden(bool hidden);

    ChatInfoLinks links_;
    std::shared_ptr<SVChat> chat_;
    std::shared_ptr<SVChatFull> fullChat_;

private:
    void chatStatusNotification(const NotificationEvent& event);
    void putOffReload();
    static void dropRepeatedUsers(std::vector<std::shared_ptr<ChatParticipantItem>>& items);

    int32_t type_ = 0;
    std::shared_ptr<OVTableView> tableView_;
    std::shared_ptr<ChatInfoHeaderView> headerView_;
    std::shared_ptr<ChatHeaderItem> headerItem_;
    std::shared_ptr<ChatBottomItem> bottomItem_;
    std::shared_ptr<OVButton> titleButton_;
    std::shared_ptr<OVTextField> notice_;
    std::vector<std::shared_ptr<OVTextButton>> rightButtons_;
    std::vector<std::string> rightKeys_;
    bool reloadWaiting_ = false;
    // The rebuilds of the list so far (what makeItem marks its rows with),
    // and the items the last one and this one made, in the order made.
    uint64_t listings_ = 0;
    std::vector<std::shared_ptr<ChatParticipantItem>> lastItems_, items_;
    // The user ids of the rows whose removal is under way.
    std::unordered_set<int32_t> busy_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
