#pragma once
// Found messages from the chat store ("t70"): its text search, 50 a page,
// each message put into the engine's message cache and described through
// the engine's users, chats and dialogs.

#include "chat/ui/search/SearchMessageSource.h"

namespace lumoro {

class Storage;

class StorageMessageSource final : public SearchMessageSource {
public:
    // None: the shared store.
    explicit StorageMessageSource(Storage* storage = nullptr) : storage_(storage) {}
    void searchMessages(const std::string& text, int32_t offset, Answer answer) override;

private:
    Storage* storage_;
};

}  // namespace lumoro
