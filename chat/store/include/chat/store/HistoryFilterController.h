#pragma once
// What a history filter reads of the history loader that owns it: the
// bounds of what it has shown, its page size, the conversation's peer id and
// the chat store to page from. The loader implements it.

#include <cstdint>

namespace lumoro {

class Storage;

class HistoryFilterController {
public:
    virtual ~HistoryFilterController() = default;

    virtual int32_t max_id() const = 0;
    virtual int32_t min_id() const = 0;
    virtual int32_t maxDate() const = 0;
    virtual int32_t minDate() const = 0;
    virtual int32_t server_max_id() const = 0;
    virtual int32_t server_min_id() const = 0;
    virtual int32_t selectLimit() const = 0;
    // The peer id of the loader's conversation.
    virtual int32_t peerId() const = 0;
    // The shared chat store unless a loader says otherwise.
    virtual Storage& storage() const;
};

}  // namespace lumoro
