#pragma once
// What a listener of a sender item hears. Each operation is told on the main
// queue and does nothing unless the listener overrides it. A listener is
// held weakly: one that goes away is simply no longer told.

namespace lumoro {

class SenderItem;

class SenderListener {
public:
    virtual ~SenderListener() = default;

    virtual void onStateChanged(SenderItem& sender) { (void)sender; }
    virtual void onProgressChanged(SenderItem& sender) { (void)sender; }
    // Told to every listener each time one is added, also one already listed.
    virtual void onAddedListener(SenderItem& sender) { (void)sender; }
    // In a sender's destructor the sender is going away: keep no reference.
    virtual void onRemovedListener(SenderItem& sender) { (void)sender; }
};

}  // namespace lumoro
