#pragma once
// A sender item follows one outgoing message of the chat model (or one
// forward of several) from its making until it is sent, has failed or is
// cancelled. It keeps the sending state and progress, tells its listeners
// of every change on the main queue, and keeps the class-wide list of the
// senders still sending, whose messages are stored as failed at quit.
//
// The chat model has no transport: `send` marks the sender and its message
// as being sent and the road ends there; each kind's `performRequest`
// builds its requests and drops them, and `send` does not run it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "chat/engine/SenderListener.h"
#include "chat/engine/SenderTableItem.h"
#include "schema/Schema.h"
#include "store/lumMessage.h"

namespace lumoro {

class SenderItem : public std::enable_shared_from_this<SenderItem> {
public:
    enum State : int32_t { kReady = 2, kSending = 4, kSent = 8, kCancelled = 16, kFailed = 32 };

    // State 2.
    SenderItem();
    // Every listener is told onRemovedListener.
    virtual ~SenderItem();
    SenderItem(const SenderItem&) = delete;
    SenderItem& operator=(const SenderItem&) = delete;

    // --- The chooser ----------------------------------------------------
    // A sender for a stored message, by the message's kind and then its
    // media, with its message and its message's dialog set and the stored
    // message unchanged; none for a location (or any media without a
    // sender). A forwarded message gets a ForwardSenterItem whatever its
    // media.
    static std::shared_ptr<SenderItem> senderForMessage(const std::shared_ptr<TL_localMessage>& message);

    // The kinds the chooser makes through makers installed by their owners.
    // `uploaderType` is the secret file's upload type (0 photo, 1 document,
    // 2 video, 3 audio; -1 for any other media) and -1 for the others. Without
    // a maker the chooser gives none for that kind (and logs it).
    enum class MadeElsewhere { Video, Document, SecretFile };
    using Maker = std::function<std::shared_ptr<SenderItem>(int32_t uploaderType)>;
    static void setSenderMaker(MadeElsewhere kind, Maker maker);

    // --- Quit -----------------------------------------------------------
    // Whether no sender is listed as sending (waits for the stage queue).
    static bool allSendersSaved();
    // On the stage queue: every listed sender that is not cancelled stores
    // its message (a forward: every copy) with delivery state 8, without
    // touching the dialog; then the list is emptied. Then `terminateAgain`
    // runs on the main queue, after the current event, and finds the list
    // empty.
    static void appTerminatedNeedSaveSenders(std::function<void()> terminateAgain);
    // The shell's quit question: true lets the application end now; false
    // means the quit is cancelled and `terminateAgain` will ask again once
    // the waiting messages are stored as failed.
    static bool applicationShouldTerminate(std::function<void()> terminateAgain);
    // How many senders are listed (a sender may be listed more than once).
    static size_t waitingCount();

    // --- State and progress ---------------------------------------------
    int32_t state() const { return state_.load(); }
    // Stores the state at once; on the main queue tells the listeners, drops
    // them on 8, 16 and 32, and on 32 stores the message as failed; on the
    // stage queue lists the sender on 4 and unlists it on 8 and 16.
    virtual void setState(int32_t state);
    float progress() const { return progress_.load(); }
    // Percent, 0 to 100; the listeners hear it on the main queue.
    void setProgress(float progress);

    // --- What it sends --------------------------------------------------
    std::shared_ptr<TL_localMessage> message() const;
    void setMessage(std::shared_ptr<TL_localMessage> message);
    std::optional<lumMessage> message1() const;
    void setMessage1(std::optional<lumMessage> message);
    std::shared_ptr<TL_conversation> dialog() const;
    void setDialog(std::shared_ptr<TL_conversation> dialog);
    std::string filePath() const;
    void setFilePath(std::string path);

    // The list item showing the message; setting it also makes this sender
    // the item's sender. Held weakly: the item holds the sender.
    std::shared_ptr<SenderTableItem> tableItem() const;
    void setTableItem(const std::shared_ptr<SenderTableItem>& item);

    // --- Listeners ------------------------------------------------------
    // On the main queue (at once on the main thread): listed once, and every
    // listener is told onAddedListener, also when it was already listed.
    void addEventListener(const std::shared_ptr<SenderListener>& listener);
    // On the main queue: unlisted, then the others are told onRemovedListener.
    void removeEventListener(const std::shared_ptr<SenderListener>& listener);
    // On the caller's thread: every listener is told onRemovedListener, then
    // the list is emptied.
    void removeAllListeners();
    // The listeners still alive, in the order they were added.
    std::vector<std::shared_ptr<SenderListener>> listeners() const;
    using ListenerOperation = void (SenderListener::*)(SenderItem&);
    // On the caller's thread, over a copy of the list.
    void notifyAllListeners(ListenerOperation operation);

    // --- Sending --------------------------------------------------------
    // On the stage queue: unless already sending or sent, perform.
    void send();
    // Marks the sender (4) and its message (dstate 4, not saved) as being sent.
    virtual void perform();
    // Builds this kind's requests and drops them; the base logs that the
    // kind has none.
    virtual void performRequest();
    // Progress 0, then state 16.
    virtual void cancel();
    virtual void resend() {}

protected:
    // Stores the sender's messages as failed when it enters state 32 (main queue).
    virtual void storeFailed();
    // Stores the sender's messages as failed at quit (stage queue).
    virtual void storeFailedAtQuit();

private:
    void onMain(std::function<void()> block);

    std::atomic<int32_t> state_{kReady};
    std::atomic<float> progress_{0};
    mutable std::mutex mutex_;
    std::shared_ptr<TL_localMessage> message_;
    std::optional<lumMessage> message1_;
    std::shared_ptr<TL_conversation> dialog_;
    std::string filePath_;
    std::weak_ptr<SenderTableItem> tableItem_;
    std::vector<std::weak_ptr<SenderListener>> listeners_;
};

}  // namespace lumoro
