#pragma once
// Who is typing where: one typing object per dialog (two records of one
// dialog share it), each holding the typing users with the whole second of
// their last report. A user goes 5 s after the last report; a report in the
// same second does not extend it. Every change of a dialog's set is posted
// under the dialog's "typing" name with "users": the ids.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chat/engine/SharedManager.h"
#include "schema/Schema.h"

namespace lumoro {

class OVTypingObject : public std::enable_shared_from_this<OVTypingObject> {
public:
    static constexpr double kTypingSeconds = 5;
    // Runs a task after a delay in seconds; the main queue by default (tests
    // pass their own, to run the expiries when they choose).
    using Scheduler = std::function<void(double seconds, std::function<void()> task)>;

    explicit OVTypingObject(std::shared_ptr<TL_conversation> dialog, Scheduler scheduler = nullptr);

    void addMember(int32_t userId);
    // A user who is not typing changes nothing.
    void removeMember(int32_t userId);
    std::vector<int32_t> writeArray() const;
    const std::shared_ptr<TL_conversation>& dialog() const { return dialog_; }

private:
    void performNotification();

    std::shared_ptr<TL_conversation> dialog_;
    Scheduler scheduler_;
    mutable std::mutex mutex_;
    std::map<int32_t, int32_t> members_;  // user id to the second of the last report
};

// Registered with the caches' class-wide drop.
class OVTypingManager : public DroppableManager {
public:
    static OVTypingManager& sharedManager();
    explicit OVTypingManager(OVTypingObject::Scheduler scheduler = nullptr);
    ~OVTypingManager() override;

    // Waiting (inline on the stage queue): the dialog's typing object.
    std::shared_ptr<OVTypingObject> typeObjectForDialog(const std::shared_ptr<TL_conversation>& dialog);
    // Stage queue: the sender of a new message no longer types.
    void newMessageNotification(const std::shared_ptr<SVMessage>& message);
    // Stage queue: a typing report of a group, one-to-one or secret chat.
    void userTypingNotification(const std::shared_ptr<TLObject>& update);
    // Queued: forgets every typing object (the account's logout).
    void drop() override;

private:
    OVTypingObject::Scheduler scheduler_;
    std::map<std::string, std::shared_ptr<OVTypingObject>> objects_;  // stage queue
};

}  // namespace lumoro
