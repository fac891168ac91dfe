#pragma once
// The right pane: one navigation stack showing one screen at a time (the
// conversation, the user, chat and broadcast information, the shared media,
// four compose screens, the secret chat's key, or the "nothing selected"
// placeholder), the modal slot for one panel over the whole pane (forward
// and share-contact), and the drop target for files dragged onto the open
// conversation. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Panes.h"
#include "app/screens/PaneScreenSource.h"
#include "platform/ui/DragDestination.h"
#include "platform/ui/DraggingInfo.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/screens/OVModalView.h"
#include "uikit/screens/OVNavigationController.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class sqlBase;

class RightViewController : public OVViewController, public RightPane {
public:
    // Conversation kinds of the chat model.
    enum ConversationType { kOneToOne = 0, kGroupChat = 1, kSecretChat = 2, kBroadcast = 3 };
    // Kinds of the service's own conversations (wType).
    enum ServiceType { kServiceOneToOne = 1, kServiceConference = 2, kServiceGroup = 3 };

    RightViewController(plat::Rect frame, PaneScreenSource& screens, sqlBase* store);
    ~RightViewController() override;

    void loadView() override;

    // ---- Opening conversations; true when the pane changed ----
    bool showByDialog(const ConversationPtr& conversation, std::any sender);
    bool showByDialog1(const ConversationPtr& conversation, std::any sender);
    bool showByDialog(const ConversationPtr& conversation, int32_t jump, const std::string& filter, std::any sender);
    bool showByDialog1(const ConversationPtr& conversation, int32_t jump, const std::string& filter, std::any sender);

    // ---- Information and compose screens ----
    void showUserInfoPage(const ChatUserRef& user, const ConversationPtr& conversation);
    void showCollectionPage(const ConversationPtr& conversation);
    // `chatType` 0 normal, 1 forbidden (left), 2 empty.
    void showChatInfoPage(int32_t chatId, int chatType);
    void showGroupChatInfoPage();
    void showBroadcastInfoPage(int32_t broadcastId);
    void showComposeWithAction(const std::shared_ptr<ComposeAction>& action);
    void showComposeCreateChat(const std::shared_ptr<ComposeAction>& action);
    void showComposeCreateConference(const std::shared_ptr<ComposeAction>& action);
    void showComposeBroadcastList(const std::shared_ptr<ComposeAction>& action);
    void showEncryptedKeyWindow(int32_t secretChatId);

    // ---- Forward and share panels ----
    void showShareContactModalView(const ChatUserRef& user);
    void showForwardMessagesModalView(const ConversationPtr& source, unsigned long messagesCount);
    void modalViewSendAction(const ConversationPtr& target);
    const std::shared_ptr<OVModalView>& forwardModalView();
    const std::shared_ptr<OVModalView>& shareContactModalView();
    const std::shared_ptr<OVModalView>& modalView() const { return modalView_; }
    // The last refusal shown over the main window.
    const std::shared_ptr<BlockAlert>& lastAlert() const { return lastAlert_; }

    // ---- Files dragged onto the pane ----
    plat::DragOperation draggingEntered(const plat::DraggingInfo& drag);
    // Registers the pane's view for dragged file names and strings.
    void registerForDrops();

    // ---- RightPane ----
    void showConversation(const ChatUserRef& user, std::any sender) override;
    std::optional<ChatUserRef> currentConversation() const override;
    void setStringValueToTextField(const std::string& text) override;
    std::string inputText() const override;
    void drop() override;
    void showNotSelectedDialog() override;
    void showUserInfoPage(const ChatUserRef& user) override;
    bool isActiveDialog() const override;
    bool isModalViewActive() const override { return modalView_ != nullptr; }
    // Whether that screen is the one shown.
    bool showsInFront(RightScreen which) const { return isInFront(which); }
    void hideModalView(bool hide, bool animated) override;
    void navigationGoBack() override;

    void logout();
    bool becomeFirstResponder() override;

    // What holds a voice message being recorded (going back waits for it).
    void setIsRecording(std::function<bool()> isRecording) { isRecording_ = std::move(isRecording); }

    const std::shared_ptr<OVNavigationController>& navigationViewController() const { return navigation_; }
    const std::shared_ptr<ConversationScreen>& messagesViewController() const { return messages_; }
    const std::shared_ptr<RightPaneScreen>& screen(RightScreen which) const;

    // The conversation type of the chat model (0 one-to-one, 1 group, 2 secret, 3 broadcast).
    static int typeOf(const TL_conversation& conversation);

private:
    bool openConversation(const ConversationPtr& conversation, int32_t jump, const std::string& filter,
                          const std::any& sender, bool service);
    bool resetServiceUnread(const TL_conversation& conversation);
    // A message that arrives in the service conversation in front, in the
    // key window, is read there: its unread count goes back to zero.
    void readArrivalsInFront();
    int32_t serviceUnread(const TL_conversation& conversation);
    void showScreen(RightScreen which, const PaneSubject& subject);
    bool isInFront(RightScreen which) const;
    void refuse(const std::string& informativeKey);
    void closeModalSlot();
    void openTarget(const ConversationPtr& target);

    PaneScreenSource& screens_;
    sqlBase* store_;
    std::shared_ptr<OVNavigationController> navigation_;
    std::shared_ptr<ConversationScreen> messages_;
    std::vector<std::shared_ptr<RightPaneScreen>> screens_by_kind_;
    std::shared_ptr<OVModalView> modalView_;
    std::any modalObject_;
    std::shared_ptr<BlockAlert> lastAlert_;
    std::optional<ChatUserRef> openedUser_;
    std::function<bool()> isRecording_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
    std::shared_ptr<plat::DragDestination> dropTarget_;
};

}  // namespace lumoro
