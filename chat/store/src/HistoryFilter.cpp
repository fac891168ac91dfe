/*
 * Describes the kinds of history filter and fetches a filter's pages from local storage. Each kind
 * is a single HistoryFilterClass object holding its name, type number, title key, maker and drop
 * rule; filter objects are made per controller and refer back to it weakly. A page request takes
 * its bounds from the controller and passes the kind's type to the store.
 */
#include "chat/store/HistoryFilter.h"

#include "chat/store/HistoryFilters.h"
#include "foundation/LocalizedStringTable.h"

namespace lumoro {
namespace {

// One maker per filter type, all with the same signature, so that a HistoryFilterClass can build
// its filter without knowing the type.
template <typename Filter>
std::shared_ptr<HistoryFilter> make(std::weak_ptr<HistoryFilterController> controller) {
    return std::make_shared<Filter>(std::move(controller));
}

using Rule = HistoryFilterClass::DropRule;

}  // namespace

Storage& HistoryFilterController::storage() const { return Storage::manager(); }

// Each kind's caches are made once, on its first use.
const HistoryFilterClass& HistoryFilter::filterClass() {
    // A static local gives every caller the same object, whose address filingList() keeps. With no
    // title key, description() falls back to the name.
    static const HistoryFilterClass kind("HistoryFilter", 2, nullptr, make<HistoryFilter>, Rule::FilingList);
    return kind;
}
const HistoryFilterClass& PhotoHistoryFilter::filterClass() {
    static const HistoryFilterClass kind("PhotoHistoryFilter", 8, "Conversation.Filter.Photos",
                                         make<PhotoHistoryFilter>, Rule::OwnCaches);
    return kind;
}
const HistoryFilterClass& VideoHistoryFilter::filterClass() {
    static const HistoryFilterClass kind("VideoHistoryFilter", 16, "Conversation.Filter.Video",
                                         make<VideoHistoryFilter>, Rule::OwnCaches);
    return kind;
}
const HistoryFilterClass& PhotoVideoHistoryFilter::filterClass() {
    static const HistoryFilterClass kind("PhotoVideoHistoryFilter", 24, "Conversation.Filter.PhotoVideo",
                                         make<PhotoVideoHistoryFilter>, Rule::OwnCaches);
    return kind;
}
const HistoryFilterClass& AudioHistoryFilter::filterClass() {
    static const HistoryFilterClass kind("AudioHistoryFilter", 32, "Conversation.Filter.Audio",
                                         make<AudioHistoryFilter>, Rule::OwnCaches);
    return kind;
}
const HistoryFilterClass& DocumentHistoryFilter::filterClass() {
    static const HistoryFilterClass kind("DocumentHistoryFilter", 64, "Conversation.Filter.Files",
                                         make<DocumentHistoryFilter>, Rule::OwnCaches);
    return kind;
}
const HistoryFilterClass& SearchHistoryFilter::filterClass() {
    static const HistoryFilterClass kind("SearchHistoryFilter", 512, nullptr, make<SearchHistoryFilter>,
                                         Rule::FilingList);
    return kind;
}

// Gives the localized title if the kind has a key, otherwise its plain name. An uninstalled table
// or a missing text gives an empty string, not the key.
std::string HistoryFilter::description() const {
    const char* key = kind().titleKey();
    if (!key) return kind().name();
    auto table = LocalizedStringTable::installed();
    if (!table) return {};
    return table->text(key).value_or(std::string());
}

// Loads one page on either side of what the controller holds: with next set it starts from max_id
// and maxDate, otherwise from min_id and minDate. A callback, if given, is called even when the
// controller is gone, then with an empty page.
void HistoryFilter::storageRequest(bool next, const std::function<void(MessageList)>& callback) {
    auto loader = controller();
    if (!loader) {
        if (callback) callback({});
        return;
    }
    bool answered = false;
    loader->storage().loadMessages(loader->peerId(), next ? loader->max_id() : loader->min_id(),
                                   loader->selectLimit(), next, next ? loader->maxDate() : loader->minDate(), type(),
                                   [&](MessageList page) {
                                       answered = true;
                                       if (callback) callback(std::move(page));
                                   });
    // A store with no database open answers nothing: the page is empty.
    if (!answered && callback) callback({});
}

void HistoryFilter::remoteRequest(bool next, RemoteCallback) {
    auto loader = controller();
    if (!loader) return;
    // The bound a remote page would start from; no source of history exists.
    [[maybe_unused]] int32_t bound = next ? loader->server_max_id() : loader->server_min_id();
}

}  // namespace lumoro
