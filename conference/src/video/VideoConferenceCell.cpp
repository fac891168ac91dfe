/*
 * Draws one conference member as a table row and carries out its four buttons. The code that
 * creates the row sets the conference, the host flag and the delegate first and then calls
 * setContent, which reads the host flag. Muting, deleting and inviting run from the row itself,
 * the latter two after a question in the shell, while dropping a member from the list and
 * switching the shown video go through the delegate. Answers and replies come later, so the
 * callbacks hold the row weakly and look for it again before acting.
 */
#include "conference/video/VideoConferenceCell.h"

#include "../records/ConferenceJson.h"
#include "../screens/ConferenceScreenSupport.h"
#include "conference/ConferenceContext.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {
namespace {

using namespace conference_screens;

// Also the step between the buttons' x positions below: they start at 200, 230, 260 and 290, so
// the four touch and end at 320.
constexpr double kButtonSide = 30;

}  // namespace

// shared_from_this needs an owning shared_ptr, so neither this nor initialize, which calls it, may
// run from a constructor.
std::shared_ptr<VideoConferenceCell> VideoConferenceCell::self() {
    return std::static_pointer_cast<VideoConferenceCell>(shared_from_this());
}

void VideoConferenceCell::initialize() {
    OVRowView::initialize();
    std::weak_ptr<VideoConferenceCell> weak = self();
    // The row owns its buttons, so an action that held the row strongly would close a cycle and
    // keep both alive.
    auto forward = [weak](void (VideoConferenceCell::*method)()) {
        return [weak, method] {
            if (auto cell = weak.lock()) ((*cell).*method)();
        };
    };
    name_ = conference_screens::plainLabel();
    name_->setFrame(plat::Rect(80, 30, 150, 20));
    state_ = conference_screens::plainLabel();
    state_->setFrame(plat::Rect(80, 10, 150, 20));
    picture_ = std::make_shared<plat::ImageView>(plat::Rect(10, 10, 40, 40));
    auto separator = OVView::make(plat::Rect(10, 0, 430, 1));
    separator->setBackgroundColor(plat::Color::rgb255(128, 128, 128));
    separator->setAlphaValue(0.3);
    mute_ = imageButton(plat::Rect(200, 20, kButtonSide, kButtonSide), image_icon_conference_member_mute_nor(),
                        image_icon_conference_member_mute_pressed(), forward(&VideoConferenceCell::muteMember));
    delete_ = imageButton(plat::Rect(230, 20, kButtonSide, kButtonSide), image_icon_conference_member_delete_nor(),
                          image_icon_conference_member_delete_pressed(), forward(&VideoConferenceCell::deleteMember));
    save_ = imageButton(plat::Rect(260, 20, kButtonSide, kButtonSide), image_icon_conference_member_invite_nor(),
                        image_icon_conference_member_invite_pressed(), forward(&VideoConferenceCell::saveMember));
    video_ = imageButton(plat::Rect(290, 20, kButtonSide, kButtonSide), image_icon_conference_member_add_nor(),
                         image_icon_conference_member_add_pressed(), forward(&VideoConferenceCell::showVideo));
    for (const plat::ViewPtr& view :
         std::initializer_list<plat::ViewPtr>{name_, state_, picture_, separator, mute_, delete_, save_, video_})
        addSubview(view);
}

// A null member is stored too, which makes each button handler return at its first check, but the
// texts and picture stay as they were.
void VideoConferenceCell::setContent(const lumConferenceMemberPtr& member) {
    member_ = member;
    if (!member_) return;
    // Shown as plain text: markup in a name stays as typed.
    name_->setStringValue(member_->displayName.value_or(""));
    // A member the lookup does not find gets no picture here. For one it finds, the default photo
    // goes in first and stands until the directory answers, and it is put back if the answer is
    // empty.
    if (auto user = conferenceUserInfo(links_.directory.get(), member_->lumUserId.value_or(""))) {
        picture_->setImage(imageNamed("icon_chat_list_default_photo"));
        if (links_.directory) {
            std::weak_ptr<VideoConferenceCell> weak = self();
            links_.directory->headImage(*user, [weak](plat::ImagePtr image) {
                // The picture is set on the main queue, and the row is looked up only there, since
                // it may be gone by then.
                plat::dispatchMain([weak, image] {
                    if (auto cell = weak.lock())
                        cell->picture_->setImage(image ? image : imageNamed("icon_chat_list_default_photo"));
                });
            });
        }
    }
    state_->setStringValue(LocalizedStringTable::lookup(mIsHoster ? "Host User" : "Member"));
}

void VideoConferenceCell::muteMember() {
    if (!member_ || !mConference) return;
    if (mIsMuted) setImages(*mute_, image_icon_conference_member_mute_nor(), image_icon_conference_member_mute_pressed());
    else setImages(*mute_, image_icon_conference_member_mute_pressed(), image_icon_conference_member_mute_nor());
    std::weak_ptr<VideoConferenceCell> weak = self();
    ConferenceContext::current().api->muteUnmuteConferenceAttendee(
        mConference->serverConfName.value_or(""), member_->lumUserId.value_or(""), mIsMuted,
        [weak](const plat::Value&, const std::optional<RestError>&) {
            if (auto cell = weak.lock()) cell->mIsMuted = !cell->mIsMuted;
        });
}

// Once the user agrees, two independent requests leave: one for the web data, one for the
// telephony service. Only the web reply decides whether the member leaves the list; the telephony
// reply is just logged.
void VideoConferenceCell::deleteMember() {
    if (!member_ || !mConference || !links_.shell) return;
    std::weak_ptr<VideoConferenceCell> weak = self();
    links_.shell->confirm(
        LocalizedStringTable::lookup("Conference.Confirm.DeleteMember"),
        LocalizedStringTable::lookup("Conference.Confirm.DeleteMemberDescription"), [weak](bool ok) {
            auto cell = weak.lock();
            // Checked again, because the row or its conference may have gone while the question
            // was open.
            if (!ok || !cell || !cell->mConference) return;
            lumRestfulAPI& api = *ConferenceContext::current().api;
            const lumConference& conference = *cell->mConference;
            const std::string id = cell->member_->lumUserId.value_or("");
            // The reply's callback keeps this pointer, so the delegate hears of the member that
            // was asked about even if the row has been given another one meanwhile.
            lumConferenceMemberPtr member = cell->member_;
            api.webDeleteConferenceMember(
                conference.groupUuid.value_or(""), conference.hostAccess.value_or(""), id,
                [weak, member](const plat::Value& reply, const std::optional<RestError>& error) {
                    LUM_LOG_INFO("delete conf member's web data info...%s,%s", logText(reply).c_str(),
                                 error ? error->message.c_str() : "(null)");
                    // Holding the row strongly also keeps it alive through the delegate call,
                    // during which the screen rebuilds the table's rows.
                    auto cell = weak.lock();
                    if (error || !cell || !conference_json::responseStatusOk(reply)) return;
                    if (auto d = cell->delegate.lock()) d->deleteConfMember(*cell, member);
                });
            api.deleteConferenceAttendee(conference.serverConfName.value_or(""), id,
                                         [](const plat::Value& reply, const std::optional<RestError>& error) {
                                             LUM_LOG_INFO("delete conf member's from telephony backend...%s,%s",
                                                          logText(reply).c_str(),
                                                          error ? error->message.c_str() : "(null)");
                                         });
        });
}

// Sends the member the conference invitation as a message after a question; nothing in the row or
// the list changes.
void VideoConferenceCell::saveMember() {
    if (!member_ || !mConference || !links_.shell) return;
    std::weak_ptr<VideoConferenceCell> weak = self();
    links_.shell->confirm(LocalizedStringTable::lookup("Conference.Confirm.InviteMember"),
                          LocalizedStringTable::lookup("Conference.Confirm.InviteMemberDescription"), [weak](bool ok) {
                              auto cell = weak.lock();
                              if (!ok || !cell || !cell->mConference) return;
                              sendToMember(cell->member_->lumUserId.value_or(""), inviteText(*cell->mConference),
                                           kInviteStoredType);
                          });
}

// No conference is needed here, as the delegate uses its own when it sends the request.
void VideoConferenceCell::showVideo() {
    if (!member_) return;
    if (auto d = delegate.lock()) d->changeShowVideoConfMember(*this, member_);
}

}  // namespace lumoro
