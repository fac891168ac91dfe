#pragma once
// The shared-media row of the information screens: how many photos a
// conversation holds, with the "select" arrow, against the right edge.
// Counts are kept for the whole class by peer (a received photo adds one)
// and forgotten at logout. A peer without a kept count locks the row (its
// spinner) until the count is read: the media viewer's items for a secret
// chat or a broadcast list, the chat store's media index for the others,
// which answers at once when there is no store. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "directory/ui/UserInfoShortButtonView.h"

namespace plat {
class ImageView;
}

namespace lumoro {

class OVTextField;
class Storage;
class TL_conversation;

class OVSharedMediaButton : public UserInfoShortButtonView {
public:
    static std::shared_ptr<OVSharedMediaButton> buttonWithText(const std::string& title, TapBlock block);
    OVSharedMediaButton(plat::Rect frame, std::string title, TapBlock block);
    ~OVSharedMediaButton() override;
    void initialize() override;

    void setConversation(const std::shared_ptr<TL_conversation>& conversation);
    const std::shared_ptr<TL_conversation>& conversation() const { return conversation_; }
    void setCount(int32_t count);
    int32_t count() const { return count_; }
    void rebuild();
    void updateRightControllerFrame() override;

    const std::shared_ptr<OVTextField>& field() const { return field_; }
    const std::shared_ptr<plat::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<OVView>& container() const { return container_; }

    // The class-wide count of a peer, or -1 when none is kept.
    static int32_t cachedCount(int32_t peerId);
    // The chat store the counts are read from (none: the shared one).
    static void setStore(Storage* store);

private:
    void loadCount(int32_t peerId);
    int32_t peerId() const;

    std::shared_ptr<TL_conversation> conversation_;
    int32_t count_ = 0;
    std::shared_ptr<OVTextField> field_;
    std::shared_ptr<plat::ImageView> imageView_;
    std::shared_ptr<OVView> container_;
    uint64_t serial_ = 0;
};

}  // namespace lumoro
