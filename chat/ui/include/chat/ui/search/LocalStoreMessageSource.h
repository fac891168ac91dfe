#pragma once
// Found one-to-one service messages from the local store ("lumoro_mac.db"):
// the signed-in account's texts, newest first, whose text holds the search
// text ignoring case. Each opens its conversation (the summary's ids) at
// its stored row. Read on the chat stage queue, newest first, a batch of
// rows at a time until the page is full; the directory names the other
// party on the main thread.

#include <atomic>
#include <memory>

#include "chat/ui/search/SearchMessageSource.h"

namespace lumoro {

class sqlBase;
class DirectoryHolder;

class LocalStoreMessageSource final : public SearchMessageSource {
public:
    // None: the shared store and the installed directory holder.
    explicit LocalStoreMessageSource(sqlBase* store = nullptr, DirectoryHolder* directory = nullptr)
        : store_(store), directory_(directory) {}
    void searchMessages(const std::string& text, int32_t offset, Answer answer) override;
    // The stored rows the searches have read so far: a page stops reading
    // once it is full.
    int64_t rowsRead() const { return rowsRead_->load(); }

private:
    sqlBase* store_;
    DirectoryHolder* directory_;
    std::shared_ptr<std::atomic<int64_t>> rowsRead_ = std::make_shared<std::atomic<int64_t>>(0);
};

}  // namespace lumoro
