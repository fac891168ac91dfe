#pragma once
// The top block of the conference detail screen: the conference avatar,
// its name, the dial-in line (the client's dial-in number), the host and
// member access codes, an add-members row that opens the member picker
// (not for a conference of 199 members or more) and the button bar. It
// shows the detail screen's conference as of the last reload(). The same
// for every conference type, for host and member alike.

#include <memory>
#include <string>

#include "conference/detail/ConferenceButtonsView.h"
#include "conference/lumConference.h"
#include "platform/ui/View.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/lists/OVRowView.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class ConferenceMainUIViewController;

class ConferenceMainUIHeaderView : public OVRowView {
public:
    static constexpr double kHeight = 230;
    static constexpr size_t kMemberLimit = 199;

    using OVRowView::OVRowView;
    void initialize() override;

    std::shared_ptr<ConferenceMainUIViewController> controller() const { return controller_.lock(); }
    void setController(const std::weak_ptr<ConferenceMainUIViewController>& controller) { controller_ = controller; }

    // Texts and places from the controller's conference; nothing without a controller.
    void reload();
    // 0 shows the name, 1 lets it be edited; other values are only kept.
    void setType(int type);
    int type() const { return type_; }
    std::string title() const { return name_->stringValue(); }
    void enter();
    void rebuild() {}
    // The add-members row's tap.
    void addMembers();
    void mouseDown(const plat::Event& e) override;

    const std::shared_ptr<plat::ImageView>& avatarImageView() const { return avatar_; }
    const std::shared_ptr<OVTextField>& nameTextField() const { return name_; }
    const std::shared_ptr<OVTextField>& confNumberTextField() const { return confNumber_; }
    const std::shared_ptr<OVTextField>& adminJoinNumberTextField() const { return adminNumber_; }
    const std::shared_ptr<OVTextField>& memberJoinNumberTextField() const { return memberNumber_; }
    const std::shared_ptr<OVTextButton>& addMembersButton() const { return addMembers_; }
    const std::shared_ptr<ConferenceButtonsView>& confButtonsView() const { return buttons_; }
    const std::shared_ptr<OVView>& nameLiveView() const { return underline_; }
    // The line of the screen's conference call, under the picture: what the
    // call is doing; hidden for an empty text.
    void showCallState(const std::string& text);
    const std::shared_ptr<OVTextField>& callStateTextField() const { return callState_; }
    const lumConferencePtr& mConference() const { return conference_; }

private:
    void layoutName();
    void placeRowAndBar();
    void setNumberLine(OVTextField& line, const std::string& labelKey, const std::string& value);

    std::weak_ptr<ConferenceMainUIViewController> controller_;
    int type_ = 0;
    lumConferencePtr conference_;
    std::shared_ptr<plat::ImageView> avatar_;
    std::shared_ptr<OVTextField> name_, confNumber_, adminNumber_, memberNumber_, callState_;
    std::shared_ptr<OVView> underline_;
    std::shared_ptr<OVTextButton> addMembers_;
    std::shared_ptr<ConferenceButtonsView> buttons_;
};

}  // namespace lumoro
