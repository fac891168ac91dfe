#pragma once
// The row of one conversation in the dialog list: avatar, title, last
// message, date and the green unread pill, all inside the swipe panel's
// sliding container. At exactly 70 points wide (the collapsed column) the
// row shows only the avatar with the small unread badge.
//
// Answers that arrive late (a group chat's name, a head image) are kept
// with the item they were asked for and shown only while the row still
// shows that item.

#include <memory>

#include "platform/ui/Image.h"
#include "uikit/lists/OVRowView.h"

namespace lumoro {

class DialogShortUnreadCount;
class DialogSwipeTableControll;
class DialogTableItem;
class DialogTableView;
class OVNameTextField;
class OVTextField;

class DialogTableItemView : public OVRowView {
public:
    static constexpr const char* kIdentifier = "dialogItem";
    static constexpr double kHeight = 66;
    static constexpr double kShortWidth = 70;
    enum Style { Full = 0, Short = 1 };

    using OVRowView::OVRowView;
    ~DialogTableItemView() override;
    void initialize() override;

    DialogTableView* tableView() const { return tableView_; }
    void setTableView(DialogTableView* table);
    bool isSwipePanelActive() const { return swipePanelActive_; }
    void setSwipePanelActive(bool active) { swipePanelActive_ = active; }

    void setFrame(const plat::Rect& frame) override;
    int style() const { return style_; }
    void setStyle(int style);

    // An item that looks like the one shown is taken without drawing again.
    void setItem(const OVRowItemPtr& item, bool selected) override;
    void redrawRow() override;
    void checkSelected(bool selected) override;
    void rightMouseDown(const plat::Event& e) override;

    // The pill of an unread text of that width in a row of width `rowWidth`.
    static plat::Rect pillRect(double rowWidth, double textWidth);

    const std::shared_ptr<DialogSwipeTableControll>& controll() const { return controll_; }
    const std::shared_ptr<OVNameTextField>& titleTextField() const { return title_; }
    const std::shared_ptr<OVTextField>& messageTextField() const { return message_; }
    const std::shared_ptr<OVTextField>& dateTextField() const { return date_; }
    const std::shared_ptr<DialogShortUnreadCount>& shortUnreadCount() const { return shortUnread_; }
    const plat::ImagePtr& avatarImage() const { return avatar_; }
    std::shared_ptr<DialogTableItem> dialogItem() const;

private:
    void drawBackground();
    void drawContainer();
    void drawUnreadCount();
    void setTitleAndAvatar(const std::shared_ptr<DialogTableItem>& item);
    void askGroupName(const std::shared_ptr<DialogTableItem>& item, const std::string& groupId);
    void layoutTexts();

    DialogTableView* tableView_ = nullptr;
    bool swipePanelActive_ = true;
    int style_ = Full;
    std::shared_ptr<DialogSwipeTableControll> controll_;
    std::shared_ptr<OVNameTextField> title_;
    std::shared_ptr<OVTextField> message_;
    std::shared_ptr<OVTextField> date_;
    std::shared_ptr<DialogShortUnreadCount> shortUnread_;
    plat::ImagePtr avatar_;
};

}  // namespace lumoro
