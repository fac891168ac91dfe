#pragma once
// The left pane: a content area above a tab strip of four tabs (contacts,
// conversations, call history, account settings), one screen shown at a
// time; the unread total on the conversations tab; a collapsed layout at 70
// points (no strip); and the new-conversation popover of the menu commands
// and of the settings window's block-list chooser.

#include <memory>
#include <vector>

#include "app/OVTabViewController.h"
#include "app/Panes.h"
#include "app/SVWindowArchiver.h"
#include "app/screens/PaneScreenSource.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVSimpleTabViewController.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class PaneListViewController;
class StandartViewController;

class LeftViewController : public OVViewController, public LeftPane, public OVTabViewDelegate {
public:
    static constexpr double kStripHeight = 58;
    static constexpr double kCollapsedWidth = 70;
    static constexpr size_t kDialogsTab = 1;
    // Actions of the new-conversation popover.
    enum Action { kNewMessage = 0, kNewGroup = 1, kNewSecretChat = 2, kChooseUsers = 3 };

    LeftViewController(plat::Rect frame, PaneScreenSource& screens);
    ~LeftViewController() override;

    void loadView() override;
    void updateSize();
    bool canMinimisize() const;
    bool isCollapsed();

    // LeftPane
    void newMessage(std::any sender) override;
    void newGroup(std::any sender) override;
    void newSecretChat(std::any sender) override;
    void setUnreadCount(int count) override;

    void tabItemDidChanged(const OVTabItem& item, size_t index) override;
    bool becomeFirstResponder() override;
    // The toolbar's search: the conversation list comes in front and its
    // search field takes the text, so its results show in this column.
    void searchGlobally(const std::string& text);

    void onWriteMessageButtonClick() { newMessage({}); }
    void showNewConversationPopover(int action);
    void showNewConversationPopover(int action, plat::View& anchor);
    void showNewConversationPopover(int action, std::vector<int32_t> filter, NewConversationScreen::Choose choose,
                                    plat::View& anchor, const std::string& title);

    const std::shared_ptr<SVWindowArchiver>& archiver() const { return archiver_; }
    void setArchiver(std::shared_ptr<SVWindowArchiver> archiver) { archiver_ = std::move(archiver); }
    const std::shared_ptr<OVTabViewController>& tabController() const { return tabController_; }
    const std::shared_ptr<OVSimpleTabViewController>& tabViewController() const { return tabViewController_; }
    const std::shared_ptr<PaneListViewController>& contactsViewController() const { return contacts_; }
    const std::shared_ptr<PaneListViewController>& dialogsViewController() const { return dialogs_; }
    const std::shared_ptr<PaneListViewController>& dialogsCallViewController() const { return calls_; }
    const OVViewControllerPtr& settingsViewController() const { return settings_; }
    const std::shared_ptr<OVPopover>& newConversationPopover() const { return popover_; }
    // The list screen now shown, if the shown tab is one.
    StandartViewController* visibleListScreen() const;

private:
    PaneScreenSource& screens_;
    std::shared_ptr<SVWindowArchiver> archiver_;
    std::shared_ptr<OVTabViewController> tabController_;
    std::shared_ptr<OVSimpleTabViewController> tabViewController_;
    std::shared_ptr<PaneListViewController> contacts_, dialogs_, calls_;
    OVViewControllerPtr settings_;
    std::shared_ptr<OVPopover> popover_;
};

}  // namespace lumoro
