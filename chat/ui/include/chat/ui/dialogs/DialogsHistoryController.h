#pragma once
// The dialog list's source: every conversation of the signed-in user from
// the local store's one-to-one summaries, group chats and conferences, each
// made into a dialog record, newest first, handed over in one callback
// before the request returns. Paging is not done: every request gives the
// whole list. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "schema/Schema.h"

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
    void drop() { state_ = 0; }

    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading) { isLoading_ = loading; }

    // The whole list, newest first.
    Dialogs buildDialogs() const;

private:
    sqlBase& store() const;

    sqlBase* store_ = nullptr;
    DirectoryHolder* directory_ = nullptr;
    int32_t state_ = 0;
    bool isLoading_ = false;
};

}  // namespace lumoro
