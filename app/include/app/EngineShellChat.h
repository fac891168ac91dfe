#pragma once
// The shell's chat on the chat engine: the quit rule of the engine's
// message senders, the users of its user cache, and at logout the drop of
// every cache of the chat model and of the history filters. A text handed
// to it (a desktop notice's reply) goes, as written, to that user's
// one-to-one conversation through the telephony service; when that
// conversation is open it shows there as it goes.
//
// `openAccountStore` opens the signed-in account's chat store ("t70") and
// installs it, with the chat managers, into the engine.

#include <memory>

#include "app/neighbours/ShellChat.h"

namespace lumoro {

class DirectoryLookup;
class Storage;
class phoneCallCenter;
class sqlBase;

class EngineShellChat : public ShellChat {
public:
    explicit EngineShellChat(Storage* storage = nullptr) : storage_(storage) {}

    void openAccountStore();
    // The road of texts: the telephony service and the local store.
    void setTextRoad(phoneCallCenter* telephony, sqlBase* store) {
        telephony_ = telephony;
        store_ = store;
    }

    // The names of the account's own chat user.
    void setDirectory(std::shared_ptr<DirectoryLookup> directory) { directory_ = std::move(directory); }

    bool allSendersSaved() override;
    void appTerminatedNeedSaveSenders(std::function<void()> done) override;
    std::optional<ChatUserRef> userWithPhone(const std::string& phone) override;
    std::optional<ChatUserRef> userWithId(int32_t id) override;
    std::optional<ChatUserRef> currentUser() override;
    bool sendText(const ChatUserRef& user, const std::string& text) override;
    void syncContacts() override;
    void dropChatModel() override;

private:
    Storage& storage() const;
    Storage* storage_;
    phoneCallCenter* telephony_ = nullptr;
    sqlBase* store_ = nullptr;
    std::shared_ptr<DirectoryLookup> directory_;
};

}  // namespace lumoro
