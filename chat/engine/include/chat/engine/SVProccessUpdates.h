#pragma once
// The update sequencer: puts the stateful updates the chat service pushes
// in order by their sequence number, keeps the update state (pts, qts, date,
// seq) in the chat store, and applies every update to the chat model (the
// caches, the dialogs, secret chats' key states, the event bus).
//
// An arrival whose seq follows the applied one is applied at once; any
// other is queued and a 2.0 s gap timer (re)started: queued arrivals are
// applied as soon as they continue the sequence, and when the timer fires
// the queue is given up (the difference would be asked for; nothing fetches
// it yet). Runs on its caller's queue; one lock guards its own state.

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "chat/engine/SVUpdateContainer.h"
#include "chat/engine/SequenceClock.h"
#include "chat/engine/UpdateStateStore.h"
#include "schema/Schema.h"

namespace lumoro {

class SVProccessUpdates {
public:
    static constexpr double kGapTimeout = 2.0;

    // Reads the state from the store (absent when it holds none). A null
    // clock takes the standard one.
    explicit SVProccessUpdates(std::shared_ptr<UpdateStateStore> store, std::shared_ptr<SequenceClock> clock = nullptr);
    ~SVProccessUpdates();
    SVProccessUpdates(const SVProccessUpdates&) = delete;
    SVProccessUpdates& operator=(const SVProccessUpdates&) = delete;

    // The entry point: any object received from the service.
    void addUpdate(const std::shared_ptr<TLObject>& object);
    void processUpdates(const TLObjectList& updates, int32_t stateSeq);
    void addStatefullUpdate(const std::shared_ptr<TLObject>& object, int32_t seq, int32_t pts, int32_t date, int32_t qts);
    void addStatefullUpdate(SVUpdateContainer container);

    // Starts over at pts, qts and seq 1 (on the stage queue).
    void resetStateAndSync();
    // Forgets the state (the store keeps a row of zeros), the timer and the queue.
    void drop();
    void failSequence();

    std::optional<SVUpdateState> updateState() const;
    size_t queuedCount() const;
    bool hasSequenceTimer() const;
    bool holdUpdates() const;
    void setHoldUpdates(bool hold);

    // Applies one update to the model (not sequenced).
    void proccessUpdate(const std::shared_ptr<SVUpdate>& update);

private:
    bool inSequence(const SVUpdateContainer& container) const;
    void checkSequence();
    void applyUpdate(const SVUpdateContainer& container);
    void proccessStatefulMessage(const SVUpdateContainer& container, bool needSave);
    void updateShort(const TL_updateShort& update);
    void cancelSequenceTimer();
    void saveUpdateState();
    void updateDifference(bool force);
    void restartSequenceTimer();

    std::shared_ptr<UpdateStateStore> store_;
    std::shared_ptr<SequenceClock> clock_;
    mutable std::recursive_mutex mutex_;
    bool holdUpdates_ = false;
    std::optional<SVUpdateState> updateState_;
    std::vector<SVUpdateContainer> statefulUpdates_;
    std::shared_ptr<SequenceClock::Timer> sequenceTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lumoro
