#pragma once
// The shared-media page of the right pane: the photos of one conversation
// in the kit's grid, from the media viewer's list of that conversation
// (read from the chat store once). A click on a cell opens the viewer there.

#include <memory>

#include "uikit/lists/OVCollectionViewController.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class TL_conversation;

class OVCollectionPageController : public OVViewController {
public:
    explicit OVCollectionPageController(plat::Rect frame);

    void loadView() override;
    // Replaces the grid's content with the conversation's photos.
    void setConversation(const std::shared_ptr<TL_conversation>& conversation);
    const std::shared_ptr<TL_conversation>& conversation() const { return conversation_; }
    const std::shared_ptr<OVCollectionViewController>& mediaCollection() const { return mediaCollection_; }
    // Grid fills so far (tests wait for them).
    int fills() const { return fills_; }

private:
    std::shared_ptr<TL_conversation> conversation_;
    std::shared_ptr<OVCollectionViewController> mediaCollection_;
    int fills_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
