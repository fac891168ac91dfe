#pragma once
// The conversation screen: the message list of the open conversation over
// the composer bar, with the placeholder, the jump-to-bottom badge, the top
// bars and the conference detail screen. One screen serves every
// conversation for the life of the main window; each opening re-targets it.
//
// The list (`messages`) holds the typing row at index 0 and the messages
// newest first from index 1; the table is drawn bottom up, so offsets of its
// scroll view count from the newest end. Items come only through the
// history loader (`ChatHistoryController`), whose delegate and screen this
// is; older service history is read from the local store in batches of 30
// on the chat stage queue.
//
// Main thread only, except what the loader calls on the stage queue (the
// item builders, `didAddIgnoredMessages`, `updateLoading`), which hands its
// effects to the main queue.

#include <atomic>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chat/engine/ConversationFiles.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/ui/conversation/ConversationCalls.h"
#include "chat/ui/conversation/ConversationLinks.h"
#include "chat/ui/conversation/MessageTableNavigationTitleView.h"
#include "chat/ui/conversation/OVBottomScrollView.h"
#include "chat/ui/conversation/SearchMessagesView.h"
#include "chat/ui/conversation/SearchSelectItem.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "chat/ui/messagelist/MessageTypingView.h"
#include "chat/ui/messagelist/MessagesBottomView.h"
#include "chat/ui/messagelist/MessagesTableView.h"
#include "media/images/PhotoPictures.h"
#include "chat/ui/messagelist/NoMessagesView.h"
#include "conference/links/ConferenceHostScreen.h"
#include "foundation/NotificationEvent.h"
#include "platform/ui/AttributedString.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/screens/OVViewController.h"

namespace plat {
class Menu;
class OpenPanel;
}

namespace lumoro {

class ConferenceMainUIViewController;
class OVImageButton;
class businessCardUtils;
class MessagesScreenLink;
class MessagesPicking;
class MessagesSending;
class MessageTableCellContainerView;
class MessagesTopInfoView;
class ConnectionStatusViewControllerView;
class ConnectionStatusHost;
class SVUser;
class BlockAlert;
class lumRestfulAPI;

class MessagesViewController : public OVViewController,
                               public ConferenceHostScreen,
                               public plat::TableDataSource,
                               public MessagesTableHost,
                               public ConversationFiles {
public:
    struct StoredBatch;
    // Navigation-bar states.
    static constexpr int32_t kStateNormal = 0;
    static constexpr int32_t kStateSelection = 1;
    static constexpr int32_t kStateFiltered = 2;
    // Paging.
    static constexpr int32_t kBatchSize = 30;
    static constexpr int32_t kLaterPageLimit = 50;
    static constexpr double kNearEnd = 1500;
    static constexpr int64_t kHeaderWindowMs = 600;
    // The badge.
    static constexpr double kCountThreshold = 1500;
    static constexpr double kSettleStep = 100;
    static constexpr double kSlideSeconds = 0.2;
    static constexpr double kSlowCellSeconds = 0.005;

    explicit MessagesViewController(plat::Rect frame = {}, ConversationLinks links = ConversationLinks::unlinked());
    ~MessagesViewController() override;
    void loadView() override;

    // ---- Kit hooks ----
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void backOrClose() override;
    void keyDown(const plat::Event& e) override;
    bool becomeFirstResponder() override;

    // ---- Opening (both paths) ----
    void setCurrentConversation(const std::shared_ptr<TL_conversation>& conversation, int32_t jump = 0,
                                const HistoryFilterClass* filter = nullptr);
    void setCurrentConversation1(const std::shared_ptr<TL_conversation>& conversation, int32_t jump = 0,
                                 const HistoryFilterClass* filter = nullptr);
    void saveInputText();
    void updateViewElements();
    void createNewConfViewController();
    void switchConferenceMessageMode();
    void drop();
    // The Right Arrow key: the information page of the conversation's peer
    // (a group chat's panel, the user's page), through the links.
    void rightButtonAction() override;

    // ---- States ----
    void setState(int32_t state) { setState(state, false); }
    void setState(int32_t state, bool animated);
    int32_t state() const { return state_; }
    void setCellsEditButtonShow(bool show, bool animated);
    void showNoMessages(bool show);
    void updateLoading();
    std::shared_ptr<NoMessagesView> noMessagesView();

    // ---- Paging ----
    void setHistoryFilter(const HistoryFilterClass& filter, bool force);
    void loadhistory(int32_t messageId, bool toEnd, bool prev, bool isFirst);
    void messagesLoadedTryToInsert(const HistoryItems& items, int64_t pos, bool next);
    void getNextBatchRecords();
    void loadMoreHistory() { getNextBatchRecords(); }
    void addScrollEvent();
    void removeScrollEvent();
    void scrollViewDocumentOffsetChanged();
    HistoryItems messageTableItemsFromMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages);
    HistoryItems messageTableItemsFromMessages1(const std::vector<lumMessage>& messages);
    HistoryRange insertMessageTableItemsToList(const HistoryItems& items, int64_t startPosition, bool needCheckLastMessage);
    HistoryRange insertMessageTableItemsToList1(const HistoryItems& items, int64_t startPosition, bool needCheckLastMessage);
    static void isHeaderMessage(MessageTableItem& item, const MessageTableItem* prevItem);
    void scrollToRect(plat::Rect rect, bool isCenter);
    void scrollToUnreadItem();
    void deleteItem(const MessageTableItemPtr& item);
    MessageTableItemPtr firstMessageItem() const;
    MessageTableItemPtr lastMessageItem() const;
    void cancelSelectionAndScrollToBottom();
    void jumpToLastMessages();
    // The service path's jump: the stored row being looked for (0: none).
    int32_t serviceJump() const { return serviceJump_; }

    // ---- Received messages and the badge ----
    void receivedMessage(const HistoryItemPtr& item, int32_t position, bool itsSelf);
    void receivedMessageList(const HistoryItems& items, HistoryRange range, bool itsSelf);
    void insertAndGoToEnd(HistoryRange range, bool forceEnd, const HistoryItems& items);
    void deleteMessages(const std::vector<int32_t>& ids);
    void didAddIgnoredMessages(const HistoryItems& items);
    void setIgnoredCount(int32_t count);
    int32_t ignoredCount() const { return ignoredCount_; }
    void updateScrollBtn();
    void jumpToBottomButtonDisplay();
    // The composer's new height: the list (and the empty-conversation view)
    // start above it, animated when the composer shrank after a send; the
    // same height again changes nothing.
    void bottomViewChangeSize(int32_t height, bool animated);
    void messageReadNotification(const NotificationEvent& event);
    void tryRead() {}
    bool isOwnMessage(const MessageTableItem& item) const;

    // ---- List ----
    void flushMessages();
    MessageTableItemPtr findMessageItemById(int32_t messageId) const;
    MessageTableItemPtr itemOfMsgId(int32_t messageId) const { return findMessageItemById(messageId); }
    void didUpdateTable();
    void unSelectAll() { unSelectAll(true); }
    void unSelectAll(bool animated);
    std::vector<MessageTableItemPtr> messageList() const { return messages_; }
    size_t messagesCount() const override { return messages_.size(); }
    MessageTableItemPtr objectAtIndex(size_t index) const override { return messages_[index]; }
    void tableContainerWidthChanged(int32_t width) override { containerWidth_ = width; }
    size_t indexOfObject(const MessageTableItem* item) const;
    plat::View* cellForRow(size_t row) const;
    const std::vector<MessageTableItemPtr>& selectedMessages() const { return selectedMessages_; }

    // ---- In-conversation search (MessagesViewControllerSearch.cpp) ----
    // Opens the bar over the list, or puts the focus back into its field.
    void showSearchBox();
    // Closes it, drops every mark and gives the list its height back.
    void hideSearchBox(bool animated);
    // One entry per hit, top to bottom; a message's hits share its entry.
    // The entries are made when first asked for after a search: the cells
    // on screen take their marks from the hits themselves.
    const std::vector<std::shared_ptr<SearchSelectItem>>& searchItems() const;
    // The hit shown (-1 after a search without hits or with the bar hidden).
    int32_t currentSearchHit() const { return searchHit_ ? *searchHit_ : -1; }

    // ---- Picking and deleting messages (MessagesViewControllerSelection.cpp) ----
    void setSelectedMessage(const MessageTableItemPtr& item, bool selected);
    // The composer's delete button: picked service messages leave the local
    // store; picked chat-store messages only in a secret chat that can no
    // longer send (elsewhere the deletion would need a server request).
    void deleteSelectedMessages();

    // ---- Sending (service path) ----
    // The one-to-one limit in UTF-16 units; group and conference texts have none.
    static constexpr size_t kMaxOneToOneLength = 2000;
    // The composer's text, cleaned; nothing for an empty result.
    void sendMessage();
    // A text as given (a notification reply), no callback.
    void sendMessage(const std::string& text);
    // `callback` runs once the new item is in the list (not for a kind that
    // sends nothing).
    void sendMessage(const std::string& text, std::function<void()> callback);
    // A failed own service message is posted again, with the same wire text;
    // a chat message with a sender gets the current time, is saved, moves to
    // the newest end (index 1) and its sender sends again.
    void resendItem(const MessageTableItemPtr& item);
    // A received service document fetched at the user's asking, whatever its size.
    void downloadDocumentOfItem(const MessageTableItemPtr& item);
    // A failed message deleted from its alert: its stored row (the chat
    // store's message, or the local store's row) and its list row go.
    void deleteFailedItem(const MessageTableItemPtr& item);
    // A finished voice recording: copied into the voice-message folder as
    // "voicemsg_<uuid>.m4a", shown at once, uploaded to the file store and,
    // once stored there, sent. The recorder's own file is left alone.
    void sendAudio(const std::optional<std::string>& path);
    // Makes this screen the one the voice recorder hands its recordings to.
    void takeVoiceMessages();
    // A document: refused at 1 GiB or more, shown at once, uploaded as
    // "file_<uuid>.<extension>" and posted to the peer; stored (type 3)
    // once the service says "ok". `completion` runs once the send ended,
    // whichever way.
    void sendDocument(const std::string& path);
    void sendDocument(const std::string& path, std::function<void()> completion) override;
    // A picture by path (scaled to fit 800 x 800) or as data (re-encoded
    // unscaled), kept as "imagemsg_<uuid>.jpg" in the picture folder,
    // uploaded, then sent; `completion` as for a document.
    void sendImage(const std::optional<std::string>& path, const std::optional<std::string>& data);
    void sendImage(const std::optional<std::string>& path, const std::optional<std::string>& data,
                   std::function<void()> completion) override;
    // Makes this screen the one the message sender's file lists (drops,
    // pastes of several files) go to.
    void takeFiles();
    // One file after those already waiting: a picture (unless as a
    // document) or a document. The shell's drops come this way.
    void sendFileInTurn(const std::string& path, bool asDocument);
    // One send after those already waiting (a file's or a text's): each
    // starts once the one before it is on its way to the service in order,
    // so a forward of several reaches the far end as they were picked.
    using SendTurn = std::function<void(MessagesViewController& self, std::function<void()> done)>;
    void sendInTurn(SendTurn turn);
    // The composer's paste: true when the pasteboard held files or a picture
    // (a confirmation then asks before anything goes), false when the field
    // should paste its text.
    bool pasteIntoComposer();
    // The composer's attach button: the file chooser; the chosen files go
    // one after the other, pictures as pictures, the rest as documents.
    void showAttachPanel();
    const std::shared_ptr<plat::OpenPanel>& attachPanel() const { return attachPanel_; }
    // Files sent in order without asking; those of 1 GiB or more are named
    // in one alert and left out.
    void sendFilesByPath(std::vector<std::string> paths);
    bool allowTyping() const { return allowTyping_; }
    // The user typed: one typing notice is due per opening, none after a
    // text was sent or in a broadcast list. Nothing carries the notice; it
    // is counted and logged.
    void sendTyping();
    int32_t typingNoticesDue() const { return typingNoticesDue_; }
    // The telephony service's answer on a one-to-one send (the default centre).
    void messageStatusNotification(const NotificationEvent& event);
    // A received document's download began or ended: its rows show how it goes.
    void documentDownloadChanged(const NotificationEvent& event);

    // ---- Forwarding and sharing a contact (MessagesViewControllerForward.cpp) ----
    // The composer's Forward button: the forward panel with the picked count.
    void forwardSelected();
    // The picked messages of the service's own, oldest first (by time, then
    // stored row), each with its stored row as its `ID`.
    std::vector<lumMessage> selectedServiceMessages() const;
    // Chat-model messages into `conversation` as one forward: its copies
    // are stored, show at once and go through one `ForwardSenterItem`.
    // `callback` runs once they are in the list.
    void forwardMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages,
                         const std::shared_ptr<TL_conversation>& conversation, std::function<void()> callback);
    // Service messages into the conversation on screen, in the order given,
    // each by the road of its kind: texts as the composer sends them,
    // pictures, documents and voice messages as their files; a message
    // whose file is gone is left out, and said so once.
    void forwardServiceMessages(const std::vector<lumMessage>& messages);
    // A contact into `conversation` (a service conversation gets its card
    // as a text of the name and number; the chat model's through a
    // `ShareContactSenterItem`); `callback` runs once its row shows.
    void shareContact(const std::shared_ptr<SVUser>& user, const std::shared_ptr<TL_conversation>& conversation,
                      std::function<void()> callback = nullptr);
    // The text a shared contact travels as on the service's road.
    static std::string contactCardText(const std::shared_ptr<SVUser>& user);
    // Names left out of the last forward for a missing file (for the log and tests).
    const std::vector<std::string>& lastForwardMissing() const { return lastForwardMissing_; }

    // ---- Calls and desktop share (one-to-one service conversations) ----
    // The action button's items for the conversation on screen: title key
    // and action, in menu order; empty where the conversation offers none.
    std::vector<std::pair<std::string, std::function<void()>>> callMenuItems();
    void voiceCallItem();
    void videoCallItem();
    void monitorCallItem();
    void desktopShareItem();
    void makeVideoCall();
    // The navigation bar's action button and its menu, popped up below it.
    const std::shared_ptr<OVImageButton>& rightButton() const { return rightButton_; }
    void showActionMenu();

    // ---- The action menu (MessagesViewControllerActions.cpp) ----
    // One item of the action button's menu: its title key, and what
    // choosing it does; the media item carries the filter menu instead.
    struct ActionItem {
        std::string titleKey;
        std::function<void()> action;
        bool mediaFilters = false;
    };
    // The items for the conversation on screen, as its kind offers them.
    std::vector<ActionItem> actionMenuItems();
    // The four media filters; a choice narrows the history to that kind.
    std::shared_ptr<plat::Menu> filterMenu();
    // The filtered state's title: the text in blue, the drop-down arrow, centred.
    static plat::AttributedString stringForSharedMedia(const std::string& text);
    // A service group chat: the own id leaves the group at the service and the PBX room.
    void leaveGroup();
    // A service group chat: the group is fetched again and, below the member
    // limit, the member picker opens on it.
    void editGroup();
    // A conference: its detail screen is asked to delete it (it asks first).
    void leaveConference();

    // ---- Clearing, deleting, leaving (MessagesViewControllerDeletion.cpp) ----
    // Each asks first (a secret chat's deletion does not) and acts on the
    // chat engine's completion; the conversation need not be the one on screen.
    void clearHistory(const std::shared_ptr<TL_conversation>& conversation);
    // `callback` runs only after the conversation on screen was deleted.
    void deleteDialog(const std::shared_ptr<TL_conversation>& conversation, std::function<void()> callback = nullptr);
    // Nothing carries the schema's leave and return requests: logged only.
    void leaveOrReturn(const std::shared_ptr<TL_conversation>& conversation);
    // The last confirmation asked (for its answer in tests and the log).
    const std::shared_ptr<BlockAlert>& lastAlert() const { return lastAlert_; }

    // ---- Secret chats (MessagesViewControllerSecret.cpp) ----
    // The self-destruct timer menu: seven items whose choice calls `click`
    // and then the pane screen's `sendSecretTTL` with `completion`.
    static std::shared_ptr<plat::Menu> destructMenu(std::function<void()> completion, std::function<void()> click);
    // The seconds of the timer menu's items, in order.
    static const std::vector<std::pair<const char*, int32_t>>& destructTimes();
    // The right pane's conversation screen, which the timer menu acts on.
    static void setPaneScreen(std::weak_ptr<MessagesViewController> screen);
    static std::shared_ptr<MessagesViewController> paneScreen();
    void sendSecretTTL(int32_t seconds, std::function<void()> callback = nullptr);

    // ---- The information bar and the connection banner (MessagesViewControllerBars.cpp) ----
    void showTopInfoView(bool animated);
    void hideTopInfoView(bool animated);
    void showConnectionController(bool animated);
    void hideConnectionController(bool animated);
    // The bar and the banner, as their own types.
    std::shared_ptr<MessagesTopInfoView> messagesTopInfoView() const;
    std::shared_ptr<ConnectionStatusViewControllerView> banner() const;
    // A state for the banner from an opening or a call: "connected" and
    // "updated" give way to the connection's own state while the phone is
    // offline, so the banner keeps saying so.
    void setBannerState(int32_t state);
    // The connection's state (ConnectionStateSource::bannerState): shown at
    // once when it is down; once it is back, "connected" replaces only a
    // down state, not a call's.
    void showConnectionState(int32_t state);

    // ---- Events ----
    void changeDialogSelectionNotification(const NotificationEvent& event);
    void updateChat(const NotificationEvent& event);
    // The directory read again, a name of the own account changed or her
    // photo uploaded: the header and the rows take the names and pictures
    // held now (the rows' users are looked up again: a directory read anew
    // holds new records).
    void authorsChanged();
    // A name change of the chat model: the account's own is one of the authors'.
    void ownNameChanged(const NotificationEvent& event);

    // ---- Table ----
    size_t numberOfRows(plat::TableView&) override { return messages_.size(); }
    double heightOfRow(plat::TableView&, size_t row) override;
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;

    // ---- Conference host ----
    void setMConference(const std::shared_ptr<lumConference>& conference) override { mConference_ = conference; }

    // ---- Fields ----
    const std::shared_ptr<TL_conversation>& dialog() const { return dialog_; }
    const std::shared_ptr<const DirectoryUserRecord>& user() const { return user_; }
    const std::shared_ptr<lumConference>& mConference() const { return mConference_; }
    const std::shared_ptr<ChatHistoryController>& historyController() const { return historyController_; }
    bool isMessageMode() const { return isMessageMode_; }
    bool locked() const { return locked_; }
    bool isMarkIsset() const { return isMarkIsset_; }
    int32_t lastBottomOffsetY() const { return lastBottomOffsetY_; }
    int32_t lastBottomScrollOffset() const { return lastBottomScrollOffset_; }
    int32_t mCurrentBatch() const { return mCurrentBatch_; }
    int32_t mRecordCount() const { return mRecordCount_; }
    bool chatHistoryIsFull() const { return chatHistoryIsFull_; }
    // Store batches queued and not yet filed.
    int32_t batchesInFlight() const { return batchesInFlight_; }
    void setDidUpdatedTable(std::function<void()> hook) { didUpdatedTable_ = std::move(hook); }
    const std::function<void()>& didUpdatedTable() const { return didUpdatedTable_; }
    const std::map<std::string, std::string>& cacheTextForPeer() const { return cacheTextForPeer_; }

    const std::shared_ptr<MessagesTableView>& table() const { return table_; }
    std::shared_ptr<OVScrollView> scrollView() const { return table_ ? table_->scrollView() : nullptr; }
    const std::shared_ptr<MessageTypingView>& typingView() const { return typingView_; }
    const std::shared_ptr<MessagesBottomView>& bottomView() const { return bottomView_; }
    const std::shared_ptr<OVBottomScrollView>& jumpToBottomButton() const { return jumpToBottomButton_; }
    const std::shared_ptr<OVView>& topInfoView() const { return topInfoView_; }
    const std::shared_ptr<OVView>& connectionController() const { return connectionController_; }
    const std::shared_ptr<SearchMessagesView>& searchMessagesView() const { return searchMessagesView_; }
    const std::shared_ptr<ConferenceMainUIViewController>& confViewController() const { return confViewController_; }
    const std::shared_ptr<OVTextButton>& normalNavigationLeftView() const { return normalNavigationLeftView_; }
    const std::shared_ptr<OVView>& normalNavigationCenterTitleView() const { return normalNavigationCenterTitleView_; }
    const std::shared_ptr<MessageTableNavigationTitleView>& titleView() const { return titleView_; }
    const std::shared_ptr<OVView>& normalNavigationRightView() const { return normalNavigationRightView_; }
    const std::shared_ptr<OVTextButton>& filtredNavigationLeftView() const { return filtredNavigationLeftView_; }
    const std::shared_ptr<OVTextButton>& filtredNavigationCenterView() const { return filtredNavigationCenterView_; }
    const std::shared_ptr<OVTextButton>& selectedNagivationLeftView() const { return selectedNagivationLeftView_; }

private:
    friend class MessagesScreenLink;
    void buildNavigationViews();
    void buildActionButton();
    // The peer of a one-to-one service conversation, or none.
    std::optional<ConversationCallPeer> callPeer();
    static std::shared_ptr<OVView> barFor(const std::shared_ptr<OVTextButton>& button);
    void subscribe();
    void replaceHistoryController(std::shared_ptr<ChatHistoryController> controller, int32_t jump);
    HistoryLinks historyLinks();
    void resetForOpening();
    void handleFirstPage(const HistoryItems& page, int32_t jump, bool prev);
    void handleFirstPageOlder(const HistoryItems& newer, const HistoryItems& older, int32_t jump);
    void afterPage(const HistoryItems& page, bool isFirst);
    void batchFiled();
    void runDidUpdatedTable();
    void findServiceJump();
    void highlightItem(const MessageTableItemPtr& target);
    void slideRows(HistoryRange range, double height);
    MessageTableItemPtr fileServiceItem(const lumMessage& message, std::function<void()> callback);
    void sendOneToOne(const std::string& text, std::function<void()> callback);
    void sendToGroup(const std::string& text, std::function<void()> callback);
    void postOneToOne(const MessageTableItemPtr& item, const lumMessage& message, int32_t messageType = 0);
    void uploadVoice(const std::string& fileName, const MessageTableItemPtr& item, const lumMessage& message);
    void postToGroup(const MessageTableItemPtr& item);
    businessCardUtils& cards() const;
    void sendNextInTurn();
    void sendPreparedImage(const std::string& fileName, PhotoPictures pictures, std::function<void()> done);
    void uploadImage(const std::string& fileName, const MessageTableItemPtr& item, const lumMessage& message,
                     std::function<void()> done);
    void uploadDocument(const std::string& path, const std::string& fileName, const MessageTableItemPtr& item,
                        const lumMessage& message, std::function<void()> done);
    // `done` runs once the post is queued in order (a group's) or answered;
    // the row is stored in the conversation `into`.
    void postDocument(const MessageTableItemPtr& item, lumMessage message, const std::shared_ptr<TL_conversation>& into,
                      std::function<void()> done = nullptr);
    // The local and remote ids a one-to-one road's message is stored under
    // in that conversation (a group known from its messages: the group's id).
    static std::pair<std::string, std::string> storedIdsIn(const TL_conversation* dialog, const std::string& peer);
    // A failed upload is kept so that a resend uploads again.
    void uploadFailed(const MessageTableItemPtr& item, std::function<void()> retry);
    bool retryUpload(const MessageTableItemPtr& item);
    void confirmFiles(const FileConfirmation& confirmation, std::function<void()> send);
    bool pasteOneFile(const std::string& path);
    void setDelivery(const MessageTableItemPtr& item, MessageTableItem::Delivery delivery);
    std::string ownId() const;
    // Whom a one-to-one conversation's messages go to: a messaging group's
    // id, else the other user's; none when it knows neither.
    std::optional<std::string> oneToOneAddressee() const;
    MessageTableItem* asItem(const HistoryItemPtr& item) const;
    double offsetY() const;
    sqlBase& store() const;

    ConversationLinks links_;
    std::vector<std::string> lastForwardMissing_;
    std::shared_ptr<MessagesScreenLink> link_;
    std::shared_ptr<TL_conversation> dialog_;
    std::shared_ptr<const DirectoryUserRecord> user_;
    std::shared_ptr<lumConference> mConference_;
    std::vector<MessageTableItemPtr> messages_;
    std::vector<MessageTableItemPtr> selectedMessages_;
    std::shared_ptr<ChatHistoryController> historyController_;
    int32_t state_ = 0;
    bool isMessageMode_ = false;
    bool locked_ = false;
    bool allowTyping_ = false;
    int32_t typingNoticesDue_ = 0;
    bool isMarkIsset_ = false;
    int32_t ignoredCount_ = 0;
    int32_t lastBottomOffsetY_ = 0;
    int32_t lastBottomScrollOffset_ = 0;
    int32_t mCurrentBatch_ = 0;
    int32_t mRecordCount_ = 0;
    bool chatHistoryIsFull_ = false;
    int32_t serviceJump_ = 0;
    // The item a jump highlighted, until the next opening.
    std::weak_ptr<MessageTableItem> searchHighlighted_;
    int32_t batchesInFlight_ = 0;
    // Where the service path's reading stands: the next batch reads what is
    // older than the oldest stored row read, so arrivals do not shift it.
    std::shared_ptr<StoredBatch> cursor_;
    bool servicePathInsert_ = false;
    uint64_t openingSerial_ = 0;
    bool scrollObserved_ = false;
    bool scrollObserverInstalled_ = false;
    std::function<void()> didUpdatedTable_;
    std::map<std::string, std::string> cacheTextForPeer_;
    std::atomic<int32_t> containerWidth_{0};
    std::vector<std::shared_ptr<void>> observers_;
    // Own one-to-one items by stored row, until the telephony service answers.
    std::map<int32_t, std::weak_ptr<MessageTableItem>> sendingRows_;
    struct FailedUpload {
        std::weak_ptr<MessageTableItem> item;
        std::function<void()> retry;
    };
    std::map<const MessageTableItem*, FailedUpload> failedUploads_;
    std::shared_ptr<plat::OpenPanel> attachPanel_;
    // The search's hits (one entry per occurrence), the marked items, and
    // the hit index the opening's callbacks share.
    // The hits of the last search: one run a message, top to bottom, each
    // with the number of the hits before it and its own. The ranges are
    // found again, in the same way, only for a text whose marks are asked
    // for (a row in sight, an entry of the hit list): the walk keeps no
    // range of the thousands of hits a short needle gives. Each item found
    // holds the place of its run under the search's number.
    // (The counts are 32 bits: 24 bytes a run, not 32, over as many runs as
    // there are loaded texts, written into fresh pages by the first search;
    // no loaded history holds 2^32 characters.)
    struct SearchHitRun {
        std::shared_ptr<MessageTableItemText> item;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    std::vector<SearchHitRun> searchRuns_;
    size_t searchHitCount_ = 0;
    std::u16string searchNeedle_;  // what the last search looked for
    uint64_t searchNumber_ = 0;  // none while no hits are held
    mutable std::vector<std::shared_ptr<SearchSelectItem>> searchItems_;
    mutable std::vector<std::shared_ptr<SearchSelectItem>> searchEntries_;
    std::shared_ptr<int32_t> searchHit_;
    std::shared_ptr<MessagesPicking> picking_;
    std::shared_ptr<MessagesSending> sending_;
    std::shared_ptr<BlockAlert> lastAlert_;
    std::shared_ptr<ConnectionStatusHost> bannerHost_;
    int32_t connectionState_ = 1;  // ConnectionStatusViewControllerView::Connected
    int32_t callBannerState_ = 1;  // the last state the call screens set
    std::string callBannerConversation_;  // the conversation that was open when they set it
    uint64_t bannerMoves_ = 0;     // each show and hide of the banner; a slide's end acts only if it was the last
    std::shared_ptr<void> connectionWatch_;
    void watchConnection();
    void buildTopBars(unsigned barMask);
    void openTopBars();
    double listHeightUnder(double barHeight);
    // An opening's banner: "connected", or the call's bar in the call's conversation.
    void showBannerForOpening();
    bool callsBarBelongsHere() const;
    void showBannerState(int32_t state);
    void slideBars(bool animated, const std::function<void()>& origins, double barHeight,
                   std::function<void()> completion);
    void askToDelete(const std::shared_ptr<TL_conversation>& conversation, std::function<void()> deleteStep);
    void openEditedGroup(const plat::Value& reply);
    // The own directory id naming the sender of group posts (none: the own id).
    std::string ownDirectoryId() const;
    lumRestfulAPI& api() const;
    void resendSchemaItem(const MessageTableItemPtr& item);
    void searchMessages(const std::string& text);
    void clearSearchHits();
    void showCurrentSearchHit();
    void stepSearchHit(int32_t step);
    std::set<size_t> shownMarkedRows() const;
    const SearchHitRun* searchRunOf(const MessageTableItem* item) const;
    size_t searchRunIndexOfHit(size_t hit) const;
    std::vector<SVCTextMark> searchMarksOf(const MessageTableItem* item) const;
    void dropSearchHits();
    void findSearchHits(const std::u16string& needle);
    void makeRoomForSearchRuns();
    void remarkRows(const std::set<size_t>& rows);
    void placeSearchBar(bool open, bool animated);
    // What the search and the picking add to a cell the table is handed.
    void prepareCellActions(MessageTableCellContainerView& cell, const MessageTableItemPtr& item);
    void deleteServicePicks(const std::vector<MessageTableItemPtr>& picks);
    void deletePicksLocally(const std::vector<int32_t>& ids);
    void recomputeHeaders();
    // Sends waiting their turn, and whether one is on its way.
    std::deque<SendTurn> waitingSends_;
    bool sendOnItsWay_ = false;

    std::shared_ptr<MessagesTableView> table_;
    std::shared_ptr<MessageTypingView> typingView_;
    std::shared_ptr<MessagesBottomView> bottomView_;
    std::shared_ptr<NoMessagesView> noMessagesView_;
    std::shared_ptr<OVBottomScrollView> jumpToBottomButton_;
    std::shared_ptr<OVView> topInfoView_;
    std::shared_ptr<OVView> connectionController_;
    std::shared_ptr<SearchMessagesView> searchMessagesView_;
    std::shared_ptr<ConferenceMainUIViewController> confViewController_;
    std::shared_ptr<OVTextButton> normalNavigationLeftView_;
    std::shared_ptr<OVView> normalNavigationCenterTitleView_;
    std::shared_ptr<MessageTableNavigationTitleView> titleView_;
    std::shared_ptr<OVView> normalNavigationRightView_;
    std::shared_ptr<OVImageButton> rightButton_;
    std::shared_ptr<plat::Menu> actionMenu_;
    // The filter menu popped up under the filtered title.
    std::shared_ptr<plat::Menu> filterPopup_;
    std::shared_ptr<OVTextButton> filtredNavigationLeftView_;
    std::shared_ptr<OVTextButton> filtredNavigationCenterView_;
    std::shared_ptr<OVTextButton> selectedNagivationLeftView_;
    // The bar views holding those buttons (the bar takes kit views).
    std::shared_ptr<OVView> normalLeftBar_, filtredCenterBar_, filtredRightBar_, selectedLeftBar_;
};

}  // namespace lumoro
