#pragma once
// The new-conversation popover's screen (300 x 500; 300 x 400 to choose
// users for another screen): a top panel by mode, a search field, the
// directory user picker and, in some modes, a bottom panel. Modes: 0 the
// menu, 1 a group chat (up to 199 people and a name; Create asks the
// service for the group as the compose flow does), 2 a secret chat, 3
// choosing users for a caller (who gets one chat id per chosen user), 4 the
// add-contact page (300 x 240), 5 a broadcast list (up to 100 people, made
// on this machine, stored and opened). The users of the filter (chat ids)
// are never listed. A finished action closes the popover.
//
//   auto screen = OVViewController::make<NewConversationViewController>(plat::Rect{0, 0, 300, 500}, links);
//   screen->setCurrentAction(1);
//   auto popover = OVPopover::make(screen);
//   popover->showRelativeToView(button);
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chat/ui/compose/ComposeLinks.h"
#include "conference/compose/ComposeAction.h"
#include "directory/picker/SelectUsersTableView.h"
#include "uikit/controls/OVButton.h"
#include "directory/picker/SelectTableDelegate.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/OVSearchTextField.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class NewConversationNameField;

class NewConversationViewController : public OVViewController,
                                      public OVSearchTextFieldDelegate,
                                      public SelectTableDelegate,
                                      public ComposeBehaviorDelegate {
public:
    enum Action { kMenu = 0, kGroupChat = 1, kSecretChat = 2, kChooseUsers = 3, kAddContact = 4, kBroadcast = 5 };
    static constexpr size_t kGroupLimit = 199;
    static constexpr size_t kBroadcastLimit = 100;
    static constexpr size_t kNameLength = 34;
    static constexpr double kAddContactHeight = 240;
    using Choose = std::function<void(const std::vector<int32_t>& userIds)>;
    using PopoverSource = std::function<std::shared_ptr<OVPopover>()>;

    NewConversationViewController(plat::Rect frame, ComposeLinks links) : OVViewController(frame), links_(std::move(links)) {}
    ~NewConversationViewController() override;

    void loadView() override;

    void setCurrentAction(int action);
    int currentAction() const { return currentAction_; }
    void setFilter(std::vector<int32_t> userIds) { filter_ = std::move(userIds); }
    void setChoose(Choose choose) { choose_ = std::move(choose); }
    void setChooseButtonTitle(const std::string& title);
    // Where the popover showing this screen is found (by default its own).
    void setPopoverSource(PopoverSource source) { popoverSource_ = std::move(source); }

    void actionGoBack();
    void actionCreateChat();
    void actionCreateSecretChat();
    void actionAddContact();
    void actionCreateBroadcast();

    // The bottom panels' buttons.
    void createGroupChat();
    void createBroadcast();
    void chooseMembers();

    void searchFieldTextChange(const std::string& text) override;
    // Return in the search field of the plain list opens its first row's conversation.
    bool answersSearchFieldDidEnter() const override { return currentAction_ == kMenu; }
    void searchFieldDidEnter() override;
    void selectTableDidChangedItem(const std::shared_ptr<picker::SelectUserItem>& item) override;
    // The search field takes the keyboard as the popover shows.
    void viewDidAppear(bool animated) override;
    void behaviorDidStartRequest() override;
    void behaviorDidEndRequest() override;

    // A mode's panels and their controls exist once the mode has been entered.
    const std::shared_ptr<SelectUsersTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<OVSearchTextField>& searchTextField() const { return searchTextField_; }
    const std::shared_ptr<OVTextField>& textField() const { return textField_; }
    const std::shared_ptr<OVView>& currentTopView() const { return currentTopView_; }
    const std::shared_ptr<OVView>& currentBottomView() const { return currentBottomView_; }
    const std::shared_ptr<OVButton>& createButton() const { return createButton_; }
    const std::shared_ptr<OVButton>& createBroadcastButton() const { return createBroadcastButton_; }
    const std::shared_ptr<OVButton>& addMembersButton() const { return addMembersButton_; }
    const std::shared_ptr<NewConversationNameField>& nameField() const { return nameField_; }
    const std::shared_ptr<AddContactView>& addContactView() const { return addContactView_; }
    const std::vector<std::shared_ptr<OVButton>>& menuRows() const { return menuRows_; }
    const std::string& chatTitle() const { return chatTitle_; }
    plat::Size normalSize() const { return normalSize_; }
    // The name field's text changed: the title without surrounding blanks, then the Create check.
    void nameChanged();

private:
    std::shared_ptr<OVView> topViewForDefault(double height);
    std::shared_ptr<OVView> titledTopView(double height, const std::string& headingKey, std::shared_ptr<OVTextField>* heading);
    std::shared_ptr<OVView> createAddContactView(double height);
    std::shared_ptr<OVView> createBottomViewForGroupChat();
    std::shared_ptr<OVView> createBottomViewForBroadcast();
    std::shared_ptr<OVView> createBottomViewForAddMembers();
    std::shared_ptr<OVButton> backButton();
    std::shared_ptr<OVButton> panelButton(plat::Rect frame, const std::string& title, std::function<void()> clicked);

    void makePanelsFor(int action);
    // The plain list's pick: that user's conversation opens and the popover closes.
    void openConversationWith(const std::shared_ptr<picker::SelectUserItem>& item);
    void addPanel(const std::shared_ptr<OVView>& panel, bool hidden);
    std::shared_ptr<OVView> topPanelFor(int action) const;
    void switchTo(int action);
    void startAnimation(int previousAction);
    void updateTopTitle();
    void checkCreateButton();
    void checkCreateBroadcastButton();
    void selectionChanged();
    void closePopover();
    std::shared_ptr<OVPopover> shownPopover() const;
    // The chosen rows' directory users, in list order.
    std::vector<std::shared_ptr<const DirectoryUserRecord>> chosenUsers() const;

    ComposeLinks links_;
    int currentAction_ = kMenu;
    std::vector<int32_t> filter_;
    Choose choose_;
    std::string chooseMembersTitle_;
    PopoverSource popoverSource_;
    std::map<int, double> actionsOffset_;
    plat::Size normalSize_, addContactSize_;
    std::string chatTitle_;

    std::shared_ptr<OVSearchTextField> searchTextField_;
    std::shared_ptr<SelectUsersTableView> tableView_;
    std::shared_ptr<OVView> defaultTopView_, createChatTopView_, createSecretChatTopView_, addContactContainerView_;
    std::shared_ptr<OVView> currentTopView_, prevTopView_;
    std::shared_ptr<OVView> bottomViewForGroupChat_, broadcastBottomView_, addMembersBottomView_, currentBottomView_;
    std::shared_ptr<OVTextField> textField_;
    std::shared_ptr<NewConversationNameField> nameField_;
    std::shared_ptr<AddContactView> addContactView_;
    std::shared_ptr<OVButton> createButton_, createBroadcastButton_, addMembersButton_;
    std::vector<std::shared_ptr<OVButton>> menuRows_;
    // The group asked of the service from Create, while it is asked.
    std::shared_ptr<ComposeAction> groupAction_;
    bool working_ = false;
};

}  // namespace lumoro
