#pragma once
// What the right pane needs of the conversation screen: the conversation it
// holds, loading one (a conversation of the chat model or of the service's
// own summaries), the messages selected in it, the one-shot hook it runs
// after its table has been updated, forwarding, sharing a contact, sending
// a dropped file, its input line, and forgetting everything at logout.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/KeyStop.h"
#include "app/neighbours/ShellChat.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class TL_conversation;
class TL_localMessage;
struct lumMessage;

using ConversationPtr = std::shared_ptr<TL_conversation>;
using MessageList = std::vector<std::shared_ptr<TL_localMessage>>;
// Messages of the service's own, oldest first.
using ServiceMessageList = std::vector<lumMessage>;

// The history filter a conversation opens with, by class name.
inline constexpr char kBaseHistoryFilter[] = "HistoryFilter";

class ConversationScreen : public OVViewController {
public:
    using OVViewController::OVViewController;
    using Hook = std::function<void()>;
    using Completion = std::function<void(bool sent)>;

    virtual ConversationPtr dialog() const = 0;
    // A conversation of the chat model, scrolled to `jumpMessageId` (0: none).
    virtual void setCurrentConversation(const ConversationPtr& conversation, int32_t jumpMessageId,
                                        const std::string& historyFilter) = 0;
    // A conversation of the service's summaries (one-to-one, conference, group).
    virtual void setCurrentConversation1(const ConversationPtr& conversation, int32_t jumpMessageId,
                                         const std::string& historyFilter) = 0;

    virtual MessageList selectedMessages() const = 0;
    virtual void cancelSelectionAndScrollToBottom() = 0;
    // Runs once after the table next shows rows of the held conversation; a
    // later hook replaces an earlier one.
    virtual void setDidUpdatedTable(Hook hook) = 0;
    virtual const Hook& didUpdatedTable() const = 0;
    virtual void forwardMessages(const MessageList& messages, const ConversationPtr& target, Completion done) = 0;
    // The picked messages of the service's own, and their forward into the
    // held conversation (a screen without them picks none and logs it).
    virtual ServiceMessageList selectedServiceMessages() const;
    virtual void forwardServiceMessages(const ServiceMessageList& messages, const ConversationPtr& target);
    virtual void shareContact(const ChatUserRef& user, const ConversationPtr& target, Completion done) = 0;
    // Sends one checked, readable regular file into the held conversation.
    virtual bool sendFile(const std::string& path, bool asDocument) = 0;

    // The name texts show for the conversation (chat title, peer's name).
    virtual std::string nameOf(const TL_conversation& conversation) const = 0;

    // The view that takes the keyboard when the conversation is focused (by
    // default the screen's own view).
    virtual std::shared_ptr<plat::View> keyView();
    // The keyboard's stops inside the screen, in Tab order: what takes the
    // keys and the view its focus ring surrounds (by default none).
    virtual std::vector<KeyStop> keyStops();
    // The in-conversation search bar (Ctrl+F); a screen without one logs it.
    virtual void showSearchBox();
    // The connection banner over the conversation (states 0 to 6); a screen
    // without one logs it.
    virtual void setConnectionBannerState(int state);

    virtual void setStringValueToTextField(const std::string& text) = 0;
    virtual std::string inputText() const = 0;
    // Forgets the conversation, its history and rows.
    virtual void drop() = 0;
};

}  // namespace lumoro
