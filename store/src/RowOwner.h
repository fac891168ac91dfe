#pragma once
// The account whose rows a store reads and writes on this thread: the
// signed-in one (`sqlBase::userid`), except while a received text of another
// account is written, as a frame its closing push socket read after it
// signed out: then, for the scope's life, that account. Only the thread that
// writes sees it, so the signed-in account's screens read their own rows
// meanwhile.

#include <cstdint>
#include <optional>

namespace lumoro {

class sqlBase;

class RowOwner {
public:
    RowOwner(const sqlBase& store, int32_t account);
    ~RowOwner();
    RowOwner(const RowOwner&) = delete;
    RowOwner& operator=(const RowOwner&) = delete;

    // The account of the scope this thread is in for `store`, if any.
    static std::optional<int32_t> of(const sqlBase& store);

private:
    const sqlBase* previousStore_;
    int32_t previousAccount_;
};

}  // namespace lumoro
