#pragma once
// What the shell needs of the chat engine: whether messages still wait to be
// sent (the quit rule), the chat user cache (links, notification replies, the
// support question), sending a text to one user, the contacts import and
// forgetting the account's chat model at logout.
// Every operation is called on the main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lumoro {

// A chat user as the shell passes it on.
struct ChatUserRef {
    int32_t id = 0;
    std::string phone;
    std::string name;
};

class ShellChat {
public:
    virtual ~ShellChat() = default;

    // True when no message sender is waiting.
    virtual bool allSendersSaved() = 0;
    // Marks every waiting message as failed and saves it on the chat stage
    // queue, then runs `done` on the main queue.
    virtual void appTerminatedNeedSaveSenders(std::function<void()> done) = 0;

    // The first user of the cache, in its order, whose phone is `phone`.
    virtual std::optional<ChatUserRef> userWithPhone(const std::string& phone) = 0;
    // The user of that id when the cache holds it.
    virtual std::optional<ChatUserRef> userWithId(int32_t id) = 0;
    // The signed-in user.
    virtual std::optional<ChatUserRef> currentUser() = 0;
    // Reads the imported contacts again.
    virtual void syncContacts() = 0;
    // Sends `text` to the user's one-to-one conversation; false when the
    // conversation cannot take it.
    virtual bool sendText(const ChatUserRef& user, const std::string& text) = 0;
    // The account logged out: every cache of the chat model forgets it, so
    // the next account sees none of its chats, messages or users.
    virtual void dropChatModel() = 0;
};

}  // namespace lumoro
