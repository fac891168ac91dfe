#pragma once
// One member row of the video-conference screen: picture, name, "Host User"
// or "Member", and four buttons that fire on mouse-down: mute or unmute the
// member on the bridge, delete the member from the conference (after a
// question; the row goes only when the web record's deletion says "ok"),
// invite the member again (after a question) and show the member's video
// to everyone. Deleting and the video choice end at the delegate.

#include <memory>

#include "conference/links/ConferenceLinks.h"
#include "conference/lumConference.h"
#include "platform/ui/View.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/lists/OVRowView.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class VideoConferenceCell;

class VideoConferenceCellDelegate {
public:
    virtual ~VideoConferenceCellDelegate() = default;
    virtual void deleteConfMember(VideoConferenceCell& cell, const lumConferenceMemberPtr& member) = 0;
    virtual void changeShowVideoConfMember(VideoConferenceCell& cell, const lumConferenceMemberPtr& member) = 0;
};

// The row item of one member: the member record itself.
class VideoConferenceMemberItem : public OVRowItem {
public:
    explicit VideoConferenceMemberItem(lumConferenceMemberPtr member) : member_(std::move(member)) {}
    const lumConferenceMemberPtr& member() const { return member_; }
    uint64_t hash() override { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(member_.get())); }

private:
    lumConferenceMemberPtr member_;
};

class VideoConferenceCell : public OVRowView {
public:
    static constexpr double kWidth = 470;
    static constexpr double kHeight = 60;

    VideoConferenceCell(plat::Rect frame, ConferenceLinks links) : OVRowView(frame), links_(std::move(links)) {}
    void initialize() override;

    void setContent(const lumConferenceMemberPtr& member);
    void muteMember();
    void deleteMember();
    void saveMember();
    void showVideo();

    bool mIsHoster = false;
    bool mIsMuted = false;
    lumConferencePtr mConference;
    std::weak_ptr<VideoConferenceCellDelegate> delegate;

    const lumConferenceMemberPtr& member() const { return member_; }
    const std::shared_ptr<OVTextField>& name() const { return name_; }
    const std::shared_ptr<OVTextField>& state() const { return state_; }
    const std::shared_ptr<plat::ImageView>& userImage() const { return picture_; }
    const std::shared_ptr<OVImageButton>& mMuteMemberBtn() const { return mute_; }
    const std::shared_ptr<OVImageButton>& mDeleteMemberBtn() const { return delete_; }
    const std::shared_ptr<OVImageButton>& mSaveMemberBtn() const { return save_; }
    const std::shared_ptr<OVImageButton>& mShowVideoBtn() const { return video_; }

private:
    std::shared_ptr<VideoConferenceCell> self();

    ConferenceLinks links_;
    lumConferenceMemberPtr member_;
    std::shared_ptr<OVTextField> name_, state_;
    std::shared_ptr<plat::ImageView> picture_;
    std::shared_ptr<OVImageButton> mute_, delete_, save_, video_;
};

}  // namespace lumoro
