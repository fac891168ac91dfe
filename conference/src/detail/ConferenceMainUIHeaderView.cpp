#include "../screens/ConferenceScreenSupport.h"
#include "conference/detail/ConferenceMainUIHeaderView.h"

#include <cmath>

#include "conference/ConferenceSettings.h"
#include "conference/compose/ComposeAction.h"
#include "conference/compose/ComposeActionAddConferenceMembersBehavior.h"
#include "conference/detail/ConferenceMainUIViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/ui/Window.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {
namespace {

constexpr double kHeaderAvatarSide = 80;
constexpr double kNameX = 178;
constexpr double kAddMembersHeight = 42;
constexpr double kLineGap = 3;
constexpr double kBarGap = 20;
constexpr double kCallStateX = 30, kCallStateGap = 26;

plat::TextStyle colored(plat::Color color) {
    plat::TextStyle style;
    style.foregroundColor = color;
    return style;
}

}  // namespace

void ConferenceMainUIHeaderView::initialize() {
    OVRowView::initialize();
    const double width = frame().size.width;
    const double height = frame().size.height;
    avatar_ = std::make_shared<plat::ImageView>(plat::Rect(50, height - kHeaderAvatarSide - 50, kHeaderAvatarSide, kHeaderAvatarSide));
    avatar_->setImage(imageNamed("icon_conference_invite_head"));
    addSubview(avatar_);

    name_ = conference_screens::plainLabel();
    name_->setFont(plat::Font::named("Helvetica", 22));
    name_->setTextColor(plat::Color::rgb(0.2, 0.2, 0.2));
    addSubview(name_);
    layoutName();

    underline_ = OVView::make(plat::Rect(170, height - 80, width - 286, 1));
    underline_->setBackgroundColor(plat::Color::rgb255(230, 230, 230));
    underline_->setHidden(true);
    addSubview(underline_);

    for (auto* line : {&confNumber_, &adminNumber_, &memberNumber_}) {
        *line = conference_screens::plainLabel();
        addSubview(*line);
    }

    addMembers_ = OVTextButton::standartUserProfileButtonWithTitle(LocalizedStringTable::lookup("Conference.AddMembers"));
    std::weak_ptr<ConferenceMainUIHeaderView> weak =
        std::static_pointer_cast<ConferenceMainUIHeaderView>(shared_from_this());
    addMembers_->setTapBlock([weak] {
        if (auto self = weak.lock()) self->addMembers();
    });
    addSubview(addMembers_);

    buttons_ = OVView::make<ConferenceButtonsView>(plat::Rect(30, 0, width - 60, ConferenceButtonsView::kHeight));
    addSubview(buttons_);

    callState_ = conference_screens::plainLabel();
    callState_->setFont(plat::Font::named("Helvetica", 15));
    callState_->setTextColor(plat::Color::rgb255(40, 150, 70));
    callState_->setHidden(true);
    addSubview(callState_);
    placeRowAndBar();
}

void ConferenceMainUIHeaderView::showCallState(const std::string& text) {
    callState_->setStringValue(text);
    callState_->sizeToFit();
    callState_->setHidden(text.empty());
    placeRowAndBar();
}

void ConferenceMainUIHeaderView::layoutName() {
    name_->sizeToFit();
    const double height = name_->frame().size.height;
    name_->setFrame(plat::Rect(kNameX, frame().size.height - 44 - height, frame().size.width - 208, height));
}

void ConferenceMainUIHeaderView::placeRowAndBar() {
    plat::Rect member = memberNumber_->frame();
    double rowY = conference_ ? member.origin.y - kAddMembersHeight : name_->frame().origin.y - 3 * 20 - kAddMembersHeight;
    double rowWidth = conference_ ? std::max(member.size.width, 120.0) : 120.0;
    addMembers_->setFrame(plat::Rect(kNameX, rowY, rowWidth, kAddMembersHeight));
    // Under the picture, above the button bar: the pane is too narrow for it beside the add-members button.
    if (callState_) {
        const plat::Size size = callState_->frame().size;
        callState_->setFrameOrigin({kCallStateX, avatar_->frame().minY() - kCallStateGap - size.height});
    }
    buttons_->setFrame(plat::Rect(30, rowY - ConferenceButtonsView::kHeight - kBarGap, frame().size.width - 60,
                                  ConferenceButtonsView::kHeight));
}

void ConferenceMainUIHeaderView::setNumberLine(OVTextField& line, const std::string& labelKey,
                                               const std::string& value) {
    plat::AttributedString text;
    text.appendText(plat::AttributedString::fromUtf8(LocalizedStringTable::lookup(labelKey)),
                    colored(plat::Color::rgb255(161, 161, 161)));
    text.appendText(plat::AttributedString::fromUtf8(value), colored(plat::Color::rgb(0, 0, 0)));
    line.setAttributedStringValue(text);
    line.sizeToFit();
}

void ConferenceMainUIHeaderView::reload() {
    auto screen = controller();
    if (!screen) return;
    conference_ = screen->mConference();
    if (!conference_) return;
    name_->setStringValue(conference_->confName.value_or(""));
    layoutName();
    setNumberLine(*confNumber_, "Conference.ConfNumber", conference_settings::dialInNumber());
    setNumberLine(*adminNumber_, "Conference.AdminJoinNumber", conference_->hostAccess.value_or(""));
    setNumberLine(*memberNumber_, "Conference.MemberJoinNumber", conference_->guestAccess.value_or(""));
    double y = name_->frame().origin.y;
    for (auto* line : {&confNumber_, &adminNumber_, &memberNumber_}) {
        plat::Size size = (*line)->frame().size;
        y -= size.height + kLineGap;
        (*line)->setFrameOrigin({kNameX, y});
    }
    placeRowAndBar();
    setNeedsDisplay(true);
}

void ConferenceMainUIHeaderView::setType(int type) {
    type_ = type;
    if (type == 0) {
        name_->setEditable(false);
        confNumber_->setHidden(false);
        underline_->setHidden(true);
    } else if (type == 1) {
        name_->setEditable(true);
        if (auto* w = window()) w->makeFirstResponder(name_.get());
        confNumber_->setHidden(true);
        underline_->setHidden(false);
    }
}

void ConferenceMainUIHeaderView::enter() {
    if (auto screen = controller()) screen->save();
}

void ConferenceMainUIHeaderView::addMembers() {
    auto screen = controller();
    if (!screen || !conference_) return;
    std::vector<std::string> ids;
    if (const auto& members = conference_->getConfMembers())
        for (const auto& member : *members) ids.push_back(member->lumUserId.value_or(""));
    if (ids.size() >= kMemberLimit) return;
    const ConferenceLinks& links = screen->links();
    auto action = ComposeAction::make<ComposeActionAddConferenceMembersBehavior>(links, conference_, ids);
    if (links.shell) links.shell->showComposeWithAction(action);
    else logUnsetLink("ConferenceLinks.shell", "the member picker");
}

void ConferenceMainUIHeaderView::mouseDown(const plat::Event&) {
    plat::Window* w = window();
    if (w && w->firstResponder() != name_.get()) w->makeFirstResponder(name_.get());
}

}  // namespace lumoro
