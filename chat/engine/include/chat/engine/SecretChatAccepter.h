#pragma once
// The ids of secret chats waiting to be accepted, kept across launches in
// the user default "kChatIdsForAccept" (a list of integers). Whenever the
// application is online each waiting chat's key state is looked up; that is
// the whole of the work: nothing in this system performs the acceptance
// itself, and an id leaves the list only through `removeChatId`.
//
// The list lives on the stage queue: additions, removals, saves and the
// work through the list all run there, also when "USER_ONLINE_CHANGED"
// (heard on the main thread) asks for it.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/UserDefaults.h"

namespace lumoro {

class SecretChatAccepter : public std::enable_shared_from_this<SecretChatAccepter> {
public:
    static constexpr const char* kDefaultsKey = "kChatIdsForAccept";

    // The shared accepter over the standard user defaults, made on first use.
    static std::shared_ptr<SecretChatAccepter> instance();
    // Queued on the stage queue for the shared accepter.
    static void addChatId(int32_t chatId);
    static void removeChatId(int32_t chatId);
    // Whether the application is online; none installed: offline.
    static void setOnlineSource(std::function<bool()> isOnline);

    // Reads the saved list (an unreadable one is empty), listens for
    // "USER_ONLINE_CHANGED" and works through the list once.
    static std::shared_ptr<SecretChatAccepter> make(plat::UserDefaults& defaults);
    ~SecretChatAccepter();

    // On the stage queue (these wait for it when called elsewhere).
    void add(int32_t chatId);     // appends, saves, works through the list
    void remove(int32_t chatId);  // every entry of the id; saves
    std::vector<int32_t> ids() const;
    // Looks up the key state of every waiting chat when online (on the stage queue).
    void proccess();
    // How many key-state lookups the work through the list has made.
    size_t lookups() const;

private:
    explicit SecretChatAccepter(plat::UserDefaults& defaults);
    void save();

    plat::UserDefaults& defaults_;
    std::vector<int32_t> ids_;
    size_t lookups_ = 0;
};

}  // namespace lumoro
