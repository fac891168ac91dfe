#pragma once
// The header of a broadcast list's panel, 250 points high: the picture and
// the list's title as in a group chat's header, no created-by line, photo
// or notifications row; the add-members row at (170, H - 146), fewer than
// 100 members opening the compose flow, and the shared-media row 72 points
// lower, opening the list's conversation under the photo filter.

#include "chat/ui/profile/ChatInfoHeaderView.h"

namespace lumoro {

class BroadcastInfoHeaderView : public ChatInfoHeaderView {
public:
    static constexpr size_t kMaxMembersToAdd = 100;

    using ChatInfoHeaderView::ChatInfoHeaderView;
    void initialize() override;
    void reload() override;
    void addBroadcastMembers();
    void showBroadcastPhotos();
};

}  // namespace lumoro
