#pragma once
// The loader behind the call-history list: on request it reads the newest 30
// history rows of the signed-in account from the local store and answers
// with one item per row, newest first, before the request returns. State 0
// (after creation and after drop()) reads the local store; any other state
// goes to the remote load, which only logs. Rows without a number, and rows
// dated more than a day ahead of the clock, are left out (logged). Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "calls/CallHistoryItem.h"

namespace lumoro {

class CallScreenDirectory;
class sqlBase;
struct lumHistoryRecord;

class DialogsCallHistoryController {
public:
    using Callback = std::function<void(const std::vector<CallHistoryItem>&)>;
    using UsersCallback = std::function<void()>;
    static constexpr int32_t kPageSize = 30;
    // How far ahead of the clock a row's date may be (another machine's clock).
    static constexpr int64_t kClockSkewSeconds = 24 * 60 * 60;

    // The process's loader; its store and directory are set by the owner of
    // the session (setStore, setDirectory) before the first request.
    static DialogsCallHistoryController& sharedController();
    DialogsCallHistoryController() = default;

    void setStore(sqlBase* store) { store_ = store; }
    void setDirectory(std::shared_ptr<CallScreenDirectory> directory) { directory_ = std::move(directory); }
    // Told on the main queue, with the history row's id, when a party's
    // picture lands after its row was handed over (the list redraws that row).
    void setPictureLanded(std::function<void(int32_t rowId)> landed) {
        *pictureLanded_ = std::move(landed);
    }

    // The users callback is accepted and never called.
    void next(int32_t offset, int32_t limit, const Callback& callback, const UsersCallback& usersCallback = {});
    void loadlocal(int32_t offset, int32_t limit, const Callback& callback);
    void loadremote(int32_t offset, int32_t limit, const Callback& callback);
    void drop() { state_ = 0; }

    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading) { isLoading_ = loading; }

    static bool isShowable(const lumHistoryRecord& record, int64_t now);

private:
    void fetchPictures(CallHistoryItem& item);

    sqlBase* store_ = nullptr;
    std::shared_ptr<CallScreenDirectory> directory_;
    // Shared with the fetches under way, which may answer after the loader is gone.
    std::shared_ptr<std::function<void(int32_t)>> pictureLanded_ = std::make_shared<std::function<void(int32_t)>>();
    int32_t state_ = 0;
    bool isLoading_ = false;
};

}  // namespace lumoro
