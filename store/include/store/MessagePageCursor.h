#pragma once
// Where the pages of one conversation already read end. The conversation
// screen reads pages 0, 1, 2 ... in turn; with the sort key of the last row of
// page n at hand, page n + 1 starts right after it instead of counting past
// every newer row again (which grows with the depth of the page).
//
// What is remembered holds only for one owner, conversation and page size and
// only while the database is unchanged: any write moves the change mark and
// drops everything remembered.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "store/SqlConnection.h"

namespace lumoro {

class MessagePageCursor {
public:
    // The sort key of a row, newest first: creation time, type, row id.
    struct Key {
        int64_t createTime = 0;
        int64_t messageType = 0;
        int64_t rowId = 0;
    };
    struct Scope {
        int32_t owner = 0;
        std::string conversation;
        int32_t pageSize = 0;
        SqlConnection::ChangeMark mark;
        bool operator==(const Scope&) const = default;
    };

    // The key page `batch` starts after, when the page before it was read
    // within the same scope.
    std::optional<Key> startOf(const Scope& scope, int32_t batch) const;
    // Notes where page `batch` ended; no key (a short page, or a last row
    // whose key cannot be compared exactly) forgets it.
    void remember(const Scope& scope, int32_t batch, const std::optional<Key>& lastRow);

private:
    Scope scope_;
    std::unordered_map<int32_t, Key> pageEnds_;
};

}  // namespace lumoro
