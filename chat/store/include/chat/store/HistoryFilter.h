#pragma once
// A view of a conversation's history restricted to one kind of message.
// A filter belongs to one history loader (its controller, held weakly); the
// item caches belong to the filter's kind (HistoryFilterClass), shared by
// every loader. `HistoryFilter` is the plain history (mask 2, every message);
// the other kinds are in HistoryFilters.h.

#include <functional>
#include <memory>
#include <string>

#include "chat/store/HistoryFilterClass.h"
#include "chat/store/HistoryFilterController.h"
#include "chat/store/Storage.h"

namespace lumoro {

class HistoryFilter {
public:
    using RemoteCallback = std::function<void(std::shared_ptr<TLObject> response)>;

    explicit HistoryFilter(std::weak_ptr<HistoryFilterController> controller) : controller_(std::move(controller)) {}
    virtual ~HistoryFilter() = default;

    static const HistoryFilterClass& filterClass();
    // The kind of this filter object.
    virtual const HistoryFilterClass& kind() const { return filterClass(); }

    int32_t type() const { return kind().type(); }
    HistoryItems& messageItems() const { return kind().messageItems(); }
    HistoryKeys& messageKeys() const { return kind().messageKeys(); }
    // The localised title (empty while the table lacks it); the class name
    // for a kind without a title.
    std::string description() const;

    // A page from the chat store by date, older (`next`) or newer than the
    // loader's bounds, under this filter's mask. Waits for the store and
    // calls back on the caller's thread before returning; never on the
    // store's queue. Without a loader the page is empty.
    void storageRequest(bool next, const std::function<void(MessageList)>& callback);
    // A page from the service. There is no remote source of history: the
    // plain history reads the loader's server bound and asks nothing, the
    // other kinds do nothing; the callback is never called. A test source
    // overrides it.
    virtual void remoteRequest(bool next, RemoteCallback callback);

    std::shared_ptr<HistoryFilterController> controller() const { return controller_.lock(); }
    void setController(std::weak_ptr<HistoryFilterController> controller) { controller_ = std::move(controller); }

private:
    std::weak_ptr<HistoryFilterController> controller_;
};

}  // namespace lumoro
