#pragma once
// The record of one live call: a dictionary of texts and numbers under the
// keys below plus the call's views. Records are shared (the call list, the
// call-state notifications and the screens hold the same object) and guarded
// by their own lock, because engine threads and the main thread both touch
// them.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/NotificationEvent.h"
#include "platform/core/Value.h"
#include "platform/ui/View.h"

namespace lumoro {

class CallRecord {
public:
    // Keys (the stored spelling of "sipreaml" is kept).
    static constexpr const char* kCallId = "callid";                // number
    static constexpr const char* kRemotePhone = "remotephone";
    static constexpr const char* kLocalPhone = "localphone";
    static constexpr const char* kSipRealm = "sipreaml";
    static constexpr const char* kCallType = "calltype";            // number: 2 outgoing, 1 incoming, 0 answered
    static constexpr const char* kRecordId = "recordid";            // number: history row, 0 none, below 0 kept (a ticket)
    static constexpr const char* kCallState = "callstate";
    static constexpr const char* kHoldState = "holdstate";          // "YES" / "NO"
    static constexpr const char* kRemoteHoldState = "remoteholdstate";  // "YES" while the far side holds the call
    static constexpr const char* kLocalUuid = "localuuid";
    static constexpr const char* kRemoteUuid = "remoteuuid";
    static constexpr const char* kStatusCode = "statuscode";
    static constexpr const char* kStatusMsg = "statusmsg";
    static constexpr const char* kHasVideo = "hasvideo";
    // View keys.
    static constexpr const char* kVideoView = "videoView";
    static constexpr const char* kPreviewView = "previewView";
    static constexpr const char* kParentView = "parentView";
    static constexpr const char* kPreviewParentView = "previewParentView";
    // The user-info key under which notifications carry the record itself.
    static constexpr const char* kRecordKey = "record";

    static constexpr int32_t kOutgoing = 2;
    static constexpr int32_t kIncoming = 1;
    static constexpr int32_t kAnswered = 0;

    explicit CallRecord(plat::Value fields = plat::Value::object());
    static std::shared_ptr<CallRecord> make(plat::Value fields = plat::Value::object()) {
        return std::make_shared<CallRecord>(std::move(fields));
    }

    bool has(const std::string& key) const;
    plat::Value value(const std::string& key) const;       // null when absent
    std::string text(const std::string& key) const;         // "" when absent; numbers as decimal
    int64_t integer(const std::string& key, int64_t fallback = 0) const;
    void set(const std::string& key, plat::Value value);
    void remove(const std::string& key);
    int32_t callId() const { return static_cast<int32_t>(integer(kCallId, -1)); }
    // A copy of the texts and numbers.
    plat::Value fields() const;

    // How many call events the engine had raised when this call began: an
    // event with the call's id and a higher count is this call's, one with
    // a lower count belongs to an earlier call that had the same id.
    void setEventMark(uint64_t mark) { eventMark_ = mark; }
    uint64_t eventMark() const { return eventMark_; }

    plat::ViewPtr view(const std::string& key) const;
    // A null view removes the key.
    void setView(const std::string& key, plat::ViewPtr view);

    // The user info of a call-state notification: every field as a
    // plat::Value, every view as a plat::ViewPtr and the record under kRecordKey.
    static UserInfoPtr userInfoFor(const std::shared_ptr<CallRecord>& record);

private:
    mutable std::mutex mutex_;
    plat::Value fields_;
    std::map<std::string, plat::ViewPtr> views_;
    std::atomic<uint64_t> eventMark_{0};
};

using CallRecordPtr = std::shared_ptr<CallRecord>;

}  // namespace lumoro
