#pragma once
// The timers of self-destructing messages in secret chats. A chat's
// destructor records (newest first) say how long its messages above a given
// id live once shown; a shown message gets its destruction time (now plus
// the record's ttl, the fraction dropped), and a tick every second deletes
// the messages whose time has passed (the chat store's rows, and one
// MESSAGE_DELETE_EVENT {"message_id_list"} per tick). The tick runs only
// while some message waits for its deletion. Messages shown while
// the application's window is not the key window wait for it to become key.
//
// At start the stored records are read and the expired messages deleted.
// Records, targets and the waiting list are touched on the stage queue only;
// the clock is ChatEngine::preciseNow. Its lists go with the caches' drop.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "chat/engine/Destructor.h"
#include "chat/engine/SharedManager.h"
#include "foundation/SVTimer.h"
#include "schema/Schema.h"

namespace lumoro {

class SelfDestructionController : public DroppableManager {
public:
    static constexpr double kTickSeconds = 1.0;
    // Ids above this are the local ids of secret-chat messages.
    static constexpr int32_t kSecretLocalIdStart = 800000000;

    static SelfDestructionController& instance();
    // Starts (see start); the ticker runs while targets wait.
    SelfDestructionController();
    ~SelfDestructionController() override;

    // Reads the stored records in place of the held ones and deletes the
    // stored messages whose time passed while the program was closed (or
    // while another account was signed in). Start-up calls it again once
    // the dialogs have loaded.
    void start();

    // Queued: the record goes first in its chat's list and into the store.
    void addDestructor(const Destructor& destructor);
    // Queued (inline on the stage queue): the message was shown.
    void addMessage(const std::shared_ptr<TL_localMessage>& message);
    void addMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages);
    // Waiting: the ttl of the chat's newest record, -1 without one.
    int32_t lastTTL(int32_t chatId);
    // Stage queue: the record that governs the message (the newest whose
    // max_id is below the message's id), none when there is none.
    std::optional<Destructor> destructor(const TL_localMessage& message) const;

    // Queued: deletes the targets whose time lies strictly before now.
    void updateDestructors();
    // Queued: messages reported read start their timers.
    void destructSelfMessages(const std::vector<int32_t>& ids);
    // The shell calls it when the application's window became key.
    void windowBecomeNotification();

    // Waiting: the messages that wait for their deletion, and those that
    // wait for the key window.
    std::vector<std::shared_ptr<TL_destructMessage>> targets() const;
    size_t keyWindowWaitingCount() const;
    // Waiting: whether the one-second tick runs.
    bool isTicking() const;

    void drop() override;

private:
    void load(const std::vector<Destructor>& stored);
    void shown(const std::shared_ptr<TL_localMessage>& message);
    int32_t destructionTimeFor(const Destructor& record) const;
    // Stage queue: starts the ticker when targets wait, ends it when none do.
    void tickWhileTargetsWait();

    std::map<int32_t, std::vector<Destructor>> destructors_;     // stage queue
    std::vector<std::shared_ptr<TL_destructMessage>> targets_;   // stage queue
    std::vector<std::shared_ptr<TL_localMessage>> keyWindowWaiting_;  // stage queue
    std::shared_ptr<SVTimer> ticker_;  // stage queue
    std::shared_ptr<int> observerToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
