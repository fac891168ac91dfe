#pragma once
// The top information bar, 40 points high over the upper end of the list:
// a one-line notice for a schema one-to-one conversation whose peer is
// blocked (unblock), not a contact (add), or foreign (share one's card),
// ending in a clickable action. Unblock and add lock the bar (a spinner in
// place of the text) until the operation answers: done hides the notice,
// a failure keeps it. Notices acted on for a peer stay dismissed until the
// peer's kind changes, or until logout, which forgets them all. The screen
// brings the bar in and out; the connection banner has priority.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "uikit/views/OVView.h"

namespace plat {
class Spinner;
}

namespace lumoro {

class MessagesViewController;
class NotificationEvent;
class OVHyperlinkTextField;
class SVUser;
class TL_conversation;

class MessagesTopInfoView : public OVView {
public:
    static constexpr double kHeight = 40;
    enum Action : uint32_t { AddContact = 0, UnblockUser = 1, ShareContact = 2, None = 3 };

    using OVView::OVView;
    ~MessagesTopInfoView() override;
    void initialize() override;

    void setController(std::weak_ptr<MessagesViewController> controller) { controller_ = std::move(controller); }
    void setConversation(const std::shared_ptr<TL_conversation>& conversation);
    const std::shared_ptr<TL_conversation>& conversation() const { return conversation_; }
    void setAction(uint32_t action);
    uint32_t action() const { return action_; }
    void setLocked(bool locked);
    bool locked() const { return locked_; }
    bool isShown() const { return isShown_; }
    void show(bool animated);
    void hide(bool animated);
    // A click on the notice's button text.
    void handleURLClick();

    void didChangeUserBlock(const NotificationEvent& event);
    void didChangeUserType(const NotificationEvent& event);

    void setNeedsDisplay(bool flag) override;
    void mouseUp(const plat::Event&) override {}
    void drawRect(const plat::Rect& dirty) override;

    const std::shared_ptr<OVHyperlinkTextField>& field() const { return field_; }
    const std::shared_ptr<plat::Spinner>& progress() const { return progress_; }

    // Whether the notice `action` was acted on for that peer.
    static bool isDismissed(uint32_t action, int32_t peerId);

private:
    std::shared_ptr<SVUser> conversationUser() const;
    int32_t peerId() const;
    void subscribe();
    void finishLockedAction(bool done, uint32_t dismissedAction);

    std::weak_ptr<MessagesViewController> controller_;
    std::shared_ptr<TL_conversation> conversation_;
    uint32_t action_ = ShareContact;
    bool locked_ = false;
    bool isShown_ = false;
    bool laying_ = false;
    std::shared_ptr<OVHyperlinkTextField> field_;
    std::shared_ptr<plat::Spinner> progress_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
    // Bumped by each conversation set: an answer for an earlier one is dropped.
    uint64_t serial_ = 0;
};

}  // namespace lumoro
