#pragma once
// The two panes of the main window as the rest of the shell reaches them
// (through Sorvanta::rightViewController and Sorvanta::leftViewController).
// The main view controller owns them.

#include <any>
#include <optional>
#include <string>

#include "app/neighbours/ShellChat.h"

namespace lumoro {

class RightPane {
public:
    virtual ~RightPane() = default;
    // Opens the user's one-to-one conversation.
    virtual void showConversation(const ChatUserRef& user, std::any sender) = 0;
    // The open conversation, if any.
    virtual std::optional<ChatUserRef> currentConversation() const = 0;
    // Puts text into the open conversation's input field without sending it.
    virtual void setStringValueToTextField(const std::string& text) = 0;
    virtual std::string inputText() const = 0;
    // Forgets the open conversation.
    virtual void drop() = 0;
    virtual void showNotSelectedDialog() = 0;
    virtual void showUserInfoPage(const ChatUserRef& user) = 0;
    // True while the conversation screen is in front.
    virtual bool isActiveDialog() const = 0;
    virtual bool isModalViewActive() const = 0;
    virtual void hideModalView(bool hide, bool animated) = 0;
    virtual void navigationGoBack() = 0;
};

class LeftPane {
public:
    virtual ~LeftPane() = default;
    // The new-conversation flows: one-to-one, group chat, secret chat.
    virtual void newMessage(std::any sender) = 0;
    virtual void newGroup(std::any sender) = 0;
    virtual void newSecretChat(std::any sender) = 0;
    virtual void setUnreadCount(int count) = 0;
};

}  // namespace lumoro
