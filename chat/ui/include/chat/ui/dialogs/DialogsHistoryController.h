#pragma once
// The dialog list's source: every conversation of the signed-in user from
// the local store's one-to-one summaries, group chats and conferences, each
// made into a dialog record, newest first, handed over in one callback
// before the request returns. Paging is not done: every request gives the
// whole list. Main thread only.
//
// The list screen asks with nextNewestFirst instead: the newest dialogs come
// at once, and a longer list follows whole from a store read made on the
// source's own queue, so a screen of rows is not held up by reading them all.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "schema/Schema.h"
#include "store/ConferenceRow.h"
#include "store/lumMessageRecord.h"

namespace lumoro {

class sqlBase;
class DirectoryHolder;

// Dialog kinds of the service's own conversations (`wType`).
inline constexpr int32_t kDialogOneToOne = 1;
inline constexpr int32_t kDialogConference = 2;
inline constexpr int32_t kDialogGroupChat = 3;
// The length of a group chat's id.
inline constexpr size_t kGroupIdLength = 32;

class DialogsHistoryController {
public:
    using Dialogs = std::vector<std::shared_ptr<TL_conversation>>;
    using Callback = std::function<void(const Dialogs&)>;
    // How many of the newest summaries nextNewestFirst reads at once.
    static constexpr int32_t kNewestAtOnce = 30;

    DialogsHistoryController();
    ~DialogsHistoryController();
    DialogsHistoryController(const DialogsHistoryController&) = delete;
    DialogsHistoryController& operator=(const DialogsHistoryController&) = delete;

    static DialogsHistoryController& sharedController();

    // The local store read (none: the shared one) and the directory the
    // one-to-one parties are looked up in (none: the installed holder).
    void setStore(sqlBase* store) { store_ = store; }
    void setDirectory(DirectoryHolder* directory) { directory_ = directory; }

    // Offset and limit are not used; `usersCallback` is ignored.
    void next(int32_t offset, int32_t limit, const Callback& callback, const std::function<void()>& usersCallback = {});
    void loadlocal(int32_t offset, int32_t limit, const Callback& callback);
    // Logs and does nothing: there is no remote list.
    void loadremote(int32_t offset, int32_t limit, const Callback& callback);
    void drop();
    // The dialogs of the newest summaries (with every group chat and
    // conference) to `newest` before returning. When that read may have
    // left summaries out, the whole list goes to `whole` later on the main
    // queue; a newer request, a drop or the source's end cancels it.
    void nextNewestFirst(const Callback& newest, const Callback& whole);

    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading) { isLoading_ = loading; }

    // The whole list, newest first.
    Dialogs buildDialogs() const;
    // The dialogs of these group chats as the whole list makes them, newest
    // first; a group the store does not hold gives none.
    Dialogs groupChatDialogs(const std::vector<std::string>& groupUuids) const;

private:
    // The three reads a list is made from.
    struct StoreReads {
        std::optional<std::vector<lumMessageRecord>> summaries;
        std::optional<std::vector<ConferenceRow>> groupChats, conferences;
    };
    struct Pending;
    // All summaries, or the newest `newest` of them.
    static StoreReads read(sqlBase& store, std::optional<int32_t> newest);
    Dialogs dialogsFrom(const StoreReads& reads) const;
    void readWholeLater(uint64_t request, const Callback& whole);
    sqlBase& store() const;

    sqlBase* store_ = nullptr;
    DirectoryHolder* directory_ = nullptr;
    int32_t state_ = 0;
    bool isLoading_ = false;
    std::shared_ptr<Pending> pending_;
};

}  // namespace lumoro
